// Making room for a file that is about to be written where a file in use
// stands.
//
//   ReplaceInUseFile   move the old file aside; when it is in use, choose a
//                      temporary name for the new copy and arrange for it
//                      to replace the old one at the next start of Windows
//   DropSetAsideFile   the new copy is complete: the old one goes
//   RestoreSetAsideFile   writing the new copy failed: the old one comes back
//   RestartMove        seam: how Windows is asked to move a file at its
//                      next start (tests make it fail)
//
// It reads the install driver through CurrentInstall: it sets the driver's
// Reboot flag and records a move batch with AddUnfinished. Windows only.
#pragma once

#include <string>
#include <string_view>

namespace kit {

struct TInUseOutcome {
    // The old file is in use: the new copy goes under TempName (a name in the
    // destination folder) and replaces the old one at the next start.
    bool Deferred = false;
    std::string TempName;
    // The old file was free: it waits under this name in the destination
    // folder until the new copy is complete, so that a failed write never
    // leaves the product without either. Empty when there was no old file.
    std::string SetAsideName;
};

// DestFolder without or with a trailing backslash; DestName the file's name
// there. ComponentName names the install file in messages.
//
// A file that can be renamed is not in use: it is moved aside (see
// TInUseOutcome::SetAsideName) and the new copy is written under its own name.
//
// On the Windows 95 family the replacement is a [Rename] line of WININIT.INI
// in 8.3 names. Elsewhere Windows is asked to move the new copy over the old
// one at its next start; when it refuses and a driver runs, a move batch in
// a folder only administrators can write does it from the RunOnce key and
// then deletes itself. Raises IECustomInstallFile when no way to replace the
// file could be arranged.
TInUseOutcome ReplaceInUseFile(const std::string& DestFolder, const std::string& DestName,
                               std::string_view ComponentName);

// Deletes the old file set aside in DestFolder. When it cannot be deleted
// (a running program still maps it), it is deleted at the next start of
// Windows and the driver's Reboot flag is set.
void DropSetAsideFile(const std::string& DestFolder, const std::string& SetAsideName);
// Puts the old file set aside back under DestName, over whatever a failed
// write left there. False when it could not be moved back (it then stays
// under its set-aside name).
bool RestoreSetAsideFile(const std::string& DestFolder, const std::string& SetAsideName,
                         const std::string& DestName);

// Asks Windows to move Existing over New (replacing it) at its next start,
// or to delete Existing when New is empty; false when Windows refuses.
// ReplaceInUseFile and DropSetAsideFile call it through RestartMove,
// which starts at SystemRestartMove and which tests point elsewhere.
using TRestartMove = bool (*)(const std::string& Existing, const std::string& New);
extern TRestartMove RestartMove;
bool SystemRestartMove(const std::string& Existing, const std::string& New);

}  // namespace kit
