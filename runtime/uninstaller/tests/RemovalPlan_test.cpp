// The removal plan for recorded uninstall keys: the exact list of actions.
#include "uninstaller/Arguments.h"
#include "uninstaller/RemovalPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uninstaller {
namespace {

// The system folder given as MachineFacts.SystemDir; the saver key's files lie in it.
constexpr const char* kSys = "C:\\windows\\system32";

// A test name made of the letters and digits of `title`.
std::string TestName(std::string_view title)
{
    // Every other character is dropped, so "no counter" becomes "nocounter", because gtest
    // parameter names may hold only letters, digits and underscores.
    std::string name;
    for (char c : title)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            name += c;
    return name;
}

// Renders each action with Describe, so that a whole plan can be compared as a list of strings.
std::vector<std::string> Lines(const std::vector<Action>& actions)
{
    std::vector<std::string> lines;
    for (const auto& action : actions)
        lines.push_back(Describe(action));
    return lines;
}

// A key as a saver's setup writes it: the saver, its media file and the
// uninstaller, the latter not listed.
RecordedKey SaverKey()
{
    // The uninstall string quotes the uninstaller's path and follows it with the product name. The
    // uninstaller is no File value; the plan deletes it only when the path in this string matches
    // facts.OwnPath, as the test of another uninstaller shows.
    return {"\"C:\\windows\\system32\\uninstall.exe\" Sunset Screen Saver",
            {{"Files",
              {{"File1", "C:\\windows\\system32\\Sunset Screen Saver.scr"},
               {"File2", "C:\\windows\\system32\\Sunset Screen Saver.smf"},
               {"Entries", "2"}}}}};
}

MachineFacts SaverFacts()
{
    MachineFacts facts;
    facts.OwnPath = "C:\\windows\\system32\\uninstall.exe";
    facts.SystemDir = kSys;
    // Only the .scr has a short name here, and the saver settings may name it in that form.
    facts.ShortPaths = {{"C:\\windows\\system32\\Sunset Screen Saver.scr", "C:\\windows\\system32\\SUNSET~1.SCR"}};
    return facts;
}

// Expected order: the recorded files in number order, then the running uninstaller deferred until
// it exits, then the three saver settings, and the key last.
TEST(RemovalPlan, SaverFilesThenOwnFileThenSettingsThenKey)
{
    MachineFacts facts = SaverFacts();
    // Each setting names the saver in a different form: a bare file name in lower case, an alias
    // with mixed case, and the short path in upper case. Each one still counts as this saver.
    facts.WinIniSaver = "sunset screen saver.scr";
    facts.SystemIniSaver = "C:\\windows\\system32\\Sunset~1.scr";
    facts.DesktopSaver = "C:\\WINDOWS\\SYSTEM32\\SUNSET~1.SCR";
    EXPECT_EQ(Lines(PlanRemoval(SaverKey(), facts)), (std::vector<std::string>{
                                                         "delete C:\\windows\\system32\\Sunset Screen Saver.scr",
                                                         "delete C:\\windows\\system32\\Sunset Screen Saver.smf",
                                                         "delete after exit C:\\windows\\system32\\uninstall.exe",
                                                         "clear WIN.INI [boot] SCRNSAVE.EXE",
                                                         "clear SYSTEM.INI [boot] SCRNSAVE.EXE",
                                                         "clear Desktop SCRNSAVE.EXE",
                                                         "delete uninstall key",
                                                     }));
}

// A setting that names any other saver stays, so no line of the plan is a "clear" action.
TEST(RemovalPlan, SettingsNamingAnotherSaverStay)
{
    MachineFacts facts = SaverFacts();
    facts.WinIniSaver = "Ocean Screen Saver.scr";
    facts.SystemIniSaver = "C:\\windows\\system32\\Ocean~1.scr";
    facts.DesktopSaver = "C:\\windows\\system32\\Ocean Screen Saver.scr";
    auto lines = Lines(PlanRemoval(SaverKey(), facts));
    for (const auto& line : lines)
        EXPECT_EQ(line.find("clear"), std::string::npos) << line;
}

TEST(RemovalPlan, SystemIniAliasCountsOnlyForASaverInTheSystemFolder)
{
    // The saver lies outside SystemDir, so the alias in the system folder names nothing of this
    // key and is not cleared. The empty uninstall string names no uninstaller, so there is no
    // "delete after exit" either.
    RecordedKey key{"", {{"Files", {{"File1", "C:\\Elsewhere\\Sunset Screen Saver.scr"}}}}};
    MachineFacts facts = SaverFacts();
    facts.SystemIniSaver = "C:\\windows\\system32\\Sunset~1.scr";
    EXPECT_EQ(Lines(PlanRemoval(key, facts)),
              (std::vector<std::string>{"delete C:\\Elsewhere\\Sunset Screen Saver.scr", "delete uninstall key"}));
}

TEST(RemovalPlan, UninstallerNamedByAnotherProductIsKept)
{
    MachineFacts facts = SaverFacts();
    // Another product's uninstall string names the same uninstaller in other case. The uninstaller
    // therefore stays, and with no saver settings set, only the files and the key remain.
    facts.OtherUninstallStrings = {"\"C:\\WINDOWS\\system32\\UNINSTALL.EXE\" Ocean Screen Saver"};
    auto lines = Lines(PlanRemoval(SaverKey(), facts));
    EXPECT_EQ(lines, (std::vector<std::string>{"delete C:\\windows\\system32\\Sunset Screen Saver.scr",
                                               "delete C:\\windows\\system32\\Sunset Screen Saver.smf",
                                               "delete uninstall key"}));
}

TEST(RemovalPlan, KeyNamingAnotherUninstallerIsNotThisOnes)
{
    MachineFacts facts = SaverFacts();
    EXPECT_TRUE(NamesThisUninstaller(SaverKey(), facts));
    // With OwnPath elsewhere, the path quoted in the key no longer matches the running program.
    facts.OwnPath = "C:\\temp\\copy.exe";
    EXPECT_FALSE(NamesThisUninstaller(SaverKey(), facts));
    // A command whose first word is no path of this uninstaller does not name it.
    EXPECT_FALSE(NamesThisUninstaller({"MsiExec.exe /X{1234}", {}}, facts));
    // The long path in the key and OwnPath map to the same short path, so they count as the same
    // file.
    facts.ShortPaths = {{"C:\\Program Files\\u.exe", "C:\\PROGRA~1\\U.EXE"}, {facts.OwnPath, "C:\\PROGRA~1\\U.EXE"}};
    EXPECT_TRUE(NamesThisUninstaller({"\"C:\\Program Files\\u.exe\" X", {}}, facts));
    auto lines = Lines(PlanRemoval(SaverKey(), facts));
    // The three lines are the two saver files and the key.
    EXPECT_EQ(lines.size(), 3u) << "the uninstaller the key names is not the running one: it stays";
}

// Only a full drive path or a UNC path is deleted. A bare name, a path from the root and a
// drive-relative path all depend on the current folder or drive.
TEST(RemovalPlan, RelativePathsAreNeverDeleted)
{
    RecordedKey key{"",
                    {{"Files",
                      {{"File1", "readme.txt"},
                       {"File2", "\\readme.txt"},
                       {"File3", "C:readme.txt"},
                       {"File4", "\\\\server\\share\\readme.txt"}}}}};
    // Empty facts: no short paths, counters, protected folders or own path.
    EXPECT_EQ(Lines(PlanRemoval(key, {})),
              (std::vector<std::string>{"delete \\\\server\\share\\readme.txt", "delete uninstall key"}));
}

// One row of the shared-counter table.
struct SharedCase {
    const char* Title;
    std::vector<SharedCounter> Counters;
    // How many times the same path is recorded for the product.
    int TimesListed;
    std::vector<std::string> Expected;
};

class SharedFile : public testing::TestWithParam<SharedCase> {};

TEST_P(SharedFile, CounterLoweredOncePerListingAndFileDeletedAtZero)
{
    const SharedCase& c = GetParam();
    RecordedKey key{"", {{"Files", {}}, {"Files1", {}}}};
    // i % 2 alternates the listings between Files and Files1, so File1 goes to Files, File2 to
    // Files1, and so on.
    for (int i = 0; i < c.TimesListed; ++i)
        key.Subkeys[i % 2].Values.emplace_back("File" + std::to_string(i + 1), "C:\\App\\Shared Lib.dll");
    MachineFacts facts;
    facts.SharedCounters = c.Counters;
    facts.ShortPaths = {{"C:\\App\\Shared Lib.dll", "C:\\App\\SHARED~1.DLL"}};
    auto lines = Lines(PlanRemoval(key, facts));
    // The last action is the key's deletion, dropped here so that Expected lists only the file's
    // actions.
    lines.pop_back();  // the key
    EXPECT_EQ(lines, c.Expected) << c.Title;
}

// A counter above the number of listings is lowered by that number and the file kept: 2 listed
// once gives 1, and the short name's 3 gives 2, written under the short name. A counter that
// reaches zero or below, including one already at zero, is deleted before the file. With no
// counter the file is simply deleted. The counter is found in any case or under the short name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedFile,
    testing::Values(
        SharedCase{"no counter", {}, 1, {"delete C:\\App\\Shared Lib.dll"}},
        SharedCase{"used by another product",
                   {{"C:\\App\\Shared Lib.dll", 2}},
                   1,
                   {"shared count C:\\App\\Shared Lib.dll = 1"}},
        SharedCase{"last user",
                   {{"C:\\App\\Shared Lib.dll", 1}},
                   1,
                   {"delete shared count C:\\App\\Shared Lib.dll", "delete C:\\App\\Shared Lib.dll"}},
        SharedCase{"short name counted", {{"C:\\APP\\SHARED~1.DLL", 3}}, 1, {"shared count C:\\APP\\SHARED~1.DLL = 2"}},
        SharedCase{"installed twice by this product",
                   {{"c:\\app\\shared lib.dll", 2}},
                   2,
                   {"delete shared count c:\\app\\shared lib.dll", "delete C:\\App\\Shared Lib.dll"}},
        SharedCase{"counter already at zero",
                   {{"C:\\App\\Shared Lib.dll", 0}},
                   1,
                   {"delete shared count C:\\App\\Shared Lib.dll", "delete C:\\App\\Shared Lib.dll"}}),
    [](const testing::TestParamInfo<SharedCase>& info) { return TestName(info.param.Title); });

