// What the install files write under a product's uninstall key reads back
// as the same files, subkeys and entry numbers on the uninstaller's side.
#include "kit/UninstallLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace layout = kit::uninstall_layout;

TEST(UninstallLayout, SubkeysAndEntriesReadBackAsWritten)
{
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
    EXPECT_FALSE(layout::ParseActiveXEntry("C:\\a;b.dll").ProgramServer);
    EXPECT_EQ(layout::ParseActiveXEntry("C:\\a;b.dll").Path, "C:\\a;b.dll");
}
