// Putting a new copy of a file in the place of an old one, whether the old
// one is free or in use.
//
//   NewCopyName          the name a new copy is written under while the old
//                        file still stands at its place
//   PutNewCopyInPlace    the new copy is complete: it is written through to
//                        the disk, the old file moves aside and the new copy
//                        takes its name; an old file in use is replaced at
//                        the next start of Windows instead
//   WithdrawMovesOnto    before a file is written: what waits to replace it
//                        at the next start of Windows is withdrawn, or the
//                        run stops
//   DropSetAsideFile     the old copy set aside is no longer needed
//   RestoreSetAsideFile  the old copy set aside comes back under its name
//   (DeleteEvenReadOnly and the seams of the swap's file-system calls,
//   FileFlush and FileMove, are in kit/FileCalls.h)
//
// The old file is never touched until its new copy is whole on the disk, so
// a setup that stops at any point (a failure, a Cancel, the process killed,
// the power lost) leaves the file under its name either old or new, byte for
// byte; it is missing only between the two renames that swap the copies.
// The renames are written through: when one has returned it holds after a
// power loss.
//
// It reads the install driver through CurrentInstall: it sets the driver's
// Reboot flag when something waits for the next start, and records a batch
// with AddUnfinished. Windows only.
#pragma once

#include <string>
#include <string_view>

#include "kit/FileCalls.h"
#include "kit/RestartSchedule.h"

namespace kit {

struct TInUseOutcome {
    // The old file is in use: the new copy stays under TempName (a name in
    // the destination folder) and replaces the old one at the next start.
    bool Deferred = false;
    std::string TempName;
    // The old file was free: it now waits under this name in the destination
    // folder, and the new copy stands under the file's own name. Empty when
    // there was no old file any more.
    std::string SetAsideName;
    // Deferred: how the replacement waits for the next start (a failed run
    // takes it back).
    TRestartSchedule Schedule;
};

// DestFolder without or with a trailing backslash; DestName the file's name
// there. Empty when nothing stands at DestName: the new copy can be written
// under its own name. Otherwise the first of DestName followed by ".1", ".2",
// ... that names nothing in the folder and that Windows' list takes no file
// from at its next start: a name that carries the whole name
// of its file, so that the new copies of two files of one folder never wait
// under one name ("Ocean.scr.1", "Ocean.smf.1"), not even when one copy has
// gone while Windows still holds its move. On the Windows 95 family, whose
// WININIT.INI knows 8.3 names only, it is the old file's 8.3 name with the
// extension ".1", ".2", ... instead.
std::string NewCopyName(const std::string& DestFolder, const std::string& DestName);

// Before anything is written for DestName in DestFolder. An earlier run may
// have left a move for the next start of Windows (in Windows' list, or in a
// move batch) that puts a copy of the file beside it over it: a failed
// run's undo puts its old copy back, a run's new copy waits for the file in
// use. That would replace this run's file with an older one. Each such move
// is withdrawn by moving its source aside (the Session Manager passes over
// a move whose source is gone, a batch moves only a copy that exists;
// Windows' list is never written): under a free set-aside name of DestName
// that the running install's record keeps, so that it goes when the run
// succeeds and comes back, with its move, when the run is undone; without a
// record it goes at once. Raises IECustomInstallFile, asking for a restart
// first, when anything else waits for the file (its deletion, its move
// elsewhere, a move onto it of any other file) or a source cannot be moved
// aside.
void WithdrawMovesOnto(const std::string& DestFolder, const std::string& DestName, std::string_view ComponentName);

// The new copy is complete under TempName in DestFolder. It is flushed to the
// disk first (when that fails, IECustomInstallFile is raised and nothing is
// moved). A free old file is moved aside under the first free of DestName +
// ".old", ".old2", ... (free as for NewCopyName) and the new copy is renamed
// to DestName; when that second rename fails the old file goes back and
// IECustomInstallFile is raised (the new copy stays under TempName for the
// caller to remove).
//
// An old file that cannot be renamed is in use. On the Windows 95 family the
// replacement is a [Rename] line of WININIT.INI in 8.3 names. Elsewhere
// Windows is asked to move the new copy over the old one at its next start;
// when it refuses and a driver runs, a move batch in a folder only
// administrators can write does it from the RunOnce key and then deletes
// itself. The driver's Reboot flag is set. Raises IECustomInstallFile when no
// way to replace the file could be arranged. ComponentName names the install
// file in messages.
TInUseOutcome PutNewCopyInPlace(const std::string& DestFolder, const std::string& DestName,
                                const std::string& TempName, std::string_view ComponentName);

// Deletes the old file set aside in DestFolder. When it cannot be deleted (a
// running program still maps it) it is deleted at the next start of Windows:
// by Windows itself, or, when Windows refuses and a driver runs, by a batch
// from the RunOnce key. Only then is the driver's Reboot flag set: when no
// deletion at the next start could be arranged the old file stays where it
// is, nothing is asked of a restart, and the result is false.
bool DropSetAsideFile(const std::string& DestFolder, const std::string& SetAsideName);
// Puts the old file set aside back under DestName, over whatever stands
// there, written through. False when it could not be moved back (it then
// stays under its set-aside name; a new copy in use stays under DestName).
bool RestoreSetAsideFile(const std::string& DestFolder, const std::string& SetAsideName,
                         const std::string& DestName);

}  // namespace kit
