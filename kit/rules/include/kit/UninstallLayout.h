// The layout of a product's uninstall key, as the kit's install files write
// it and the uninstaller reads it (string values under HKEY_LOCAL_MACHINE):
//
//   "ActiveX"             "File<n>" = full path ";1" (a program server)
//                                     or full path ";0" (a library server)
//   "Files", "Files1"...  "File<n>" = full path
//   "Folders"             "Folder<n>" = full path of a folder the product
//                                     uses, removed with it once it is empty
//
// each subkey with "Entries" = the last n. Entry numbers start at 1. An
// install run empties these lists when it begins and lists what it installs
// (an update lists each item once, not once per installation).
//
//   ListSubkey, ListedEntry, ListedEntries   the lists of a key read back
//   IsListSubkey                             a subkey that holds a list
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit::uninstall_layout {

inline constexpr std::string_view ActiveXSubkey = "ActiveX";
inline constexpr std::string_view FoldersSubkey = "Folders";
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

// "Folder<number>".
std::string FolderValue(int number);

// The number of a folder entry's value name (any case): "Folder2" → 2;
// nothing for "Entries", "Folder0" or any other name.
std::optional<int> FolderNumber(std::string_view name);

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

// Whether a listed text is a full path: a drive path ("C:\\...") or a
// network path ("\\\\server\\..."). Only those name an item: a relative path
// would name whatever lies in the current folder.
bool IsFullPath(std::string_view path);

// The program an UninstallString names: the text in its leading quotes, or
// up to the first blank when it does not start with a quote.
std::string UninstallerPathOf(std::string_view uninstallString);

// A subkey of the uninstall key as read: its name and its string values.
struct ListSubkey {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Values;  // name, text
};

enum class ListKind { Server, File, Folder };

// One entry of the lists: the text as written (a server's without its mark).
struct ListedEntry {
    ListKind Kind = ListKind::File;
    std::string Path;
    bool ProgramServer = false;
};

// Whether the subkey `name` (any case) holds one of the lists: "ActiveX",
// "Files", "Files<n>" or "Folders".
bool IsListSubkey(std::string_view name);

// The entries of the lists in `subkeys`: the servers of "ActiveX", the files
// of "Files", "Files1", ... in the order of their index, then the folders of
// "Folders"; within a subkey in the order of the entries' numbers. Entries
// whose text is blank, and every other subkey, are left out.
std::vector<ListedEntry> ListedEntries(const std::vector<ListSubkey>& subkeys);

}  // namespace kit::uninstall_layout
