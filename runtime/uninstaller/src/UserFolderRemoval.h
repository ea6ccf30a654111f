// Removing the empty folders that a product's programs made for each of its
// users in a folder they share (the maker's build folder holds one for each
// user who built a show), so that the shared folder can go with the product.
//
// The uninstaller runs as an administrator, and these folders belong to
// their users, who may replace one with a link to any other folder until
// it is gone. A folder listed as a link is never handed on; the one that is
// removed is opened first, shown on that handle to be a folder of its own,
// and deleted through the same handle, which the system does only while it
// is empty. A folder that holds anything, or that a program holds open
// (a Create in progress), stays.
#pragma once

#include <string>

namespace uninstaller {

// Removes the empty folders in `folder` whose names uninstaller::
// IsUserFolderName accepts; every other entry stays as it is.
void RemoveEmptyUserFolders(const std::string& folder);

}  // namespace uninstaller
