// What a setup (or the uninstaller) says when it cannot have the machine's
// setup lock: another setup is under way, or a program that is no setup
// holds the lock. Either way it changes nothing. One wording for the install
// driver, the uninstaller and the self-extracting loader, which reads this
// header alone (no library, no run-time).
#pragma once

namespace kit {

inline constexpr const char* SetupRunningText =
    "Another setup is running on this computer. Nothing has been changed. Please let it finish, then start this "
    "one again.";

inline constexpr const char* SetupLockBlockedText =
    "The setup lock of this computer is held by another program. Nothing has been changed.";

}  // namespace kit