// Each server is handled in this order: its counter, then its unregistration, then its deletion.
// ";0" marks a library and ";1" a program. Kept.ocx still has a count of 3 left, so it only gets
// its counter lowered.
TEST(RemovalPlan, ServersAreUnregisteredBeforeDeletionUnlessStillShared)
{
    RecordedKey key{"",
                    {{"ActiveX",
                      {{"File1", "C:\\App\\Viewer.ocx;0"},
                       {"File2", "C:\\App\\Server.exe;1"},
                       {"File3", "C:\\Common\\Kept.ocx;0"},
                       {"Entries", "3"}}}}};
    MachineFacts facts;
    // Server.exe has no counter, so it is unregistered and deleted with no counter action.
    facts.SharedCounters = {{"C:\\App\\Viewer.ocx", 1}, {"C:\\Common\\Kept.ocx", 4}};
    EXPECT_EQ(Lines(PlanRemoval(key, facts)), (std::vector<std::string>{
                                                  "delete shared count C:\\App\\Viewer.ocx",
                                                  "unregister library C:\\App\\Viewer.ocx",
                                                  "delete C:\\App\\Viewer.ocx",
                                                  "unregister program C:\\App\\Server.exe",
                                                  "delete C:\\App\\Server.exe",
                                                  "shared count C:\\Common\\Kept.ocx = 3",
                                                  "delete uninstall key",
                                              }));
}

