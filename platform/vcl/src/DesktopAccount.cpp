#include "vcl/DesktopAccount.h"

#include "rtl/Unicode.h"
#include "vcl/KernelHandle.h"
#include "vcl/LocalMemory.h"
#include "vcl/Registry.h"

#include <sddl.h>
#include <wtsapi32.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vcl {

namespace {

std::string SidText(PSID Sid)
{
    wchar_t* text = nullptr;
    if (!Sid || !IsValidSid(Sid) || !ConvertSidToStringSidW(Sid, &text))
        return {};
    const TLocalMemory owner(text);
    return rtl::WideToUtf8(text);
}

// The user of the token as text; empty when it cannot be read.
std::string TokenUserSid(HANDLE Token)
{
    DWORD size = 0;
    GetTokenInformation(Token, TokenUser, nullptr, 0, &size);
    if (size == 0)
        return {};
    std::vector<unsigned char> facts(size);
    if (!GetTokenInformation(Token, TokenUser, facts.data(), size, &size))
        return {};
    return SidText(reinterpret_cast<const TOKEN_USER*>(facts.data())->User.Sid);
}

std::string ProcessTokenSid(HANDLE Process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(Process, TOKEN_QUERY, &token))
        return {};
    const TKernelHandle owner(token);
    return TokenUserSid(token);
}

struct TWtsFree {
    void operator()(void* Memory) const noexcept { WTSFreeMemory(Memory); }
};

// Only "S-", digits and dashes: the text names a registry key.
bool PlainSid(const std::string& Sid)
{
    return Sid.size() > 2 && Sid.compare(0, 2, "S-") == 0 &&
           std::all_of(Sid.begin() + 2, Sid.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

}  // namespace

std::string SessionListAccountSid(DWORD ProcessId) noexcept
{
    try {
        WTS_PROCESS_INFOW* list = nullptr;
        DWORD count = 0;
        if (!WTSEnumerateProcessesW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &list, &count))
            return {};
        const std::unique_ptr<void, TWtsFree> owner(list);
        for (DWORD i = 0; i < count; ++i)
            if (list[i].ProcessId == ProcessId)
                return SidText(list[i].pUserSid);
    } catch (...) {
        // No memory for the text: unknown.
    }
    return {};
}

std::string ProcessAccountSid(DWORD ProcessId) noexcept
{
    try {
        const TKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, ProcessId));
        if (process)
            if (std::string sid = ProcessTokenSid(process.Get()); !sid.empty())
                return sid;
    } catch (...) {
        // Out of memory: the session's list may still tell.
    }
    return SessionListAccountSid(ProcessId);
}

TDesktopAccount LookUpDesktopAccount() noexcept
{
    try {
        const HWND shell = GetShellWindow();
        DWORD shellProcess = 0;
        if (!shell || !GetWindowThreadProcessId(shell, &shellProcess) || shellProcess == 0)
            return {};
        const std::string own = ProcessTokenSid(GetCurrentProcess());
        if (own.empty())
            return {};
        std::string desktop = shellProcess == GetCurrentProcessId() ? own : ProcessAccountSid(shellProcess);
        if (desktop == own)
            return {};
        return {false, std::move(desktop)};
    } catch (...) {
        return {};
    }
}

std::optional<TDesktopSettingsKey> DesktopSettingsOf(const TDesktopAccount& Account)
{
    static constexpr const char* kDesktopKey = "\\Control Panel\\Desktop";
    if (Account.Own)
        return TDesktopSettingsKey{HKEY_CURRENT_USER, kDesktopKey};
    if (!PlainSid(Account.Sid))
        return std::nullopt;
    TRegistry users(KEY_READ);
    users.SetRootKey(HKEY_USERS);
    if (!users.KeyExists("\\" + Account.Sid))
        return std::nullopt;
    return TDesktopSettingsKey{HKEY_USERS, "\\" + Account.Sid + kDesktopKey};
}

}  // namespace vcl
