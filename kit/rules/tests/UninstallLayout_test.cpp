// What the install files write under a product's uninstall key reads back
// as the same files, subkeys and entry numbers on the uninstaller's side.
#include "kit/UninstallLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace layout = kit::uninstall_layout;

TEST(UninstallLayout, SubkeysAndEntriesReadBackAsWritten)
{
    // Each index written by FilesSubkey must parse back to itself, index 0 through the bare
    // "Files".
    for (int index : {0, 1, 2, 10, 99}) {
        const std::string name = layout::FilesSubkey(index);
        EXPECT_EQ(layout::FilesSubkeyIndex(name), index) << name;
    }
    EXPECT_EQ(layout::FilesSubkey(0), "Files");
    EXPECT_EQ(layout::FilesSubkey(3), "Files3");
    for (int number : {1, 2, 9, 10, 12345}) {
        const std::string name = layout::EntryValue(number);
        EXPECT_EQ(layout::EntryNumber(name), number) << name;
    }
    EXPECT_EQ(layout::EntryValue(7), "File7");
    // The registry keeps names without regard to case.
    EXPECT_EQ(layout::FilesSubkeyIndex("FILES4"), 4);
    EXPECT_EQ(layout::EntryNumber("file2"), 2);
}

TEST(UninstallLayout, NamesOutsideTheLayoutAreNotEntries)
{
    // Subkey is what FilesSubkeyIndex should give and Entry what EntryNumber should give; "Files"
    // is a subkey but no entry because the "File" prefix leaves the letter s, and "File1234567890"
    // has more than nine digits.
    const struct {
        const char* Name;
        std::optional<int> Subkey;
        std::optional<int> Entry;
    } cases[] = {
        {"Entries", std::nullopt, std::nullopt},
        {"File0", std::nullopt, std::nullopt},
        {"File", std::nullopt, std::nullopt},
        {"File-1", std::nullopt, std::nullopt},
        {"File1x", std::nullopt, std::nullopt},
        {"File 1", std::nullopt, std::nullopt},
        {"File1234567890", std::nullopt, std::nullopt},
        {"Files", 0, std::nullopt},
        {"Filesx", std::nullopt, std::nullopt},
        {"ActiveX", std::nullopt, std::nullopt},
        {"Fil", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(layout::FilesSubkeyIndex(c.Name), c.Subkey) << c.Name;
        EXPECT_EQ(layout::EntryNumber(c.Name), c.Entry) << c.Name;
    }
}

TEST(UninstallLayout, ActiveXEntriesKeepPathAndKind)
{
    // The cases include a semicolon inside a path, which survives because parsing splits at the
    // last semicolon, and an uppercase ".EXE" on a network path, since the ending is compared
    // without case.
    const struct {
        const char* Path;
        bool Program;
    } cases[] = {
        {"C:\\Program Files\\Show\\viewer.ocx", false},
        {"C:\\Program Files\\Show\\server.exe", true},
        {"C:\\odd;name\\lib.dll", false},
        {"\\\\server\\share\\Tool.EXE", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(layout::IsProgramServer(c.Path), c.Program) << c.Path;
        const std::string text = layout::ActiveXEntry(c.Path, c.Program);
        const auto back = layout::ParseActiveXEntry(text);
        EXPECT_EQ(back.Path, c.Path) << text;
        EXPECT_EQ(back.ProgramServer, c.Program) << text;
    }
    EXPECT_EQ(layout::ActiveXEntry("C:\\a.dll", false), "C:\\a.dll;0");
    EXPECT_EQ(layout::ActiveXEntry("C:\\a.exe", true), "C:\\a.exe;1");
    // An entry without the mark (written by hand) is told by its ending.
    EXPECT_TRUE(layout::ParseActiveXEntry("C:\\a.exe").ProgramServer);
    // The text after the semicolon is neither 0 nor 1, so the whole text stays the path and its
    // .dll ending makes it a library.
    EXPECT_FALSE(layout::ParseActiveXEntry("C:\\a;b.dll").ProgramServer);
    EXPECT_EQ(layout::ParseActiveXEntry("C:\\a;b.dll").Path, "C:\\a;b.dll");
}

TEST(UninstallLayout, FolderEntriesReadBackAsWritten)
{
    for (int number : {1, 2, 10, 4567}) {
        const std::string name = layout::FolderValue(number);
        EXPECT_EQ(layout::FolderNumber(name), number) << name;
    }
    EXPECT_EQ(layout::FolderValue(3), "Folder3");
    EXPECT_EQ(layout::FolderNumber("FOLDER2"), 2);
    // "Folders" gives no number because "s" is no digit, and "File1" lacks the Folder prefix.
    for (const char* name : {"Folder0", "Folder", "Entries", "File1", "Folders"})
        EXPECT_EQ(layout::FolderNumber(name), std::nullopt) << name;
    for (const char* name : {"ActiveX", "activex", "Files", "Files3", "Folders", "FOLDERS"})
        EXPECT_TRUE(layout::IsListSubkey(name)) << name;
    // Unlike "Files<n>", only the exact name "Folders" is a list, so "Folders1" and "Folder" are
    // not.
    for (const char* name : {"Other", "Filesx", "Folder", "Folders1"})
        EXPECT_FALSE(layout::IsListSubkey(name)) << name;
}

// The lists in the order the uninstaller works through them: servers, the
// "Files" subkeys by index, folders; within each by entry number.
TEST(UninstallLayout, ListedEntriesComeInTheListsOrder)
{
    // The input lists Folders first and File10 before File2, and adds a blank File3, a junk
    // Entries value and a Settings subkey whose File1 must not be listed.
    const std::vector<layout::ListSubkey> subkeys = {
        {"Folders", {{"Folder2", "C:\\P\\Work"}, {"Folder1", "C:\\P"}, {"Entries", "2"}}},
        {"Files1", {{"File1", "C:\\P\\c.txt"}}},
        {"Files", {{"File10", "C:\\P\\b.txt"}, {"File2", "C:\\P\\a.txt"}, {"File3", "  "}, {"Entries", "junk"}}},
        {"ActiveX", {{"File1", "C:\\P\\s.exe;1"}}},
        {"Settings", {{"File1", "C:\\P\\not a list.txt"}}},
    };
    const std::vector<layout::ListedEntry> listed = layout::ListedEntries(subkeys);
    std::vector<std::string> seen;
    for (const auto& e : listed)
        seen.push_back(std::to_string(static_cast<int>(e.Kind)) + " " + e.Path + (e.ProgramServer ? " program" : ""));
    // Files are ordered by subkey index, then entry number: a.txt (File2), b.txt (File10), then
    // c.txt from Files1; the blank entry, the junk and Settings are gone.
    EXPECT_EQ(seen, (std::vector<std::string>{"0 C:\\P\\s.exe program", "1 C:\\P\\a.txt", "1 C:\\P\\b.txt",
                                              "1 C:\\P\\c.txt", "2 C:\\P", "2 C:\\P\\Work"}));
}

TEST(UninstallLayout, UninstallStringsNameTheirProgram)
{
    // A quoted path ends at its closing quote, blanks inside included, and the argument after it
    // is dropped.
    EXPECT_EQ(layout::UninstallerPathOf("\"C:\\Program Files\\Lumora\\Corvane.exe\" \"Lumora\""),
              "C:\\Program Files\\Lumora\\Corvane.exe");
    // Leading blanks are skipped and an unquoted path ends at its first blank.
    EXPECT_EQ(layout::UninstallerPathOf("  C:\\u.exe My Product"), "C:\\u.exe");
    EXPECT_EQ(layout::UninstallerPathOf(""), "");
    EXPECT_TRUE(layout::IsFullPath("C:\\a"));
    EXPECT_TRUE(layout::IsFullPath("\\\\server\\share"));
    EXPECT_FALSE(layout::IsFullPath("a.txt"));
    // A drive letter without a backslash after the colon is a path relative to that drive's
    // current folder, so it is not full.
    EXPECT_FALSE(layout::IsFullPath("C:a.txt"));
}
