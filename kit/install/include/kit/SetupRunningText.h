// What a setup (or the uninstaller) says when another setup is under way on
// this machine: it changes nothing. One wording for the install driver, the
// uninstaller and the self-extracting loader, which reads this header alone
// (no library, no run-time).
#pragma once

namespace kit {

inline constexpr const char* SetupRunningText =
    "Another setup is running on this computer. Nothing has been changed. Please let it finish, then start this "
    "one again.";

}  // namespace kit
