// Whose desktop a program runs on, and where that account's desktop settings
// lie. Wine has one account and no shell window: another account is a
// stand-in key under HKEY_USERS, and what an administrator of another
// account would read is shown on this process's own entries.
#include <rtl/Unicode.h>
#include <testsupport/StandInAccount.h>
#include <testsupport/Wait.h>
#include <vcl/DesktopAccount.h>
#include <vcl/DesktopShellLaunch.h>
#include <vcl/KernelHandle.h>
#include <vcl/StartProgram.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <objbase.h>
#include <sddl.h>

namespace {

using testsupport::TStandInAccount;

std::string OwnSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    const vcl::TKernelHandle owner(token);
    std::vector<unsigned char> facts(512);
    DWORD size = 0;
    if (!GetTokenInformation(token, TokenUser, facts.data(), static_cast<DWORD>(facts.size()), &size))
        return {};
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(facts.data())->User.Sid, &text))
        return {};
    const std::string sid = rtl::WideToUtf8(text);
    LocalFree(text);
    return sid;
}

TEST(DesktopAccount, AProcessIsKnownByItsTokenAndByTheSessionsList)
{
    const std::string own = OwnSid();
    ASSERT_EQ(own.rfind("S-1-5-", 0), 0u) << own;
    EXPECT_EQ(vcl::ProcessAccountSid(GetCurrentProcessId()), own);
    // The route of an administrator who may not open the shell's process.
    EXPECT_EQ(vcl::SessionListAccountSid(GetCurrentProcessId()), own);

    // Another process, held before its first instruction until it is ended.
    wchar_t system[MAX_PATH];
    ASSERT_NE(GetSystemDirectoryW(system, MAX_PATH), 0u);
    const std::wstring program = std::wstring(system) + L"\\cmd.exe";
    std::wstring commandLine = L"\"" + program + L"\" /d /c exit";
    vcl::TProgramStart start;
    start.Program = program.c_str();
    start.CommandLine = commandLine.data();
    start.CreationFlags = CREATE_SUSPENDED;
    const vcl::TKernelHandle child = vcl::StartProgram(start);
    ASSERT_TRUE(child);
    EXPECT_EQ(vcl::ProcessAccountSid(GetProcessId(child.Get())), own);
    EXPECT_EQ(vcl::SessionListAccountSid(GetProcessId(child.Get())), own);
    TerminateProcess(child.Get(), 0);
}

TEST(DesktopAccount, TheTestsDesktopIsTheirOwnAccounts)
{
    const vcl::TDesktopAccount desktop = vcl::LookUpDesktopAccount();
    EXPECT_TRUE(desktop.Own);
    EXPECT_EQ(desktop.Sid, "");
}

TEST(DesktopAccount, SettingsOfThisAccountAreTheCurrentUsers)
{
    const auto key = vcl::DesktopSettingsOf({});
    ASSERT_TRUE(key);
    EXPECT_EQ(key->Root, HKEY_CURRENT_USER);
    EXPECT_EQ(key->Path, "\\Control Panel\\Desktop");
}

TEST(DesktopAccount, SettingsOfAnotherAccountAreItsOwnHive)
{
    const TStandInAccount other;
    const auto key = vcl::DesktopSettingsOf({false, TStandInAccount::Sid});
    ASSERT_TRUE(key);
    EXPECT_EQ(key->Root, HKEY_USERS);
    EXPECT_EQ(key->Path, std::string("\\") + TStandInAccount::Sid + "\\Control Panel\\Desktop");
}

// Another account whose settings cannot be reached has none here: never
// this process's own, never a key made up under HKEY_USERS.
TEST(DesktopAccount, AnotherAccountsSettingsNotThereAreNone)
{
    const TStandInAccount notLoaded(false);
    const struct {
        const char* Sid;
        const char* Why;
    } cases[] = {
        {"", "its SID could not be read"},
        {TStandInAccount::Sid, "its settings are not loaded"},
        {"S-1-5-21-1\\..\\S-1-5-18", "not a plain SID"},
        {".DEFAULT", "not a SID"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(vcl::DesktopSettingsOf({false, c.Sid})) << c.Why;
    EXPECT_FALSE(TStandInAccount::Present());
}

// Wine's desktop shell takes the request as Explorer does: the program runs.
TEST(DesktopShellLaunch, TheDesktopsShellStartsTheProgram)
{
    // The thread joins COM, as a program's entry point does.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    struct TLeave {
        ~TLeave() { CoUninitialize(); }
    } leave;
    wchar_t folder[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
    const std::filesystem::path mark = std::filesystem::path(folder) / L"LumoraDesktopShellLaunch.txt";
    std::filesystem::remove(mark);
    wchar_t system[MAX_PATH];
    ASSERT_NE(GetSystemDirectoryW(system, MAX_PATH), 0u);

    ASSERT_TRUE(vcl::LaunchThroughDesktopShell(rtl::WideToUtf8(system) + "\\cmd.exe",
                                               "/d /c echo started>\"" + rtl::WideToUtf8(mark.wstring()) + "\""));

    const auto content = [&] {
        std::ifstream in(mark);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_TRUE(testsupport::WaitUntil([&] { return content().rfind("started", 0) == 0; })) << content();
    std::error_code ignored;
    testsupport::WaitUntil([&] {
        std::filesystem::remove(mark, ignored);
        return !std::filesystem::exists(mark);
    });
}

}  // namespace