// Only subkeys named Files or Files followed by digits count, in their number order. Within each,
// only FileN values with N above zero and a non-empty path count, ordered by N as a number, so
// File2 comes before File10. Entries, Fil and File0 are ignored.
TEST(RemovalPlan, OnlyFileValuesOfFilesSubkeysCountInTheirNumberOrder)
{
    RecordedKey key{"",
                    {{"Files2", {{"File1", "C:\\c.txt"}}},
                     {"Files", {{"File10", "C:\\b.txt"}, {"File2", "C:\\a.txt"}, {"Entries", "junk"}}},
                     {"Filesx", {{"File1", "C:\\not-listed.txt"}}},
                     {"Other", {{"File1", "C:\\not-listed-either.txt"}}},
                     {"Files1", {{"Fil", "C:\\no.txt"}, {"File0", "C:\\zero.txt"}, {"File1", ""}}}}};
    // Files1 yields nothing, so c.txt from Files2 follows b.txt directly.
    EXPECT_EQ(Lines(PlanRemoval(key, {})), (std::vector<std::string>{"delete C:\\a.txt", "delete C:\\b.txt",
                                                                     "delete C:\\c.txt", "delete uninstall key"}));
}

// The folder of a .lnk or .URL file is removed if empty, once for both shortcuts in it. The
// desktop is protected, a drive root (Top.lnk) is not offered, and a plain file's folder is not
// removed.
TEST(RemovalPlan, ShortcutFoldersRemovedWhenEmptyButNeverShellFolders)
{
    RecordedKey key{"",
                    {{"Files",
                      {{"File1", "C:\\Start\\Programs\\Sunset\\Sunset.lnk"},
                       {"File2", "C:\\Start\\Programs\\Sunset\\Home Page.URL"},
                       {"File3", "C:\\Desktop\\Sunset.LNK"},
                       {"File4", "C:\\Top.lnk"},
                       {"File5", "C:\\App\\readme.txt"}}}}};
    MachineFacts facts;
    // Given in lower case with a trailing backslash, it still matches the shortcut's folder
    // "C:\\Desktop".
    facts.ProtectedFolders = {"C:\\desktop\\"};
    auto lines = Lines(PlanRemoval(key, facts));
    // Only the plan's last two lines are checked.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"remove folder if empty C:\\Start\\Programs\\Sunset", "delete uninstall key"}));
}

