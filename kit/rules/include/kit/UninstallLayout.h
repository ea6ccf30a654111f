// The layout of a product's uninstall key, as the kit's install files write
// it and the uninstaller reads it (string values under HKEY_LOCAL_MACHINE):
//
//   "ActiveX"             "File<n>" = full path ";1" (a program server)
//                                     or full path ";0" (a library server)
//   "Files", "Files1"...  "File<n>" = full path
//
// each subkey with "Entries" = the last n. Entry numbers start at 1 and a
// later installation of the product continues them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit::uninstall_layout {

inline constexpr std::string_view ActiveXSubkey = "ActiveX";
inline constexpr std::string_view EntriesValue = "Entries";

// The most "Files" subkeys a writer tries before it gives up.
inline constexpr int MaxFilesSubkeys = 100;

// "Files" for index 0, "Files<index>" after it.
std::string FilesSubkey(int index);

// The index of a "Files" subkey name (any case): "Files" → 0, "Files12" → 12;
// nothing for any other name.
std::optional<int> FilesSubkeyIndex(std::string_view name);

// "File<number>".
std::string EntryValue(int number);

// The number of an entry's value name (any case): "File3" → 3; nothing for
// "Entries", "File0" or any other name.
std::optional<int> EntryNumber(std::string_view name);

// Whether a registered server is a program (".EXE", any case) rather than a
// library.
bool IsProgramServer(std::string_view path);

// The text of an "ActiveX" entry: the path, ";", then "1" or "0".
std::string ActiveXEntry(std::string_view path, bool programServer);

struct ActiveXFile {
    std::string Path;
    bool ProgramServer = false;
};

// An "ActiveX" entry read back. A text without the ";1"/";0" mark is taken
// as a path whose ending tells the server's kind.
ActiveXFile ParseActiveXEntry(std::string_view text);

}  // namespace kit::uninstall_layout
