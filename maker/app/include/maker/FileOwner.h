// FileOwner.h - the running user, and whether a file or folder is that user's own.
//   MadeByThisUser   its owner is this program's user
//   UserSidText      this program's user, as the text of its security identifier
//
// Every user of the computer may make folders in the maker's root folder,
// beside the projects' folders. A file or folder whose owner is this user
// was made by this user (an owner cannot be handed to another user), so
// only this user and the administrators could write it; one of another
// owner could have been changed by that user at any time.
#pragma once

#include <string>

namespace maker {

// True when the file or folder at `path` has as its owner this process's
// user, or the owner Windows gives the objects this process makes (the
// Administrators when it runs elevated), or no owner at all (a drive without
// security). False when it cannot be opened or its owner cannot be read.
bool MadeByThisUser(const std::string& path);

// The security identifier of this process's user as text ("S-1-5-21-...").
// Throws rtl::Exception with the system's reason when it cannot be read.
std::string UserSidText();

}  // namespace maker
