// What a setup started without the administrator rights it needs says
// before it changes anything. One wording for the install driver and the
// self-extracting loader, which reads this header alone (no library, no
// run-time).
#pragma once

namespace kit {

inline constexpr const char* AdministratorRightsText =
    "This setup needs administrator rights to install, and it was started without them. Nothing has been "
    "installed. Please start the setup again as an administrator.";

}  // namespace kit
