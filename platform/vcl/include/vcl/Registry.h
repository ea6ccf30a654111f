// The registry.
//   TRegistry            one open key at a time under a root key
//   ERegistryException   any failure, with the key or value named
//   TRegDataType         rdString, rdExpandString, rdInteger, rdBinary, rdUnknown
//
// Key paths: "\A\B" is absolute (from RootKey) and "A\B" relative to the key
// open now (from RootKey when none is open). The leading backslash of stored
// paths is therefore accepted everywhere. Float values are 8-byte binary
// values (the IEEE double, little-endian); integers are REG_DWORD.
//
//   vcl::TRegistry reg;                        // HKEY_CURRENT_USER
//   reg.SetRootKey(HKEY_LOCAL_MACHINE);
//   if (reg.OpenKey("\\SOFTWARE\\Tarvel\\Install", true)) {
//       reg.WriteString("Path", "C:\\Lumora");
//       reg.CloseKey();
//   }
#pragma once

#include <rtl/Exception.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class ERegistryException : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class TRegistry {
public:
    // `access` is the access asked for when keys are opened (OpenKeyReadOnly
    // always asks for reading only).
    explicit TRegistry(REGSAM access = KEY_ALL_ACCESS);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // --- attributes --------------------------------------------------------
    HKEY RootKey() const noexcept { return root_; }
    // Closes the open key and changes the root.
    void SetRootKey(HKEY root);
    HKEY CurrentKey() const noexcept { return current_; }
    // The open key's path from the root, without leading backslash.
    const std::string& CurrentPath() const noexcept { return currentPath_; }
    REGSAM Access = KEY_ALL_ACCESS;
    // Closing a key written to flushes it to disk at once (RegFlushKey).
    bool LazyWrite = true;

    // --- keys ----------------------------------------------------------------
    // Opens `key` (creating it and its missing parents when `canCreate`);
    // false when it does not exist or cannot be opened (GetLastError then
    // tells why). The key becomes the current key; the previous one is closed.
    bool OpenKey(std::string_view key, bool canCreate);
    bool OpenKeyReadOnly(std::string_view key);
    void CloseKey();
    // Creates `key` without opening it; throws ERegistryException on failure.
    bool CreateKey(std::string_view key);
    // Deletes `key` with all its subkeys and values; false when it could not.
    bool DeleteKey(std::string_view key);
    bool KeyExists(std::string_view key);
    bool HasSubKeys();
    // The names of the current key's subkeys and values.
    std::vector<std::string> GetKeyNames();
    std::vector<std::string> GetValueNames();

    // --- values of the current key ---------------------------------------------
    bool ValueExists(std::string_view name);
    bool DeleteValue(std::string_view name);
    TRegDataType GetDataType(std::string_view name);
    // Size in bytes of the value's data, -1 when it does not exist.
    int GetDataSize(std::string_view name);

    // Reading a value of another type throws "Invalid data type for 'x'";
    // a missing value: ReadString gives "", the others throw
    // "Failed to get data for 'x'". A text ends at its first terminator.
    std::string ReadString(std::string_view name);
    int ReadInteger(std::string_view name);
    bool ReadBool(std::string_view name) { return ReadInteger(name) != 0; }
    double ReadFloat(std::string_view name);
    std::vector<std::uint8_t> ReadBinaryData(std::string_view name);

    // Writing failures throw "Failed to set data for 'x'".
    void WriteString(std::string_view name, std::string_view value);
    void WriteExpandString(std::string_view name, std::string_view value);
    void WriteInteger(std::string_view name, int value);
    void WriteBool(std::string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }
    void WriteFloat(std::string_view name, double value);
    void WriteBinaryData(std::string_view name, const void* data, size_t size);

private:
    // The key to work under and the path below it for `key`.
    HKEY BaseFor(std::string_view key, std::string& path) const;
    bool OpenWith(std::string_view key, bool canCreate, REGSAM access);
    void RequireCurrent(std::string_view name) const;
    std::vector<std::uint8_t> ReadRaw(std::string_view name, DWORD& type, bool mustExist);
    void WriteRaw(std::string_view name, DWORD type, const void* data, size_t size);

    HKEY root_ = HKEY_CURRENT_USER;
    HKEY current_ = nullptr;
    std::string currentPath_;
    bool written_ = false;
};

}  // namespace vcl
