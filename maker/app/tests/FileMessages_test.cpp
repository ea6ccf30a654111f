// The texts that tell the user about the user's own files: each file named
// as chosen, with the reason a path does not fit counted in the code page's
// characters, and the system's reason without its final period.
#include <maker/FileMessages.h>

#include <gtest/gtest.h>

namespace maker {
namespace {

TEST(FileMessages, PathsNotKeptNamesEachFileWithItsReason)
{
    const std::string longPath = "C:\\Users\\Ana\\OneDrive\\Pictures\\Camera Roll\\2024\\07\\Caf\xC3\xA9 "
                                 "terrace at the harbour, evening.jpg";  // 91 characters, 92 UTF-8 bytes
    const std::string cyrillic = "C:\\\xD0\x9F\xD0\xBB\xD1\x8F\xD0\xB6.jpg";
    EXPECT_EQ(PathsNotKeptMessage(ProjectNotSavedLead("Sea"), {longPath, cyrillic}),
              "The project \"Sea\" was not saved.\r\n"
              "A project file keeps the path of each file whole in at most 80 characters of Western European "
              "letters, and these paths do not fit:\r\n\r\n" +
                  longPath + "  (91 characters)\r\n" + cyrillic +
                  "  (characters a project file cannot store)\r\n\r\n"
                  "Move these files to a folder with a shorter path, choose them again from there, and save again.");
}

TEST(FileMessages, CreateMessagesNameTheUsersFilesAndFolders)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {MissingPicturesMessage({"C:\\pics\\sky.bmp"}),
         "This picture cannot be found:\r\n\r\nC:\\pics\\sky.bmp\r\n\r\nThe screen saver was not created. Put the "
         "files back, or delete them from the list on Step 1."},
        {MissingPicturesMessage({"C:\\a.jpg", "C:\\b.jpg"}).substr(0, 53),
         "These pictures cannot be found:\r\n\r\nC:\\a.jpg\r\nC:\\b.jpg"},
        {MissingSoundQuestion("C:\\snd\\sea.mp3"),
         "The sound file \"C:\\snd\\sea.mp3\" cannot be found.\r\nCreate the screen saver without sound?"},
        {ResultFolderMissingMessage("C:\\Not There Yet\\Sub"),
         "The screen saver cannot be created in the folder \"C:\\Not There Yet\\Sub\", because that folder does "
         "not exist.\r\nPlease choose another folder for the result on Step 3."},
        {ResultFolderNotWritableMessage("Z:\\sys\\kernel", "Access denied.\r\n"),
         "The screen saver cannot be created in the folder \"Z:\\sys\\kernel\", because that folder cannot be "
         "written (Access denied).\r\nPlease choose another folder for the result on Step 3."},
        {ResultNotWrittenMessage("C:\\Out\\Sea.exe", "Sharing violation. "),
         "The screen saver could not be written to \"C:\\Out\\Sea.exe\" (Sharing violation)."},
        {BuildFolderNotMadeMessage("C:\\Lumora\\Work", "Access denied.\r\n"),
         "The screen saver cannot be created, because no folder for its files can be made in the build folder "
         "\"C:\\Lumora\\Work\" (Access denied). An administrator can give that folder its rights again by "
         "installing Lumora again."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected);
    EXPECT_EQ(CreatedNotSavedLead("Sea"), "The screen saver was created, but its project \"Sea\" was not saved.");
}

}  // namespace
}  // namespace maker
