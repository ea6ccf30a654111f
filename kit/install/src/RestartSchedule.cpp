#include "kit/RestartSchedule.h"

#include <windows.h>

#include <optional>
#include <string_view>
#include <vector>

#include "MoveBatch.h"
#include "kit/InUseReplacement.h"
#include "kit/PendingMoves.h"
#include "kit/routines_API.h"
#include "rtl/Unicode.h"
#include "vcl/Registry.h"

namespace kit {

TRestartMove RestartMove = &SystemRestartMove;

namespace {

constexpr int kWindows95Family = 1;
constexpr const char* kSessionManager = "\\System\\CurrentControlSet\\Control\\Session Manager";
// The Session Manager works through both values, the first one first.
constexpr const wchar_t* kPendingMoveValues[] = {L"PendingFileRenameOperations", L"PendingFileRenameOperations2"};

}  // namespace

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

bool SystemRestartMove(const std::string& Existing, const std::string& New)
{
    // Without the replace flag the move at the next start would find the old
    // file still there and leave it.
    if (New.empty())
        return MoveFileExW(rtl::Utf8ToWide(Existing).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
    return MoveFileExW(rtl::Utf8ToWide(Existing).c_str(), rtl::Utf8ToWide(New).c_str(),
                       MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != 0;
}

std::vector<TPendingMove> PendingMovesAtNextStart()
try {
    std::vector<TPendingMove> moves;
    vcl::TRegistry registry(KEY_QUERY_VALUE);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    const bool opened = registry.OpenKeyReadOnly(kSessionManager);
    for (const wchar_t* value : kPendingMoveValues) {
        if (!opened)
            break;
        DWORD type = 0, size = 0;
        if (RegQueryValueExW(registry.CurrentKey(), value, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
            type != REG_MULTI_SZ)
            continue;
        std::u16string data(size / sizeof(char16_t), u'\0');
        if (RegQueryValueExW(registry.CurrentKey(), value, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                             &size) != ERROR_SUCCESS)
            continue;
        data.resize(size / sizeof(char16_t));
        for (TPendingMove& move : ParsePendingMoves(data))
            moves.push_back(std::move(move));
    }
    // A move batch does its work at the first logon after the restart, to
    // whatever file then has the name: it counts as a move of the list.
    for (const TBatchMove& move : RegisteredBatchMoves())
        moves.push_back(
            {ListedPath(move.Source), move.Target.empty() ? std::u16string() : u"!" + ListedPath(move.Target)});
    return moves;
} catch (...) {
    return {};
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
        // Windows' list is never written back: it is shared with every other
        // program that waits for the restart, and a value read and written
        // again would lose what they added meanwhile.
        if (Schedule.New.empty())
            return false;
        return DeleteEvenReadOnly(Schedule.Existing) ||
               GetFileAttributesW(rtl::Utf8ToWide(Schedule.Existing).c_str()) == INVALID_FILE_ATTRIBUTES;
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
