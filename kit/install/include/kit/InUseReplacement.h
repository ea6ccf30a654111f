// Making room for a file that is about to be written where a file in use
// stands.
//
//   ReplaceInUseFile   delete the old file; when it is in use, choose a
//                      temporary name for the new copy and arrange for it
//                      to replace the old one at the next start of Windows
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
TInUseOutcome ReplaceInUseFile(const std::string& DestFolder, const std::string& DestName,
                               std::string_view ComponentName);

}  // namespace kit
