/*
 * Tests the kit's Windows routines: the platform code that GetWindowsPlatform derives from a
 * version query, the Windows and system folders, temporary file names and short paths. The
 * platform tests point kit::WindowsVersionQuery at local functions that return a scripted version
 * or report failure, and the fixture puts the production query back after each test. A second
 * group runs a helper program under Wine's per-program "Version" setting and reads the platform
 * code from that program's exit code.
 */
#include "kit/routines_API.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "kit/exceptions_Tarvel.h"
#include "rtl/StrUtils.h"
#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"

namespace {

namespace fs = std::filesystem;

// The version that ScriptedVersion hands back. Each case sets it before calling
// GetWindowsPlatform, so the query must go through the pointer on every call.
kit::TWindowsVersion gScripted;
bool ScriptedVersion(kit::TWindowsVersion& v)
{
    v = gScripted;
    return true;
}
// Reports failure, which GetWindowsPlatform turns into EAPIRoutines.
bool NoVersion(kit::TWindowsVersion&) { return false; }

class KitWindowsPlatformSeam : public ::testing::Test {
protected:
    // Runs even after a failed test, so later tests such as TheSystemIsAnNTPlatform see the real
    // version and not the scripted one.
    void TearDown() override { kit::WindowsVersionQuery = &kit::QuerySystemVersion; }
};

TEST_F(KitWindowsPlatformSeam, EachPlatformBranch)
{
    // The expected codes by case: PlatformId 0 gives 0 and 1 gives 1. Id 2 with major 3 gives 3,
    // id 2 with major 4 or 10 gives 2, and the unknown id 7 gives 4.
    const struct {
        kit::TWindowsVersion version;
        int code;
    } cases[] = {{{0, 3, 11}, 0}, {{1, 4, 0}, 1}, {{2, 3, 51}, 3}, {{2, 4, 0}, 2}, {{2, 10, 0}, 2}, {{7, 1, 0}, 4}};
    kit::WindowsVersionQuery = &ScriptedVersion;
    for (const auto& c : cases) {
        gScripted = c.version;
        EXPECT_EQ(kit::GetWindowsPlatform(), c.code) << c.version.PlatformId << " " << c.version.Major;
    }
}

TEST_F(KitWindowsPlatformSeam, UnknownVersionRaises)
{
    kit::WindowsVersionQuery = &NoVersion;
    try {
        kit::GetWindowsPlatform();
        // ADD_FAILURE is not fatal, and the message check below runs only when the exception
        // comes.
        ADD_FAILURE() << "no exception";
    } catch (const kit::EAPIRoutines& e) {
        EXPECT_EQ(e.Message(), "Could not get information about the current version of Windows");
    }
}

TEST(KitRoutinesAPI, TheSystemIsAnNTPlatform)
{
    kit::TWindowsVersion version;
    ASSERT_TRUE(kit::QuerySystemVersion(version));
    // 2 is VER_PLATFORM_WIN32_NT, which the running system (Wine included) reports.
    EXPECT_EQ(version.PlatformId, 2u);
    EXPECT_EQ(kit::GetWindowsPlatform(), 2);
}

TEST(KitRoutinesAPI, SystemAndWindowsFolders)
{
    const std::string windows = kit::GetWindowsDir();
    const std::string system = kit::GetSystemDir();
    EXPECT_TRUE(fs::is_directory(rtl::Utf8Path(windows))) << windows;
    EXPECT_TRUE(fs::is_directory(rtl::Utf8Path(system))) << system;
    EXPECT_NE(system.back(), '\\');
    // The backslash is appended so that a sibling folder whose name only begins like the Windows
    // folder does not count.
    EXPECT_TRUE(rtl::StartsText(windows + "\\", system)) << system;
}

TEST(KitRoutinesAPI, CreateTempFileNameKeepsTheFileOnlyWhenAsked)
{
    wchar_t folder[MAX_PATH + 1];
    // GetTempPathW ends its path with a backslash, so temp + "bat" is the expected prefix of each
    // name.
    GetTempPathW(MAX_PATH + 1, folder);
    const std::string temp = rtl::WideToUtf8(folder);
    for (bool keep : {false, true}) {
        const std::string name = kit::CreateTempFileName(keep);
        EXPECT_TRUE(rtl::StartsText(temp + "bat", name)) << name;
        EXPECT_TRUE(rtl::EndsText(".tmp", name)) << name;
        // The file exists exactly when keep was true. A kept file is removed so that the next loop
        // pass starts clean.
        EXPECT_EQ(fs::exists(rtl::Utf8Path(name)), keep) << name;
        if (keep)
            fs::remove(rtl::Utf8Path(name));
    }
    // One call keeps its file on disk, and the other call must still return a different name.
    EXPECT_NE(kit::CreateTempFileName(true), kit::CreateTempFileName(false));
}

TEST(KitRoutinesAPI, ShortPathOfAnExistingFolderAndOfAMissingFile)
{
    // The spaces and the accented letters give the folder a short name that differs from its long
    // one.
    const fs::path folder = fs::temp_directory_path() / L"Long Folder Name \u00e9t\u00e9";
    fs::create_directories(folder);
    const std::string longPath = rtl::PathToUtf8(folder);
    const std::string shortPath = kit::GetShortPath(longPath);
    EXPECT_EQ(shortPath.find(' '), std::string::npos) << shortPath;
    EXPECT_TRUE(fs::equivalent(rtl::Utf8Path(shortPath), folder)) << shortPath;
    fs::remove(folder);

    const std::string missing = "C:\\no such folder\\no such file.txt";
    // A path that does not exist comes back unchanged.
    EXPECT_EQ(kit::GetShortPath(missing), missing);
}

}  // namespace

namespace {

// The production query, run in a helper program that Wine shows an older
// Windows through its per-program "Version" setting.
int ProbeWith(const wchar_t* version)
{
    // Wine reads per-program settings below this key, keyed by the program's file name, so only
    // the probe process sees the changed version.
    const std::wstring key = L"Software\\Wine\\AppDefaults\\kit_platform_probe.exe";
    HKEY h;
    RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr);
    RegSetValueExW(h, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                   static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t)));
    RegCloseKey(h);

    wchar_t self[MAX_PATH + 1];
    GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
    std::wstring command = L"\"" + (fs::path(self).parent_path() / L"kit_platform_probe.exe").wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // This value stays when the probe cannot be started, so a failed start fails the comparison
    // instead of matching a code.
    DWORD code = 999;
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        // The wait lasts at most 60 seconds. If the probe is still running, GetExitCodeProcess
        // gives STILL_ACTIVE (259).
        WaitForSingleObject(pi.hProcess, 60000);
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    // The key is removed so that later runs of the probe see Wine's default version again.
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    return static_cast<int>(code);
}

TEST(KitRoutinesAPI, PlatformCodesOfOlderWindowsVersions)
{
    // These are the same codes that EachPlatformBranch scripts, here produced by the real query:
    // nt351 gives 3, nt40 and win10 give 2, and win95 gives 1.
    const struct {
        const wchar_t* version;
        int code;
    } cases[] = {{L"nt351", 3}, {L"nt40", 2}, {L"win95", 1}, {L"win10", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(ProbeWith(c.version), c.code) << rtl::WideToUtf8(c.version);
}

}  // namespace
