// Moves and deletions that wait for the next start of Windows, and taking
// them back.
//
//   TRestartSchedule      how one move or deletion waits, as much as is
//                         needed to take it back
//   RestartMove           seam: Windows' own delayed move or deletion
//   WithdrawRestartMove   seam: takes such a move or deletion back out of
//                         Windows' list
//   ScheduleAtNextStart   a move or deletion arranged by the first way
//                         that works
//   WithdrawSchedule      takes back what was arranged
//
// The ways, in the order they are tried: a [Rename] line of WININIT.INI on
// the Windows 95 family (moves only), Windows' own list of delayed moves,
// and a move batch run from the RunOnce key (kit/install/src/MoveBatch.h).
// Windows only.
#pragma once

#include <string>

namespace kit {

struct TRestartSchedule {
    enum TWay { None, SystemMove, WininitLine, MoveBatch };
    TWay Way = None;
    // SystemMove: the file Windows moves and where (empty: it deletes the
    // file); WininitLine: the line's key, the 8.3 path that is replaced;
    // MoveBatch: the batch's path.
    std::string Existing;
    std::string New;

    explicit operator bool() const noexcept { return Way != None; }
};

// Asks Windows to move Existing over New (replacing it) at its next start,
// or to delete Existing when New is empty (a folder only when it is empty
// by then); false when Windows refuses. Tests point both seams elsewhere,
// as a pair.
using TRestartMove = bool (*)(const std::string& Existing, const std::string& New);
extern TRestartMove RestartMove;
bool SystemRestartMove(const std::string& Existing, const std::string& New);
// Takes the move (or deletion) of Existing to New back out of Windows' list,
// leaving every other entry as it was; false when the list does not hold it.
extern TRestartMove WithdrawRestartMove;
bool SystemWithdrawRestartMove(const std::string& Existing, const std::string& New);

// Existing moved over New, or deleted when New is empty, at the next start
// of Windows; a deletion by the batch erases files only. The schedule is
// empty when no way could be arranged. Nothing is recorded with a driver:
// this is for work that no resume after the restart follows up.
TRestartSchedule ScheduleAtNextStart(const std::string& Existing, const std::string& New);

// Takes back a schedule: the entry of Windows' list, the WININIT.INI line,
// or the batch with its RunOnce value. False when it could not be found or
// taken out.
bool WithdrawSchedule(const TRestartSchedule& Schedule) noexcept;

}  // namespace kit
