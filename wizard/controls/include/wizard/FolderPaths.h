// The folder browser's rules for paths, with no file system of their own (the
// caller says which folders exist).
//   TFolderExists          asks whether a path names an existing folder
//   NearestExistingFolder  the path, or its nearest existing ancestor
//   SelectionPath          the form the browse window's selection takes
//   IsAbsoluteFolderPath   drive-rooted ("C:\...") or UNC ("\\server\share...")
//   IsPlainFolderName      a name for one new folder, without any path in it
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace wizard {

using TFolderExists = std::function<bool(std::string_view path)>;

// Path itself when it names an existing folder; otherwise the nearest
// existing folder above it, found by cutting the text at its last backslash
// and trying again; "" when Path is blank or no backslash is left.
std::string NearestExistingFolder(std::string_view Path, const TFolderExists& folderExists);

// A folder as the tree is asked to select it: longer than three characters
// without its trailing backslash ("D:\Data\" gives "D:\Data"), otherwise with
// one ("C:" gives "C:\").
std::string SelectionPath(std::string_view folder);

// True for "X:\..." or "X:/..." (any drive letter) and for
// "\\server\share..." with a server and a share name. A relative path, a
// drive-relative one ("C:x", "C:") and a path rooted on no drive ("\x") are
// not absolute: folders made from them would land wherever the current
// directory happens to be.
bool IsAbsoluteFolderPath(std::string_view path);

// True for one folder name: not blank, not "." or "..", with no "\", "/",
// ":", "..", nor any of < > " | ? * or a control character, which no folder
// name can hold.
bool IsPlainFolderName(std::string_view name);

}  // namespace wizard
