// What an earlier installation of the product listed for its uninstaller,
// taken over by an install run (UninstallListUpdate.h tells what becomes of
// it). Windows only.
//
//   TEarlierInstallation   the earlier lists: read and emptied when the run
//                          begins, settled when all of the run is in place
#pragma once

#include <string>
#include <vector>

#include "kit/UninstallListUpdate.h"

namespace kit {

class TEarlierInstallation {
public:
    // Reads the lists under the product's uninstall key Key (a kit key path
    // under HKEY_LOCAL_MACHINE) and the program its UninstallString names,
    // then deletes the lists, so that the run's objects list what the run
    // installs. Raises EIRCannotWriteValue when a list stays.
    void TakeOver(const std::string& Key);
    // Whether the earlier lists held the file Path (without regard to case).
    bool Listed(const std::string& Path) const;
    // Once all of the run is in place: the earlier items the run did not list
    // again are removed or listed again (UninstallListUpdate.h), and surplus
    // shared counts go. Never raises: an item that cannot be settled stays,
    // listed again. Forgets the earlier lists.
    void Settle(const std::string& Key) noexcept;

private:
    std::vector<TEarlierEntry> entries_;
    std::string uninstaller_;
};

}  // namespace kit
