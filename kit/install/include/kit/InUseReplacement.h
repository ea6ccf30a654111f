// Making room for a file that is about to be written where a file in use
// stands.
//
//   ReplaceInUseFile   delete the old file; when it is in use, choose a
//                      temporary name for the new copy and arrange for it
//                      to replace the old one at the next start of Windows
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
};

// DestFolder without or with a trailing backslash; DestName the file's name
// there. ComponentName names the install file in messages.
//
// On the Windows 95 family the replacement is a [Rename] line of WININIT.INI
// in 8.3 names. Elsewhere Windows is asked to move the new copy over the old
// one at its next start; when it refuses and a driver runs, a move batch in
// a folder only administrators can write does it from the RunOnce key and
// then deletes itself. Raises IECustomInstallFile when no way to replace the
// file could be arranged.
TInUseOutcome ReplaceInUseFile(const std::string& DestFolder, const std::string& DestName,
                               std::string_view ComponentName);

// Asks Windows to move Existing over New (replacing it) at its next start;
// false when Windows refuses. ReplaceInUseFile calls it through RestartMove,
// which starts at SystemRestartMove and which tests point elsewhere.
using TRestartMove = bool (*)(const std::string& Existing, const std::string& New);
extern TRestartMove RestartMove;
bool SystemRestartMove(const std::string& Existing, const std::string& New);

}  // namespace kit
