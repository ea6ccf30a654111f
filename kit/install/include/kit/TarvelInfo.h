// Where the kit itself lies on a developer's machine: the folder that holds
// the loader program and the uninstaller that builds copy into a setup.
//
//   KitLibraryKey, KitSearchPathValue   the registry value that lists candidate folders
//   KitMarkerFile                       the file that marks the kit's folder
//   TarvelInfo::GetKitDirectory
//
// The build writes the marker beside the programs it builds; build scripts
// and tests put that folder into the search path.
#pragma once

#include <string>

namespace kit {

// Under HKEY_CURRENT_USER: a string value of folders separated by ";".
inline constexpr const char* KitLibraryKey = "\\Software\\Lumora\\Kit\\Library";
inline constexpr const char* KitSearchPathValue = "SearchPath";
inline constexpr const char* KitMarkerFile = "T32V35.TXT";

class TarvelInfo {
public:
    // The first folder of the search path that holds KitMarkerFile, without a
    // trailing backslash. When no folder does (or the search path is blank),
    // RaiseIfMissing raises IENoTarvelPath; otherwise the result is empty.
    static std::string GetKitDirectory(bool RaiseIfMissing);
};

}  // namespace kit
