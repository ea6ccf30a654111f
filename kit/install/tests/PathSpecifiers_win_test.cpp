// The folder specifiers on the machine: each names the prefix's real folder,
// read here straight from the system, without a trailing backslash.
#include "kit/cmp_TPathSpecifier.h"

#include <gtest/gtest.h>
#include <windows.h>
// <windows.h> first: it needs its types.
#include <shlobj.h>

#include <filesystem>
#include <optional>

#include "InstallTestObjects.h"
#include "RegistryScratch.h"
#include "kit/routines_ExpandPaths.h"
#include "kit/routines_Registry.h"
#include "rtl/StrUtils.h"
#include "rtl/DataModule.h"
#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"

namespace {

using namespace kittest;
using kit::ClassOf;
namespace fs = std::filesystem;

// The Explorer "Shell Folders" key under a user's hive; the tests read its values directly and
// compare them with what the specifiers return.
const wchar_t kShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const wchar_t kCurrentVersion[] = L"Software\\Microsoft\\Windows\\CurrentVersion";

// Reads a REG_SZ or REG_EXPAND_SZ value as stored, with RRF_NOEXPAND so no environment variables
// are expanded. `size` is in bytes, so 2048 for 1024 wide characters. It returns nullopt when the
// value is missing, has another type or does not fit.
std::optional<std::string> RawString(HKEY root, const wchar_t* key, const wchar_t* name)
{
    wchar_t data[1024];
    DWORD size = sizeof data;
    if (RegGetValueW(root, key, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, data, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return rtl::WideToUtf8(data);
}

// Drops only one trailing backslash: "C:\\Apps\\" becomes "C:\\Apps", "C:\\" becomes "C:", and an
// empty string stays empty.
std::string Stripped(std::string s)
{
    if (!s.empty() && s.back() == '\\')
        s.pop_back();
    return s;
}

// `query` returns the count of characters written without the terminator, so the view holds the
// path alone. A result of 0 yields an empty string.
std::string SystemFolder(UINT (*query)(LPWSTR, UINT))
{
    wchar_t buffer[MAX_PATH + 1];
    const UINT n = query(buffer, MAX_PATH + 1);
    return Stripped(rtl::WideToUtf8(std::wstring_view(buffer, n)));
}

// These wrappers give the API calls the default calling convention of SystemFolder's plain
// function pointer type.
UINT WindowsFolder(LPWSTR b, UINT n) { return GetWindowsDirectoryW(b, n); }
UINT SystemDirectory(LPWSTR b, UINT n) { return GetSystemDirectoryW(b, n); }

// Looks up the standard set's instance of the given specifier class and asks it for the folder for
// `component`. The set must already exist, which the test file's construction arranges.
std::string Path(kit::TPathSpecifierClass specifier, const rtl::TComponent* component)
{
    return kit::StandardPathSpecifiers->FindByClass(specifier)->GetPath(component);
}

TEST(KitPathSpecifiersOnWindows, FoldersOfThePrefix)
{
    rtl::TDataModule module;
    TTestFile file(&module, "File1");  // the first container creates the standard set
    const std::string windows = SystemFolder(&WindowsFolder);
    // `.value()` throws if ProgramFilesDir is missing, so the test demands it. The Database Engine
    // case below also builds on it.
    const std::string programFiles =
        Stripped(RawString(HKEY_LOCAL_MACHINE, kCurrentVersion, L"ProgramFilesDir").value());
    const std::string startMenu = Stripped(RawString(HKEY_CURRENT_USER, kShellFolders, L"Start Menu").value());
    // With no DLLPath under root 4, the BDE specifier must fall back to Program Files plus
    // "\\Database Engine".
    ASSERT_EQ(kit::RegReadString(4, kit::TpsBDEDLL::DatabaseEngineKey, "DLLPath", "<none>"), "<none>");

    const struct {
        kit::TPathSpecifierClass specifier;
        std::string expected;
        // Only folders marked true must exist on disk. Desktop and Startup fall back to paths
        // under the Windows folder when the value is missing, and those paths may not exist.
        bool exists;
    } cases[] = {
        {ClassOf<kit::TpsSystem>(), SystemFolder(&SystemDirectory), true},
        {ClassOf<kit::TpsWindow>(), windows, true},
        {ClassOf<kit::TpsProgramFiles>(), programFiles, true},
        {ClassOf<kit::TpsCommonFiles>(),
         Stripped(RawString(HKEY_LOCAL_MACHINE, kCurrentVersion, L"CommonFilesDir").value()), true},
        {ClassOf<kit::TpsStartMenu>(), startMenu, true},
        {ClassOf<kit::TpsProgramMenu>(), Stripped(RawString(HKEY_CURRENT_USER, kShellFolders, L"Programs").value()),
         true},
        {ClassOf<kit::TpsDesktopMenu>(),
         Stripped(RawString(HKEY_CURRENT_USER, kShellFolders, L"Desktop").value_or(windows + "\\Desktop")), false},
        {ClassOf<kit::TpsStartupMenu>(),
         Stripped(RawString(HKEY_CURRENT_USER, kShellFolders, L"Startup").value_or(windows + "\\Startup")), false},
        {ClassOf<kit::TpsBDEDLL>(), programFiles + "\\Database Engine", false},
    };
    for (const auto& c : cases) {
        const std::string path = Path(c.specifier, &file);
        EXPECT_EQ(path, c.expected) << c.specifier->ClassName;
        ASSERT_FALSE(path.empty()) << c.specifier->ClassName;
        EXPECT_NE(path.back(), '\\') << c.specifier->ClassName;
        if (c.exists) {
            EXPECT_TRUE(fs::is_directory(rtl::Utf8Path(path))) << path;
        }
    }
    // Compares drive prefixes: "C:\\Program Files" and "C:\\windows" both give "C:\\".
    EXPECT_EQ(programFiles.substr(0, 3), windows.substr(0, 3));  // a real folder of the prefix's drive
}

// Values the specifiers read, as a machine may hold them.
TEST(KitPathSpecifiersOnWindows, StoredValues)
{
    // Replaces both hives with empty keys, so each case sees only what this test writes. Writes
    // accumulate in order: the third case gets "D:\\Apps\\Database Engine" from the
    // ProgramFilesDir written by the second case.
    TRegistryScratch scratch;
    rtl::TDataModule module;
    TTestFile file(&module, "File1");
    const struct {
        int root;
        const char* key;
        const char* name;
        // A null value writes nothing, so the lookup keeps whatever an earlier case wrote, or
        // falls back.
        const char* value;  // nullptr: missing
        kit::TPathSpecifierClass specifier;
        const char* expected;
    } cases[] = {
        {2, "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Desktop",
         "C:\\Windows\\Desktop\\", ClassOf<kit::TpsDesktopMenu>(), "C:\\Windows\\Desktop"},
        {4, "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", "D:\\Apps\\",
         ClassOf<kit::TpsProgramFiles>(), "D:\\Apps"},
        {4, kit::TpsBDEDLL::DatabaseEngineKey, "DLLPath", nullptr, ClassOf<kit::TpsBDEDLL>(),
         "D:\\Apps\\Database Engine"},
        {4, kit::TpsBDEDLL::DatabaseEngineKey, "DLLPath", "C:\\E1;C:\\E2", ClassOf<kit::TpsBDEDLL>(), "C:\\E1"},
        {4, kit::TpsBDEDLL::DatabaseEngineKey, "DLLPath", "C:\\E1\\", ClassOf<kit::TpsBDEDLL>(), "C:\\E1\\"},
    };
    for (const auto& c : cases) {
        if (c.value)
            kit::RegWriteString(c.root, c.key, c.name, c.value);
        // The fourth case keeps only the part before ';'. The fifth shows that DLLPath keeps its
        // trailing backslash, unlike ProgramFilesDir.
        EXPECT_EQ(Path(c.specifier, &file), c.expected) << c.specifier->ClassName << " " << (c.value ? c.value : "-");
    }
}

std::string ShellFolder(int Csidl)
{
    wchar_t path[MAX_PATH] = {};
    // The buffer is zeroed, and on any result but S_OK an empty string comes back; callers assert
    // that it is not empty.
    return SHGetFolderPathW(nullptr, Csidl, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK ? rtl::WideToUtf8(path) : "";
}

// A driver that installs for all users: the four shell-folder specifiers
// name the folders every user of the machine shares (under Wine those below
// C:\ProgramData and C:\users\Public); otherwise the running user's.
TEST(KitPathSpecifiersOnWindows, ShellFoldersOfAllUsersWhenTheDriverInstallsForThem)
{
    rtl::TDataModule module;
    auto* driver = new TStandInDriver(&module, "Install");
    TTestFile file(&module, "File1");
    const struct {
        kit::TPathSpecifierClass specifier;
        std::string user;
        int common;
    } cases[] = {
        {ClassOf<kit::TpsStartMenu>(), kit::GetStartMenuDir(), CSIDL_COMMON_STARTMENU},
        {ClassOf<kit::TpsProgramMenu>(), kit::GetProgramsDir(), CSIDL_COMMON_PROGRAMS},
        {ClassOf<kit::TpsDesktopMenu>(), kit::GetDesktopDir(), CSIDL_COMMON_DESKTOPDIRECTORY},
        {ClassOf<kit::TpsStartupMenu>(), kit::GetStartupDir(), CSIDL_COMMON_STARTUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.specifier->ClassName);
        const std::string common = Stripped(ShellFolder(c.common));
        ASSERT_FALSE(common.empty());
        // The common and per-user folders must differ, ignoring case, or toggling the flag below
        // would prove nothing.
        EXPECT_FALSE(rtl::SameText(common, c.user));
        // The same specifier instance answers both ways, so it reads the driver's flag on each
        // call.
        driver->allUsersShellFolders = false;
        EXPECT_EQ(Path(c.specifier, &file), c.user);
        driver->allUsersShellFolders = true;
        EXPECT_EQ(Path(c.specifier, &file), common);
    }
    // The common-folder getters must also return paths without a trailing backslash.
    EXPECT_EQ(kit::GetCommonProgramsDir(), Stripped(ShellFolder(CSIDL_COMMON_PROGRAMS)));
    EXPECT_EQ(kit::GetCommonDesktopDir(), Stripped(ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY)));
}

}  // namespace
