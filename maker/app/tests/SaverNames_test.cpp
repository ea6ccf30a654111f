// What Create derives from the project: the screensaver's name, the file
// written for a chosen result path and the folder Explorer opens, the title
// limit, the files it may delete from the build folder, and the trailer check.
#include <maker/LumNames.h>
#include <maker/SaverNames.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// TrimSaverTitle strips blanks, tabs, CR and LF at both ends but keeps inner runs such as the
// double blank in "Blue  Lagoon". FullSaverTitle appends " Screen Saver" to the trimmed title, so
// an all-blank title gives " Screen Saver" with its leading blank.
TEST(SaverNames, TitleAndScreensaverName)
{
    struct Case {
        const char* title;
        const char* trimmed;
        const char* saverName;
    };
    const Case cases[] = {
        {"Ocean", "Ocean", "Ocean Screen Saver"},
        {"Ocean  ", "Ocean", "Ocean Screen Saver"},
        {"  Ocean", "Ocean", "Ocean Screen Saver"},
        {" \t Blue  Lagoon ", "Blue  Lagoon", "Blue  Lagoon Screen Saver"},
        {"Sea Side \t\r\n", "Sea Side", "Sea Side Screen Saver"},
        {"Enter your screen saver title here !", "Enter your screen saver title here !",
         "Enter your screen saver title here ! Screen Saver"},
        {"   ", "", " Screen Saver"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(maker::TrimSaverTitle(c.title), c.trimmed) << c.title;
        EXPECT_EQ(maker::FullSaverTitle(c.title), c.saverName) << c.title;
    }
}

// ResultFileOf drops the blanks of the file name only, never of its folder: "C:\My Shows\Sea Side
// Show.exe" becomes "C:\My Shows\SeaSideShow.exe". ResultFolderOf loses the trailing delimiter
// except at a drive root, where "D:\" stays.
TEST(SaverNames, ResultFileAndFolder)
{
    struct Case {
        const char* chosen;
        const char* file;    // R
        const char* folder;  // Explorer's folder
    };
    const Case cases[] = {
        {"C:\\Lumora\\Result\\Ocean.exe", "C:\\Lumora\\Result\\Ocean.exe", "C:\\Lumora\\Result"},
        {"C:\\My Shows\\Sea Side Show.exe", "C:\\My Shows\\SeaSideShow.exe", "C:\\My Shows"},
        {"C:\\Lumora\\Ocean Waves\\Ocean Waves.exe", "C:\\Lumora\\Ocean Waves\\OceanWaves.exe",
         "C:\\Lumora\\Ocean Waves"},
        {"D:\\a b.exe", "D:\\ab.exe", "D:\\"},
        {"C:\\Lumora\\Result\\", "C:\\Lumora\\Result\\", "C:\\Lumora\\Result"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(maker::ResultFileOf(c.chosen), c.file) << c.chosen;
        EXPECT_EQ(maker::ResultFolderOf(c.chosen), c.folder) << c.chosen;
    }
    // The quotes are added even though the argument holds a comma and a blank, so it reaches the
    // program as one argument.
    EXPECT_EQ(maker::QuotedArgument("C:\\My Shows, old"), "\"C:\\My Shows, old\"");
}

// The 67-character limit applies to the trimmed title and counts code-page characters, not UTF-8
// bytes.
TEST(SaverNames, TitleLimitCountsCharactersOfTheCodePage)
{
    const std::string longest(67, 'a');
    EXPECT_FALSE(maker::SaverTitleProblem(longest));
    EXPECT_FALSE(maker::SaverTitleProblem("  " + longest + "   ")) << "outer blanks are not part of the title";
    // 67 characters of which some take two bytes in UTF-8 but one in the code page.
    EXPECT_FALSE(
        maker::SaverTitleProblem(std::string(60, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"));

    const auto tooLong = maker::SaverTitleProblem(longest + "b");
    ASSERT_TRUE(tooLong);
    EXPECT_NE(tooLong->find("at most 67 characters"), std::string::npos) << *tooLong;
    // A title that cannot be stored in the code page is refused with its own message, apart from
    // the length check.
    const auto foreign = maker::SaverTitleProblem("\xE6\xB5\xB7");  // a character outside the code page
    ASSERT_TRUE(foreign);
    EXPECT_NE(foreign->find("cannot store"), std::string::npos) << *foreign;
    // The setup's build reads a file's name only up to a ";".
    const auto semicolon = maker::SaverTitleProblem("Sun; Sea");
    ASSERT_TRUE(semicolon);
    EXPECT_NE(semicolon->find("\"Sun; Sea\" holds a \";\""), std::string::npos) << *semicolon;
}

// IsInFolderTree ignores case, takes '/' as '\', collapses doubled delimiters and resolves "." and
// "..". The folder itself counts as inside, and a mere name prefix such as "Workshop" does not.
TEST(SaverNames, FolderTreeComparesAsTheFileSystemReadsPaths)
{
    struct Case {
        const char* path;
        bool inside;
    };
    const Case cases[] = {
        {"C:\\Lumora\\Work\\Ocean.exe", true},
        {"c:\\LUMORA\\work\\Ocean.exe", true},
        {"C:\\Lumora\\\\Work\\Ocean.exe", true},
        {"C:/Lumora/Work/sub/Ocean.exe", true},
        {"C:\\Lumora\\.\\Work\\x.exe", true},
        {"C:\\Lumora\\Result\\..\\Work\\x.exe", true},
        {"C:\\Lumora\\Work", true},
        {"C:\\Lumora\\Workshop\\x.exe", false},
        {"C:\\Lumora\\Result\\x.exe", false},
        {"C:\\Lumora\\Work\\..\\x.exe", false},
        {"D:\\Lumora\\Work\\x.exe", false},
        {"C:\\..\\..\\Lumora\\Work\\x.exe", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maker::IsInFolderTree(c.path, "C:\\Lumora\\Work\\"), c.inside) << c.path;
}

// Each user builds in a folder named after the user's security identifier
// below the shared build folder, or in one of a fresh name beside it.
TEST(SaverNames, EachUserBuildsInAFolderOfTheUsersOwn)
{
    // The user's folder is the SID below the shared folder with a trailing delimiter. A fresh
    // folder joins the SID and the given suffix with a dot, beside it rather than inside it.
    EXPECT_EQ(maker::UserBuildFolder("S-1-5-21-7-8-9-1004"), "C:\\Lumora\\Work\\S-1-5-21-7-8-9-1004\\");
    EXPECT_EQ(maker::FreshBuildFolder("S-1-5-21-7-8-9-1004", "0123456789abcdef"),
              "C:\\Lumora\\Work\\S-1-5-21-7-8-9-1004.0123456789abcdef\\");
    // The user's own folder lies inside the work-folder tree, so result paths there are refused
    // like any in the shared folder.
    EXPECT_TRUE(maker::IsInFolderTree(maker::UserBuildFolder("S-1-5-18") + "Sea.exe", maker::kWorkFolder));
}

// FilesCreateWrote keeps the order of the after list and leaves out holiday.jpg and notes.txt,
// which were there before. SETUP.EXE is still returned even though Setup.exe is in the before list
// under another case.
TEST(SaverNames, CreateRemovesOnlyWhatItWrote)
{
    const std::vector<std::string> before = {"holiday.jpg", "Setup.exe", "notes.txt"};
    const std::vector<std::string> after = {"holiday.jpg",
                                            "SETUP.EXE",
                                            "notes.txt",
                                            "Ocean Screen Saver.scr",
                                            "ocean screen saver.SMF",
                                            "Instavo.exe",
                                            "UnInstall.exe",
                                            "setup.1",
                                            "FILES.1",
                                            "build.tmp"};
    const std::vector<std::string> expected = {"SETUP.EXE",
                                               "Ocean Screen Saver.scr",
                                               "ocean screen saver.SMF",
                                               "Instavo.exe",
                                               "UnInstall.exe",
                                               "setup.1",
                                               "FILES.1",
                                               "build.tmp"};
    EXPECT_EQ(maker::FilesCreateWrote("Ocean Screen Saver", before, after), expected);
}

TEST(SaverNames, SelfExtractTrailerCheck)
{
    // Builds a 136-byte block: the length byte, then the signature, then zeros to the end.
    auto trailer = [](std::uint8_t length, const std::string& text) {
        std::vector<std::uint8_t> bytes(136, 0);
        bytes[0] = length;
        std::copy(text.begin(), text.end(), bytes.begin() + 1);
        return bytes;
    };
    // Puts 5000 bytes ahead of the trailer, so the check has to find the trailer at the file's end
    // and not at its start.
    auto withLoaderBefore = [](std::vector<std::uint8_t> tail) {
        std::vector<std::uint8_t> file(5000, 'x');
        file.insert(file.end(), tail.begin(), tail.end());
        return file;
    };
    // One byte appended after the trailer means it no longer ends the file. shortFile drops the
    // trailer's last byte, leaving 135 bytes, too few to hold one.
    std::vector<std::uint8_t> extraAfter = withLoaderBefore(trailer(14, "SELFEXTRACTING"));
    extraAfter.push_back(0);
    std::vector<std::uint8_t> shortFile = trailer(14, "SELFEXTRACTING");
    shortFile.pop_back();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool expected;
    };
    // The check needs length byte 14 and the exact upper-case signature. A file that is empty or
    // shorter than a trailer gives false.
    const std::vector<Case> cases = {
        {"a trailer at the end", withLoaderBefore(trailer(14, "SELFEXTRACTING")), true},
        {"the trailer alone", trailer(14, "SELFEXTRACTING"), true},
        {"shorter than a trailer", shortFile, false},
        {"another length byte", withLoaderBefore(trailer(15, "SELFEXTRACTING")), false},
        {"another signature", withLoaderBefore(trailer(14, "SELFEXTRACTINX")), false},
        {"lower case signature", withLoaderBefore(trailer(14, "selfextracting")), false},
        {"a byte after the trailer", extraAfter, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maker::HasSelfExtractTrailer(c.bytes), c.expected) << c.what;
}

}  // namespace
