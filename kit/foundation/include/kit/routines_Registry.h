// routines_Registry: registry data of the kit, with the root keys named by the
// kit's index:
//   0 HKEY_CLASSES_ROOT  1 HKEY_CURRENT_CONFIG  2 HKEY_CURRENT_USER
//   3 HKEY_DYN_DATA      4 HKEY_LOCAL_MACHINE   5 HKEY_USERS
//
//   RootIndexOfKey, SetRegistryRoot
//   RegWriteString, RegWriteInteger     raise EIRCannotWriteValue on failure
//   RegReadString, RegReadInteger       the default on any failure
//   RegDeleteKeyTree                    a key with all its subkeys, never raises
//   AddRunOnceValue                     a command for the next start of Windows
//
// Every routine works through a registry object of its own (vcl::TRegistry).
// Key paths are taken from the root, with or without a leading "\".
#pragma once

#include <vcl/Registry.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// The kit index of a predefined root key; Default for any other handle.
int RootIndexOfKey(HKEY Key, int Default);

// Sets the root key of Registry to that of Index; any other index leaves it
// unchanged (a fresh registry object's root is HKEY_CURRENT_USER).
void SetRegistryRoot(vcl::TRegistry& Registry, int Index);

// Opens the key, creating it, and writes Value as a string.
void RegWriteString(int Root, std::string_view Key, std::string_view Ident, std::string_view Value);
// Opens the key, creating it, and writes Value as an integer.
void RegWriteInteger(int Root, std::string_view Key, std::string_view Ident, std::int32_t Value);

// The stored text, or Default when the key or value is missing or holds no text.
std::string RegReadString(int Root, std::string_view Key, std::string_view Ident, std::string_view Default);
// The stored integer, or Default when the key or value is missing or holds no integer.
std::int32_t RegReadInteger(int Root, std::string_view Key, std::string_view Ident, std::int32_t Default);

// Deletes Key with its subkeys, deepest first. A missing key, and an empty
// path (which would name the whole root), do nothing.
void RegDeleteKeyTree(int Root, std::string_view Key);

// The key under HKEY_LOCAL_MACHINE whose values Windows runs once at its next start.
inline constexpr const char* RunOnceKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// Writes Command as a value of the RunOnce key and flushes it to disk. With
// Unique the value takes the first of Name, Name1, Name2, ... not yet there;
// without it a value called Name is replaced. False when the key cannot be
// opened or the value not written.
bool AddRunOnceValue(std::string_view Name, std::string_view Command, bool Unique);

}  // namespace kit
