// The maker's names: blank stripping, picture and sound kinds, the paths a
// title gives, and the titles that cannot name a folder or file.
#include <maker/LumNames.h>

#include <gtest/gtest.h>

#include <span>

namespace {

TEST(LumNames, StripBlanksRemovesEveryBlankAndControlCharacter)
{
    EXPECT_EQ(maker::StripBlanks("  My Show\t1 \r\n"), "MyShow1");
    EXPECT_EQ(maker::StripBlanks("C:\\Lumora\\Result\\Sea Side.exe"), "C:\\Lumora\\Result\\SeaSide.exe");
    EXPECT_EQ(maker::StripBlanks("caf\xC3\xA9 bar"), "caf\xC3\xA9"
                                                     "bar");
    EXPECT_EQ(maker::StripBlanks(""), "");
}

TEST(LumNames, PictureAndSoundKindsGoByTheExtension)
{
    struct Case {
        const char* path;
        bool image;
        bool mp3;
    };
    const Case cases[] = {
        {"C:\\a\\b.JPG", true, false}, {"c:\\x.jpeg", true, false},         {"x.Bmp", true, false},
        {"x.gif", false, false},       {"C:\\dir.jpg\\file", false, false}, {"noext", false, false},
        {"song.MP3", false, true},     {"song.mp3.wav", false, false},      {"C:\\a.b\\tune.Mp3", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(maker::IsSupportedImage(c.path), c.image) << c.path;
        EXPECT_EQ(maker::IsMp3Sound(c.path), c.mp3) << c.path;
    }
}

TEST(LumNames, PathsOfATitle)
{
    EXPECT_EQ(maker::ProjectFolder("Sea Side"), "C:\\Lumora\\Sea Side");
    EXPECT_EQ(maker::ProjectFilePath("Sea Side"), "C:\\Lumora\\Sea Side\\Sea Side.spr");
    EXPECT_EQ(maker::ProjectResultPath("Sea Side"), "C:\\Lumora\\Sea Side\\Sea Side.exe");
    EXPECT_EQ(maker::DefaultResultPath(" Sea Side "), "C:\\Lumora\\Result\\SeaSide.exe");
    // A folder keeps no blanks at its end; the file's name keeps them.
    EXPECT_EQ(maker::ProjectFolder("Sea Side  "), "C:\\Lumora\\Sea Side");
    EXPECT_EQ(maker::ProjectFilePath("Sea Side  "), "C:\\Lumora\\Sea Side\\Sea Side  .spr");
}

TEST(LumNames, TitlesThatCannotNameAFolderOrFileAreRefused)
{
    const char* refused[] = {
        "",        "   ",       "..\\x",       "a/b",     "C:x",  "a*",        "what?",  "say \"hi\"", "<tag>",
        "a|b",     "tab\there", "line\nbreak", ".",       "..",   "trailing.", "dots. ", "CON",        "con",
        "nul.txt", "Com1",      "LPT9",        "CONOUT$", "aux ", "Work",      "result", " Work ",
    };
    // The device names of every folder, as the archive and the loader refuse them.
    const char* devices[] = {"COM0", "lpt0.txt", "COM\xC2\xB9", "com\xC2\xB2.log", "LPT\xC2\xB3", "prn .doc"};
    for (const auto& list : {std::span<const char* const>(refused), std::span<const char* const>(devices)})
        for (const char* title : list) {
            auto problem = maker::TitleNameProblem(title);
            ASSERT_TRUE(problem.has_value()) << '"' << title << '"';
            EXPECT_NE(problem->find("cannot be used as a screen saver title"), std::string::npos);
        }
    const char* accepted[] = {"Sea Side",        " leading blank",
                              "trailing blank ", "Enter your screen saver title here !",
                              "COM10",           "CONSOLE",
                              "Workshop",        "v1.2 show",
                              "caf\xC3\xA9",     "COM\xC2\xB9\xC2\xB9",
                              "LPT\xC2\xB4"};
    for (const char* title : accepted)
        EXPECT_FALSE(maker::TitleNameProblem(title).has_value()) << '"' << title << '"';
}

// Save, Preview and Create check the same two gaps (no title, no pictures);
// what they say about them differs.
TEST(LumNames, ProjectCompleteMessagesOfEachCommand)
{
    using maker::TProjectUse;
    const std::string title = "You don't key in Title !!!";
    const std::string pictures = "You don't add resource files !!!";
    const std::string prompt(maker::kTitlePrompt);
    struct Case {
        std::string title;
        int pictures;
        std::vector<std::string> save, preview, create;
    };
    const Case cases[] = {
        {"My show", 1, {}, {}, {}},         {"My show", 0, {pictures}, {pictures}, {pictures}},
        {"", 2, {title}, {title}, {title}}, {"", 0, {title}, {title, pictures}, {title}},
        {prompt, 3, {title}, {title}, {}},  {prompt, 0, {title}, {title, pictures}, {pictures}},
        {prompt + " ", 1, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("title '" + c.title + "', " + std::to_string(c.pictures) + " pictures");
        EXPECT_EQ(maker::ProjectCompleteMessages(c.title, c.pictures, TProjectUse::Save), c.save);
        EXPECT_EQ(maker::ProjectCompleteMessages(c.title, c.pictures, TProjectUse::Preview), c.preview);
        EXPECT_EQ(maker::ProjectCompleteMessages(c.title, c.pictures, TProjectUse::Create), c.create);
    }
    // A title that cannot name the project's files stops Save and Create, not Preview.
    for (TProjectUse use : {TProjectUse::Save, TProjectUse::Create}) {
        const auto said = maker::ProjectCompleteMessages("COM\xC2\xB9", 1, use);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("cannot be used as a screen saver title"), std::string::npos);
    }
    EXPECT_TRUE(maker::ProjectCompleteMessages("COM\xC2\xB9", 1, TProjectUse::Preview).empty());
}

}  // namespace