// The product's own folders, as its setup lists them: each removed once
// empty (what users made in them keeps them), a folder before the one that
// holds it, after the files and the shortcuts' folders; the uninstaller's
// own folder is among them, and never a folder of the shell or a relative one.
TEST(RemovalPlan, ListedFoldersGoWhenEmptyDeepestFirst)
{
    // Folder3 and Folder4 are the same folder in other case and with a trailing backslash, and it
    // appears once. Folder6 is protected and Folder7 is relative, so neither appears.
    RecordedKey key{"\"C:\\Program Files\\Lumora\\Corvane.exe\" \"Lumora\"",
                    {{"Folders",
                      {{"Folder1", "C:\\Program Files\\Lumora"},
                       {"Folder2", "C:\\Lumora"},
                       {"Folder3", "C:\\Lumora\\Work\\"},
                       {"Folder4", "c:\\lumora\\work"},
                       {"Folder5", "C:\\Lumora\\Result"},
                       {"Folder6", "C:\\Desktop"},
                       {"Folder7", "Relative"},
                       {"Entries", "7"}}},
                     {"Files",
                      {{"File1", "C:\\Program Files\\Lumora\\Lumora20.exe"},
                       {"File2", "C:\\Start\\Lumora\\Lumora 20.LNK"}}}}};
    // OwnPath equals the uninstaller quoted in the key, which gives the "delete after exit" line.
    MachineFacts facts;
    facts.OwnPath = "C:\\Program Files\\Lumora\\Corvane.exe";
    facts.ProtectedFolders = {"C:\\Desktop"};
    // Each listed folder is preceded by the removal of the empty user folders in it, and a nested
    // folder comes before the one that holds it.
    EXPECT_EQ(Lines(PlanRemoval(key, facts)),
              (std::vector<std::string>{"delete C:\\Program Files\\Lumora\\Lumora20.exe",
                                        "delete C:\\Start\\Lumora\\Lumora 20.LNK",
                                        "delete after exit C:\\Program Files\\Lumora\\Corvane.exe",
                                        "remove folder if empty C:\\Start\\Lumora",
                                        "remove empty user folders in C:\\Program Files\\Lumora",
                                        "remove folder if empty C:\\Program Files\\Lumora",
                                        "remove empty user folders in C:\\Lumora\\Result",
                                        "remove folder if empty C:\\Lumora\\Result",
                                        "remove empty user folders in C:\\Lumora\\Work",
                                        "remove folder if empty C:\\Lumora\\Work",
                                        "remove empty user folders in C:\\Lumora",
                                        "remove folder if empty C:\\Lumora", "delete uninstall key"}));
}

