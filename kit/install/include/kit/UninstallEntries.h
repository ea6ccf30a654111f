// The product's uninstall lists under its uninstall key (HKEY_LOCAL_MACHINE),
// read and added to in the layout the uninstaller reads
// (kit/UninstallLayout.h). Windows only.
//
//   TUninstallLists             the lists, and the program UninstallString names
//   ReadUninstallLists          read back
//   RecordUninstallFileEntry, RecordUninstallServerEntry, RecordUninstallFolderEntry
//                               one more entry of a list
#pragma once

#include <string>
#include <vector>

#include "kit/UninstallLayout.h"

namespace kit {

struct TUninstallLists {
    std::string Uninstaller;
    std::vector<uninstall_layout::ListSubkey> Subkeys;
};

// The lists under the product key Key (a kit key path); empty when the key
// cannot be read.
TUninstallLists ReadUninstallLists(const std::string& Key);

// The most "Files" subkeys an uninstall entry tries before it reports that
// it cannot write.
inline constexpr int MaxUninstallFileKeys = uninstall_layout::MaxFilesSubkeys;

// Appends Path to the uninstall "Files" entries under Key (HKEY_LOCAL_MACHINE):
// "File<n>" in the first of "Files", "Files1"… whose "Entries" count reads
// and whose value writes, then "Entries" = n there. Install files and
// shortcuts share the numbering. EIRCannotWriteValue when none of
// MaxUninstallFileKeys subkeys can be written.
void RecordUninstallFileEntry(const std::string& Key, const std::string& Path);
// Appends a registered server to the uninstall "ActiveX" entries under Key:
// Path, ";1" for a program server or ";0" for a library. Any failure raises.
void RecordUninstallServerEntry(const std::string& Key, const std::string& Path, bool ProgramServer);
// Appends Folder to the uninstall "Folders" entries under Key: a folder the
// product uses, which its uninstaller removes once it is empty. Any failure
// raises.
void RecordUninstallFolderEntry(const std::string& Key, const std::string& Folder);

}  // namespace kit
