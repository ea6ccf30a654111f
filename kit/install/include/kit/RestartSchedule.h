// Moves and deletions that wait for the next start of Windows, and taking
// them back.
//
//   TRestartSchedule      how one move or deletion waits, as much as is
//                         needed to take it back
//   RestartMove           seam: Windows' own delayed move or deletion
//   PendingMovesAtNextStart  Windows' list of them, as it stands now (read
//                         only: kit/install/include/kit/PendingMoves.h)
//   ListedPath            a path in the form that list holds it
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
#include <vector>

#include "kit/PendingMoves.h"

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
// by then); false when Windows refuses. Tests point it elsewhere.
using TRestartMove = bool (*)(const std::string& Existing, const std::string& New);
extern TRestartMove RestartMove;
bool SystemRestartMove(const std::string& Existing, const std::string& New);

// The moves and deletions that wait for the next start of Windows, as they
// stand now: the Session Manager's, from both values it works through, and
// then those of the move batches that RunOnce values run, in the list's
// form. Empty when there are none or they cannot be read. Only read: a
// setup never writes Windows' list.
std::vector<TPendingMove> PendingMovesAtNextStart();
// Path made full, in the form Windows' list holds it.
std::u16string ListedPath(const std::string& Path);

// Existing moved over New, or deleted when New is empty, at the next start
// of Windows; a deletion by the batch erases files only. The schedule is
// empty when no way could be arranged. Nothing is recorded with a driver:
// this is for work that no resume after the restart follows up.
TRestartSchedule ScheduleAtNextStart(const std::string& Existing, const std::string& New);

// Takes back a schedule. A move of Windows' list is withdrawn by deleting
// the file it would move (its source, a copy the setup wrote into a folder
// only administrators can write): the Session Manager passes over a move
// whose source is gone, and Windows' list itself, which other programs
// write too, is left as it stands. A deletion of Windows' list cannot be
// withdrawn that way: false. The WININIT.INI line, or the batch with its
// RunOnce value, goes. False when it could not be found or taken out.
bool WithdrawSchedule(const TRestartSchedule& Schedule) noexcept;

}  // namespace kit