// The names the maker gives each user's build folder: the user's SID, or
// that SID, a dot and 16 hex digits for a fresh one; nothing else.
TEST(UserFolderName, TheUsersSidAloneOrWithAFreshPart)
{
    // One name, and whether it counts as a user's build folder.
    struct Case {
        const char* name;
        bool user;
    };
    // Accepted: "S-1-" in either case, then at least two dash-separated parts of digits only,
    // optionally followed by a dot and exactly 16 hex digits in either case. An empty part, a
    // trailing dash, another revision, 15 or 17 digits, or a non-hex digit is refused.
    const Case cases[] = {
        {"S-1-5-21-0-0-0-1000", true},
        {"S-1-5-21-3623811015-3361044348-30300820-1013", true},
        {"S-1-5-18", true},
        {"s-1-5-21-0-0-0-1000", true},
        {"S-1-5-21-0-0-0-1000.0123456789abcdef", true},
        {"S-1-5-21-0-0-0-1000.0123456789ABCDEF", true},
        {"S-1-5", false},
        {"S-1-", false},
        {"S-2-5-18", false},
        {"S-1-5--18", false},
        {"S-1-5-18-", false},
        {"S-1-5-x", false},
        {"S-1-5-21-0-0-0-1000.0123456789abcde", false},
        {"S-1-5-21-0-0-0-1000.0123456789abcdefa", false},
        {"S-1-5-21-0-0-0-1000.0123456789abcdeg", false},
        {"S-1-5-21-0-0-0-1000.", false},
        {"My Show", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUserFolderName(c.name), c.user) << c.name;
}

TEST(RemovalPlan, SystemIniAliasIsTheEnginesForAccentedNames)
{
    // The engine counts whole characters: "\xC3\x84rger Show" is "\xC3\x84rgerS~1.scr", not a byte count's
    // "\xC3\x84rger~1.scr".
    const std::string saver = "C:\\windows\\system32\\\xC3\x84rger Show Screen Saver.scr";
    RecordedKey key{"", {{"Files", {{"File1", saver}}}}};
    MachineFacts facts = SaverFacts();
    // This alias counts the accented letter as one character. Matching it is what yields the
    // SYSTEM.INI clear line.
    facts.SystemIniSaver = "C:\\windows\\system32\\\xC3\x84rgerS~1.scr";
    EXPECT_EQ(Lines(PlanRemoval(key, facts)),
              (std::vector<std::string>{"delete " + saver, "clear SYSTEM.INI [boot] SCRNSAVE.EXE", "delete uninstall key"}));
}

// The path is the text within leading quotes, else the text before the first blank; an empty
// string gives an empty path.
TEST(UninstallerPath, QuotedOrUpToTheFirstBlank)
{
    EXPECT_EQ(UninstallerPathOf("\"C:\\Program Files\\u.exe\" My Product"), "C:\\Program Files\\u.exe");
    EXPECT_EQ(UninstallerPathOf("C:\\u.exe My Product"), "C:\\u.exe");
    EXPECT_EQ(UninstallerPathOf(""), "");
}

// One command line, with the mode, the quiet flag and the product name it should yield.
struct ArgumentCase {
    const char* Line;
    Mode RunMode;
    bool Quiet;
    const char* Name;
};

class CommandLine : public testing::TestWithParam<ArgumentCase> {};

TEST_P(CommandLine, Parsed)
{
    const ArgumentCase& c = GetParam();
    Arguments args = ParseArguments(c.Line);
    EXPECT_EQ(args.RunMode, c.RunMode) << c.Line;
    EXPECT_EQ(args.Quiet, c.Quiet) << c.Line;
    EXPECT_EQ(args.ProductName, c.Name) << c.Line;
}

// The first word, quoted or not, is the program. "/quiet" in any case sets Quiet only as a whole
// word, so "/quietly" becomes the name. An unquoted name keeps its inner blanks but loses its
// outer ones. A quoted name keeps all its blanks, and an unclosed quote runs to the end. An empty
// name, one of blanks only, or one holding a backslash gives Usage. "--list" gives List. Cases are
// named by index, since their lines hold characters that gtest names refuse.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(ArgumentCase{"\"C:\\Win Dir\\uninstall.exe\" Sunset Screen Saver", Mode::Remove, false,
                                 "Sunset Screen Saver"},
                    ArgumentCase{"uninstall.exe   Two  Blanks  ", Mode::Remove, false, "Two  Blanks"},
                    ArgumentCase{"uninstall.exe /quiet Sunset Screen Saver", Mode::Remove, true, "Sunset Screen Saver"},
                    ArgumentCase{"uninstall.exe /QUIET  X", Mode::Remove, true, "X"},
                    ArgumentCase{"uninstall.exe /quietly", Mode::Remove, false, "/quietly"},
                    ArgumentCase{"uninstall.exe --list", Mode::List, false, ""},
                    ArgumentCase{"uninstall.exe", Mode::Usage, false, ""},
                    ArgumentCase{"uninstall.exe /quiet ", Mode::Usage, true, ""},
                    ArgumentCase{"uninstall.exe Product\\Files", Mode::Usage, false, "Product\\Files"},
                    ArgumentCase{"\"C:\\Win Dir\\uninstall.exe\" \"Sunset Screen Saver\"", Mode::Remove, false,
                                 "Sunset Screen Saver"},
                    ArgumentCase{"uninstall.exe /quiet \"   Blue Lagoon Screen Saver \"", Mode::Remove, true,
                                 "   Blue Lagoon Screen Saver "},
                    ArgumentCase{"uninstall.exe \"Sun, Sea & Sky Screen Saver\"  ", Mode::Remove, false,
                                 "Sun, Sea & Sky Screen Saver"},
                    ArgumentCase{"uninstall.exe \"Unclosed Screen Saver", Mode::Remove, false, "Unclosed Screen Saver"},
                    ArgumentCase{"uninstall.exe \"  \"", Mode::Usage, false, "  "}),
    [](const testing::TestParamInfo<ArgumentCase>& info) { return "Line" + std::to_string(info.index); });

}  // namespace
}  // namespace uninstaller
