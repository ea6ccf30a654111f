// files.inf as the engine reads it, and the names it derives for the
// screensaver: what would end in the registry, the INI files and the
// system folder.
#include "engine/SetupFilesInf.h"

#include <gtest/gtest.h>

#include <rtl/CodePage.h>
#include <rtl/Unicode.h>

#include <string>
#include <vector>

namespace {

using engine::InstalledFileName;
using engine::ParseFilesInf;
using engine::TFilesInf;

// Saver, Media and Uninstaller are the three lines a good files.inf holds, in that order. The
// uninstaller's path has a doubled backslash before its name, so its folder part ends in two
// backslashes.
const std::string Saver = "C:\\Lumora\\Work\\Ocean Screen Saver.scr";
const std::string Media = "C:\\Lumora\\Work\\Ocean Screen Saver.smf";
const std::string Uninstaller = "C:\\Lumora\\Work\\\\uninstall.exe";

// One parse case. It holds a label that also becomes the test's name, the text handed to
// ParseFilesInf, and the exact message a refusal must carry.
struct TParseCase {
    const char* what;
    std::string text;
    std::string error;  // empty: accepted
};

class FilesInfText : public testing::TestWithParam<TParseCase> {};

// For a case that should be accepted, a failure prints the parser's own error string, so a wrongly
// refused case shows its reason.
TEST_P(FilesInfText, IsAcceptedOrRefusedWithItsMessage)
{
    const auto result = ParseFilesInf(GetParam().text);
    if (GetParam().error.empty()) {
        ASSERT_TRUE(std::holds_alternative<TFilesInf>(result)) << std::get<std::string>(result);
    } else {
        ASSERT_TRUE(std::holds_alternative<std::string>(result));
        EXPECT_EQ(std::get<std::string>(result), GetParam().error);
    }
}

// Fewer than three lines gives this message. Empty text, one line and two lines all get it.
const std::string NoFiles = "There is no files to install";
// Ends every line with CRLF, the last one included, as a written files.inf would be.
std::string Lines(const std::string& one, const std::string& two, const std::string& three)
{
    return one + "\r\n" + two + "\r\n" + three + "\r\n";
}
// The whole refusal message for a name. The name is quoted as the parser reports it; in the cases
// below, a control character comes back as '?'.
std::string Refused(const std::string& name)
{
    return "files.inf names a file that cannot be installed: \"" + name + "\"";
}

// The name is what follows a line's last backslash, so "C:\Work\..\/windows/win.ini" yields
// "/windows/win.ini", which is refused for its slash. Blanks around a real name pass here and are
// only trimmed at install time. The fourth line's ".." is never looked at, so it does not refuse
// the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilesInfText,
    testing::Values(
        TParseCase{"empty", "", NoFiles}, TParseCase{"one line", Saver + "\r\n", NoFiles},
        TParseCase{"two lines", Saver + "\r\n" + Media + "\r\n", NoFiles},
        TParseCase{"three lines", Lines(Saver, Media, Uninstaller), ""},
        TParseCase{"three lines without a final break", Saver + "\n" + Media + "\n" + Uninstaller, ""},
        TParseCase{"a fourth line is not read", Lines(Saver, Media, Uninstaller) + "C:\\x\\..\r\n", ""},
        TParseCase{"slash leaves the folder", Lines("C:\\Work\\..\\/windows/win.ini", Media, Uninstaller),
                   Refused("/windows/win.ini")},
        TParseCase{"drive in the name", Lines("C:\\Work\\D:evil.scr", Media, Uninstaller), Refused("D:evil.scr")},
        TParseCase{"dot dot", Lines(Saver, "C:\\Work\\..", Uninstaller), Refused("..")},
        TParseCase{"dot", Lines(Saver, Media, "C:\\Work\\."), Refused(".")},
        TParseCase{"no name", Lines(Saver, Media, "C:\\Work\\"), Refused("")},
        TParseCase{"blank third line", Lines(Saver, Media, ""), Refused("")},
        TParseCase{"a name of blanks alone", Lines(Saver, "C:\\Work\\   ", Uninstaller), Refused("   ")},
        TParseCase{"blanks around a name", Lines("C:\\Work\\  Sky Screen Saver.scr", Media, Uninstaller), ""},
        TParseCase{"control character", Lines("C:\\Work\\Sun\tset.scr", Media, Uninstaller), Refused("Sun?set.scr")}),
    [](const testing::TestParamInfo<TParseCase>& info) {
        // Parameter names may hold only letters, digits and underscores, so every other character
        // becomes '_': "one line" gives "one_line". The cast to unsigned char keeps std::isalnum
        // defined for bytes above 127.
        std::string name;
        for (const char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(FilesInf, ThreeLinesGiveFolderAndNameOfEachFile)
{
    // Each line splits at its last backslash. The folder keeps that trailing backslash, and
    // FileName is the rest.
    const auto result = ParseFilesInf(Lines(Saver, Media, Uninstaller));
    ASSERT_TRUE(std::holds_alternative<TFilesInf>(result));
    const TFilesInf& files = std::get<TFilesInf>(result);
    EXPECT_EQ(files.Saver, (engine::TFilesInfLine{"C:\\Lumora\\Work\\", "Ocean Screen Saver.scr"}));
    EXPECT_EQ(files.Media, (engine::TFilesInfLine{"C:\\Lumora\\Work\\", "Ocean Screen Saver.smf"}));
    // The doubled backslash is part of the path the uninstaller was packed under.
    EXPECT_EQ(files.Uninstaller, (engine::TFilesInfLine{"C:\\Lumora\\Work\\\\", "uninstall.exe"}));
}

// files.inf on disk is Windows-1252: a title of Western European letters
// reads as its UTF-8 text; bytes the code page leaves undefined (they read as
// C1 control characters) and text that is no text at all are refused.
TEST(FilesInf, WindowsCodePageBytesReadAsTheirLetters)
{
    // Converts the bytes from Windows-1252 to UTF-8 before parsing, the same step a read from disk
    // goes through.
    auto read = [](const std::string& bytes) {
        return ParseFilesInf(rtl::CodePageToUtf8(rtl::cpWindows1252, bytes));
    };
    // Each pair holds the Windows-1252 bytes of a saver file name and the UTF-8 name
    // Saver.FileName must hold after conversion.
    const struct {
        std::string saverBytes;
        std::string name;
    } accepted[] = {
        {"Cr\xE8me Br\xFBl\xE9" "e Screen Saver.scr", "Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e Screen Saver.scr"},
        {"Gr\xFC\xDF" "e aus K\xF6ln Screen Saver.scr", "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln Screen Saver.scr"},
        {"\xC6r\xF8 \x96 \xC5sa Screen Saver.scr", "\xC3\x86r\xC3\xB8 \xE2\x80\x93 \xC3\x85sa Screen Saver.scr"},
    };
    for (const auto& c : accepted) {
        // Only the saver line carries non-ASCII bytes. The media and uninstaller lines stay plain,
        // so any refusal points at the saver name.
        const auto result = read(Lines("C:\\Lumora\\Work\\" + c.saverBytes, Media, Uninstaller));
        ASSERT_TRUE(std::holds_alternative<TFilesInf>(result)) << std::get<std::string>(result);
        EXPECT_EQ(std::get<TFilesInf>(result).Saver.FileName, c.name);
    }

    const auto undefined = read(Lines("C:\\Work\\Sun\x81\x8D" "set.scr", Media, Uninstaller));
    ASSERT_TRUE(std::holds_alternative<std::string>(undefined));
    EXPECT_EQ(std::get<std::string>(undefined), Refused("Sun??set.scr"));

    // Text that never went through the code page (raw bytes of UTF-8 or
    // worse) is refused the same way, with a message that is valid text.
    const auto raw = ParseFilesInf(Lines("C:\\Work\\Sun\xC3set.scr", Media, Uninstaller));
    ASSERT_TRUE(std::holds_alternative<std::string>(raw));
    // The exact message is not fixed here. The test only checks that SanitizeUtf8 leaves it
    // unchanged, meaning the message is already valid UTF-8 although the name it quotes was not.
    EXPECT_EQ(rtl::SanitizeUtf8(std::get<std::string>(raw)), std::get<std::string>(raw));
}

// A saver name paired with its expected MakeShortSaverName result and its expected
// ComputedSaverAlias result.
struct TAliasCase {
    std::string name;
    std::string shortName;
    std::string alias;
};

TEST(SaverNames, ShortNameAndAliasOfAName)
{
    // Blanks and tabs are dropped before counting. Five characters or fewer stay whole ("Sky",
    // "abcde"); longer names keep their first six characters plus "~1", so "Sunset Screen Saver"
    // becomes "SunsetScreenSaver" and then "Sunset~1". An empty name still gets ".scr".
    const std::vector<TAliasCase> cases = {
        {"Sunset Screen Saver", "Sunset~1", "Sunset~1.scr"},
        {"Ocean Screen Saver", "OceanS~1", "OceanS~1.scr"},
        {"Sky", "Sky", "Sky.scr"},
        {"A B C D E F G Screen Saver", "ABCDEF~1", "ABCDEF~1.scr"},
        {"abcdef", "abcdef~1", "abcdef~1.scr"},
        {"abcde", "abcde", "abcde.scr"},
        {"  lead\ttab", "leadta~1", "leadta~1.scr"},
        {"", "", ".scr"},
        // Whole characters of a UTF-8 name are counted and the alias is cut to
        // 12 characters, as the name's Windows-1252 form would be.
        {"\xC3\xA9t\xC3\xA9 Saver", "\xC3\xA9t\xC3\xA9Sav~1", "\xC3\xA9t\xC3\xA9Sav~1.scr"},
        {"\xC3\x84rger Show Screen Saver", "\xC3\x84rgerS~1", "\xC3\x84rgerS~1.scr"},
        {"Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e Screen Saver", "Cr\xC3\xA8meB~1", "Cr\xC3\xA8meB~1.scr"},
    };
    for (const TAliasCase& c : cases) {
        EXPECT_EQ(engine::MakeShortSaverName(c.name), c.shortName) << c.name;
        EXPECT_EQ(engine::ComputedSaverAlias(c.name), c.alias) << c.name;
        // Utf8Length counts characters, not bytes, so an accented alias may run past 12 bytes and
        // still pass.
        EXPECT_LE(rtl::Utf8Length(engine::ComputedSaverAlias(c.name)), 12u) << c.name;
    }
}

// A name is installed without its outer blanks, whatever setup carried them.
TEST(SaverNames, InstalledNamesHaveNoOuterBlanks)
{
    // Only leading and trailing blanks go, so the double blank inside the second name is kept. A
    // name made only of blanks becomes empty.
    EXPECT_EQ(InstalledFileName("   Blue Lagoon Screen Saver.scr"), "Blue Lagoon Screen Saver.scr");
    EXPECT_EQ(InstalledFileName(" Sky  Screen Saver.smf "), "Sky  Screen Saver.smf");
    EXPECT_EQ(InstalledFileName("uninstall.exe"), "uninstall.exe");
    EXPECT_EQ(InstalledFileName("   "), "");
}

TEST(SaverNames, NameIsTheFileNameWithoutItsExtension)
{
    // A name that is only the extension, or is shorter than one, gives an empty saver name instead
    // of failing.
    EXPECT_EQ(engine::SaverNameOf("Ocean Screen Saver.scr"), "Ocean Screen Saver");
    EXPECT_EQ(engine::SaverNameOf(".scr"), "");
    EXPECT_EQ(engine::SaverNameOf("ab"), "");
}

TEST(SaverNames, DisplayPageParametersHoldAtMostFortyCharacters)
{
    // The fixed prefix "desk.cpl,InstallScreenSaver " is 28 characters. That leaves 12 for the
    // alias, so the 16-letter name loses its last four and the total stays at 40.
    EXPECT_EQ(engine::DisplayPageParameters("SUNS~NYH.SCR"), "desk.cpl,InstallScreenSaver SUNS~NYH.SCR");
    EXPECT_EQ(engine::DisplayPageParameters("Sky.scr"), "desk.cpl,InstallScreenSaver Sky.scr");
    EXPECT_EQ(engine::DisplayPageParameters("ABCDEFGHIJKLMNOP"), "desk.cpl,InstallScreenSaver ABCDEFGHIJKL");
}

}  // namespace
