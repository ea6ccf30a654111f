/*
 * Tests how the kit finds the Start Menu, Programs, Desktop, Startup, Program Files and Common
 * Files folders. It reads them from registry values, falls back when the values are missing and
 * drops one trailing backslash. It also tests ExpandMetaPath, whose % codes expand to these
 * folders. The fixture tests see only the values they write, while the last test reads the
 * prefix's real registry to check that the folders found there exist.
 */
#include "kit/routines_ExpandPaths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "kit/routines_API.h"
#include "kit/routines_Registry.h"
#include "rtl/StrUtils.h"
#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"

namespace {

namespace fs = std::filesystem;

// The user's and the machine's registry replaced, for this process only, by
// empty keys of the test's own, so each test sets exactly the values it needs
// without touching the prefix's real ones.
class KitShellFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The scratch key is named after the test, and any key left over from an earlier run is
        // deleted before the fresh keys are created.
        scratch_ = L"Software\\LumoraKitTest\\Folders_" + rtl::Utf8ToWide(info->name());
        RegDeleteTreeW(HKEY_CURRENT_USER, scratch_.c_str());
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (scratch_ + L"\\user").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &user_, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (scratch_ + L"\\machine").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &machine_, nullptr),
                  ERROR_SUCCESS);
        // The keys are created before the overrides, so they live in the real HKEY_CURRENT_USER
        // and only their handles stand behind the two predefined roots.
        ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, user_), ERROR_SUCCESS);
        ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_), ERROR_SUCCESS);
        windows_ = kit::GetWindowsDir();
    }
    void TearDown() override
    {
        // The overrides are undone first. Otherwise RegDeleteTreeW on HKEY_CURRENT_USER would look
        // inside user_ and miss the scratch key.
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        RegCloseKey(user_);
        RegCloseKey(machine_);
        RegDeleteTreeW(HKEY_CURRENT_USER, scratch_.c_str());
    }
    static void ShellFolder(const char* name, const char* value)
    {
        // Root index 2 is HKEY_CURRENT_USER and index 4 is HKEY_LOCAL_MACHINE, as the registry
        // tests' root table shows.
        kit::RegWriteString(2, kit::ShellFoldersKey, name, value);
    }
    static void MachineFolder(const char* name, const char* value)
    {
        kit::RegWriteString(4, kit::CurrentVersionKey, name, value);
    }

    std::wstring scratch_;
    HKEY user_ = nullptr, machine_ = nullptr;
    std::string windows_;
};

TEST_F(KitShellFolders, FallbacksWhenTheRegistryHasNoValues)
{
    // The current directory is moved to drive Z so the Program Files fallback can be told apart
    // from anything built on the Windows folder.
    ASSERT_TRUE(SetCurrentDirectoryW(L"Z:\\tmp"));
    // With no values, the fallbacks are Startmen, Desktop and Startup under the Windows folder,
    // and Programs sits under Startmen.
    EXPECT_EQ(kit::GetStartMenuDir(), windows_ + "\\Startmen");
    EXPECT_EQ(kit::GetProgramsDir(), windows_ + "\\Startmen\\Programs");
    EXPECT_EQ(kit::GetDesktopDir(), windows_ + "\\Desktop");
    EXPECT_EQ(kit::GetStartupDir(), windows_ + "\\Startup");
    // The drive of the current directory, not of the Windows folder.
    EXPECT_EQ(kit::GetProgramFilesDir(), "Z:\\Program Files");
    EXPECT_EQ(kit::GetCommonFilesDir(), "Z:\\Program Files\\Common Files");
    ASSERT_TRUE(SetCurrentDirectoryW(rtl::Utf8ToWide(windows_).c_str()));
    // The fallback takes the first two characters of the current directory, its drive letter and
    // colon.
    EXPECT_EQ(kit::GetProgramFilesDir(), windows_.substr(0, 2) + "\\Program Files");
}

TEST_F(KitShellFolders, ValuesAreReadAndLoseOneTrailingBackslash)
{
    ShellFolder("Start Menu", "X:\\Menu\\");
    ShellFolder("Desktop", "X:\\Desk");
    // "X:\Boot\\" keeps one of its two backslashes, because only one is stripped.
    ShellFolder("Startup", "X:\\Boot\\\\");
    MachineFolder("ProgramFilesDir", "Y:\\Apps\\");
    MachineFolder("CommonFilesDir", "Y:\\Shared");
    EXPECT_EQ(kit::GetStartMenuDir(), "X:\\Menu");
    // With no Programs value, the Programs folder is the Start Menu value plus "\Programs".
    EXPECT_EQ(kit::GetProgramsDir(), "X:\\Menu\\Programs");  // from the Start Menu value
    EXPECT_EQ(kit::GetDesktopDir(), "X:\\Desk");
    EXPECT_EQ(kit::GetStartupDir(), "X:\\Boot\\");
    EXPECT_EQ(kit::GetProgramFilesDir(), "Y:\\Apps");
    EXPECT_EQ(kit::GetCommonFilesDir(), "Y:\\Shared");
    // Once Programs has a value of its own, that value wins over the one derived from Start Menu.
    ShellFolder("Programs", "X:\\Progs\\");
    EXPECT_EQ(kit::GetProgramsDir(), "X:\\Progs");
}

TEST_F(KitShellFolders, MetaPathUsesTheFolders)
{
    ShellFolder("Start Menu", "X:\\Menu");
    ShellFolder("Programs", "X:\\Menu\\Programs\\");
    ShellFolder("Desktop", "X:\\Desk");
    MachineFolder("ProgramFilesDir", "Y:\\Apps");
    MachineFolder("CommonFilesDir", "Y:\\Apps\\Common\\");
    const std::string system = kit::GetSystemDir();
    // The codes are %p Program Files, %b Programs, %D Desktop, %f Common Files, %m Start Menu, %s
    // system folder and %w Windows folder. The last case traces "%%p %x%": %% gives %, p and the
    // space stay, and both the unknown %x and the lone trailing % vanish, leaving "%p ".
    const struct {
        const char* text;
        std::string expected;
    } cases[] = {
        {"%p\\Lumora\\Lumora20.exe", "Y:\\Apps\\Lumora\\Lumora20.exe"},
        {"%b\\Lumora", "X:\\Menu\\Programs\\Lumora"},
        {"%D\\x.lnk", "X:\\Desk\\x.lnk"},
        {"%f|%m", "Y:\\Apps\\Common|X:\\Menu"},
        {"%s\\mpegdll.dll", system + "\\mpegdll.dll"},
        {"%w", windows_},
        {"%%p %x%", "%p "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::ExpandMetaPath(c.text, nullptr), c.expected) << c.text;
}

TEST(KitShellFoldersOfThePrefix, FoldersExistWithoutTrailingBackslash)
{
    // There is no fixture here, so the values come from the prefix's real registry.
    for (const std::string& folder :
         {kit::GetProgramFilesDir(), kit::GetCommonFilesDir(), kit::GetStartMenuDir(), kit::GetProgramsDir()}) {
        ASSERT_FALSE(folder.empty());
        EXPECT_NE(folder.back(), '\\') << folder;
        EXPECT_TRUE(fs::is_directory(rtl::Utf8Path(folder))) << folder;
    }
    // The appended backslash makes Programs a true subfolder of the Start Menu, not just a name
    // that begins the same way.
    EXPECT_TRUE(rtl::StartsText(kit::GetStartMenuDir() + "\\", kit::GetProgramsDir()));
}

}  // namespace
