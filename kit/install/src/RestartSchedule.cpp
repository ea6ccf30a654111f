#include "kit/RestartSchedule.h"

#include <windows.h>

#include <optional>
#include <string_view>
#include <vector>

#include "MoveBatch.h"
#include "kit/PendingMoves.h"
#include "kit/routines_API.h"
#include "rtl/Unicode.h"
#include "vcl/Registry.h"

namespace kit {

TRestartMove RestartMove = &SystemRestartMove;
TRestartMove WithdrawRestartMove = &SystemWithdrawRestartMove;

namespace {

constexpr int kWindows95Family = 1;
constexpr const char* kSessionManager = "\\System\\CurrentControlSet\\Control\\Session Manager";
constexpr const wchar_t* kPendingMoves = L"PendingFileRenameOperations";

// The full path as Windows' list holds it, in UTF-16 code units.
std::u16string ListedPath(const std::string& Path)
{
    const std::wstring wide = rtl::Utf8ToWide(Path);
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    const DWORD length = size ? GetFullPathNameW(wide.c_str(), size, full.data(), nullptr) : 0;
    full.resize(length > 0 && length < size ? length : 0);
    if (full.empty())
        full = wide;
    return PendingMovePath(std::u16string(full.begin(), full.end()));
}

}  // namespace

bool SystemRestartMove(const std::string& Existing, const std::string& New)
{
    // Without the replace flag the move at the next start would find the old
    // file still there and leave it.
    if (New.empty())
        return MoveFileExW(rtl::Utf8ToWide(Existing).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
    return MoveFileExW(rtl::Utf8ToWide(Existing).c_str(), rtl::Utf8ToWide(New).c_str(),
                       MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != 0;
}

bool SystemWithdrawRestartMove(const std::string& Existing, const std::string& New)
{
    // Windows offers no call that takes a delayed move back: the entry is
    // taken out of the Session Manager's list, every other entry left as it
    // stands.
    vcl::TRegistry registry(KEY_QUERY_VALUE | KEY_SET_VALUE);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKey(kSessionManager, false))
        return false;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(registry.CurrentKey(), kPendingMoves, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_MULTI_SZ)
        return false;
    std::u16string data(size / sizeof(char16_t), u'\0');
    if (RegQueryValueExW(registry.CurrentKey(), kPendingMoves, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size) != ERROR_SUCCESS)
        return false;
    data.resize(size / sizeof(char16_t));
    std::vector<TPendingMove> moves = ParsePendingMoves(data);
    if (!RemovePendingMove(moves, ListedPath(Existing), New.empty() ? std::u16string() : ListedPath(New)))
        return false;
    if (moves.empty())
        return RegDeleteValueW(registry.CurrentKey(), kPendingMoves) == ERROR_SUCCESS;
    const std::u16string written = PendingMovesData(moves);
    return RegSetValueExW(registry.CurrentKey(), kPendingMoves, 0, REG_MULTI_SZ,
                          reinterpret_cast<const BYTE*>(written.data()),
                          static_cast<DWORD>(written.size() * sizeof(char16_t))) == ERROR_SUCCESS;
}

TRestartSchedule ScheduleAtNextStart(const std::string& Existing, const std::string& New)
{
    // The Windows 95 family replaces files from WININIT.INI, in 8.3 names;
    // a deletion ("NUL=") there would replace any other one of the section,
    // so deletions go the batch's way.
    if (!New.empty() && GetWindowsPlatform() == kWindows95Family) {
        const std::string shortNew = GetShortPath(New);
        if (WritePrivateProfileStringW(L"Rename", rtl::Utf8ToWide(shortNew).c_str(),
                                       rtl::Utf8ToWide(GetShortPath(Existing)).c_str(), L"WININIT.INI"))
            return {TRestartSchedule::WininitLine, shortNew, {}};
        return {};
    }
    if (RestartMove && RestartMove(Existing, New))
        return {TRestartSchedule::SystemMove, Existing, New};
    const std::optional<std::string> batch = New.empty() ? WriteDeleteBatch(Existing) : WriteMoveBatch(New, Existing);
    if (!batch)
        return {};
    if (!RegisterMoveBatch(*batch)) {
        DeleteFileW(rtl::Utf8ToWide(*batch).c_str());
        return {};
    }
    return {TRestartSchedule::MoveBatch, *batch, {}};
}

bool WithdrawSchedule(const TRestartSchedule& Schedule) noexcept
try {
    switch (Schedule.Way) {
    case TRestartSchedule::None:
        return false;
    case TRestartSchedule::SystemMove:
        return WithdrawRestartMove && WithdrawRestartMove(Schedule.Existing, Schedule.New);
    case TRestartSchedule::WininitLine:
        return WritePrivateProfileStringW(L"Rename", rtl::Utf8ToWide(Schedule.Existing).c_str(), nullptr,
                                          L"WININIT.INI") != 0;
    case TRestartSchedule::MoveBatch:
        return WithdrawMoveBatch(Schedule.Existing);
    }
    return false;
} catch (...) {
    return false;
}

}  // namespace kit
