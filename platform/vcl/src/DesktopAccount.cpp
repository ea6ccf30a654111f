#include "vcl/DesktopAccount.h"

#include "vcl/DllSearch.h"
#include "vcl/KernelHandle.h"
#include "vcl/LocalMemory.h"
#include "vcl/Registry.h"

#include <sddl.h>
#include <wtsapi32.h>

#include <memory>
#include <type_traits>

namespace vcl {

namespace {

// A SID as text ("S-1-5-..."); empty when there is none.
std::string SidText(PSID Sid)
{
    char* text = nullptr;
    if (!Sid || !IsValidSid(Sid) || !ConvertSidToStringSidA(Sid, &text))
        return {};
    const TLocalMemory owner(text);
    return text;
}

// The user of the process's token as text; empty when it cannot be read.
std::string ProcessTokenSid(HANDLE Process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(Process, TOKEN_QUERY, &token))
        return {};
    const TKernelHandle owner(token);
    union {
        TOKEN_USER User;
        unsigned char Bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    } facts;
    DWORD size = 0;
    return GetTokenInformation(token, TokenUser, &facts, sizeof facts, &size) ? SidText(facts.User.User.Sid)
                                                                              : std::string();
}

struct TFreeLibrary {
    void operator()(HMODULE Library) const noexcept { FreeLibrary(Library); }
};

}  // namespace

std::string SessionListAccountSid(DWORD ProcessId)
{
    // The session's list comes from a library that is not a known DLL: it is
    // taken from the system folder by its full path, and only when needed.
    const std::unique_ptr<std::remove_pointer_t<HMODULE>, TFreeLibrary> library(LoadSystemLibrary(L"wtsapi32.dll"));
    if (!library)
        return {};
    const auto enumerate = reinterpret_cast<decltype(&WTSEnumerateProcessesW)>(
        reinterpret_cast<void*>(GetProcAddress(library.get(), "WTSEnumerateProcessesW")));
    const auto release = reinterpret_cast<decltype(&WTSFreeMemory)>(
        reinterpret_cast<void*>(GetProcAddress(library.get(), "WTSFreeMemory")));
    WTS_PROCESS_INFOW* list = nullptr;
    DWORD count = 0;
    if (!enumerate || !release || !enumerate(WTS_CURRENT_SERVER_HANDLE, 0, 1, &list, &count))
        return {};
    const std::unique_ptr<WTS_PROCESS_INFOW, decltype(release)> owner(list, release);
    for (DWORD i = 0; i < count; ++i)
        if (list[i].ProcessId == ProcessId)
            return SidText(list[i].pUserSid);
    return {};
}

std::string ProcessAccountSid(DWORD ProcessId)
{
    const TKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, ProcessId));
    std::string sid = process ? ProcessTokenSid(process.Get()) : std::string();
    return sid.empty() ? SessionListAccountSid(ProcessId) : sid;
}

TDesktopAccount LookUpDesktopAccount() noexcept
{
    try {
        const HWND shell = GetShellWindow();
        DWORD shellProcess = 0;
        if (!shell || !GetWindowThreadProcessId(shell, &shellProcess) || shellProcess == GetCurrentProcessId())
            return {};
        const std::string own = ProcessTokenSid(GetCurrentProcess());
        std::string desktop = ProcessAccountSid(shellProcess);
        if (own.empty() || desktop == own)
            return {};
        return {false, std::move(desktop)};
    } catch (...) {
        // No memory for a text: as when there is no shell to ask.
        return {};
    }
}

std::optional<TDesktopSettingsKey> DesktopSettingsOf(const TDesktopAccount& Account)
{
    static constexpr const char* kDesktopKey = "\\Control Panel\\Desktop";
    if (Account.Own)
        return TDesktopSettingsKey{HKEY_CURRENT_USER, kDesktopKey};
    // Only "S-", digits and dashes: the text names a registry key.
    const std::string hive = "\\" + Account.Sid;
    if (hive.size() < 4 || hive.compare(1, 2, "S-") != 0 || hive.find_first_not_of("0123456789-", 3) != hive.npos)
        return std::nullopt;
    TRegistry users(KEY_READ);
    users.SetRootKey(HKEY_USERS);
    if (!users.KeyExists(hive))
        return std::nullopt;
    return TDesktopSettingsKey{HKEY_USERS, hive + kDesktopKey};
}

}  // namespace vcl
