// TRegistry over the wide registry API.
#include <vcl/Registry.h>

#include <rtl/Unicode.h>

#include <shlwapi.h>

#include <cstring>

namespace vcl {

namespace {

std::wstring Wide(std::string_view text) { return rtl::Utf8ToWide(text); }

// Dropping trailing backslashes makes "Software\\App\\" and "Software\\App" name the same key.
std::string_view StripSlashes(std::string_view path)
{
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    return path;
}

}  // namespace

TRegistry::TRegistry(REGSAM access) : Access(access) {}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY root)
{
    if (root == root_)
        return;
    CloseKey();
    root_ = root;
}

// A leading backslash makes `key` absolute, from the root; without one it is relative to the open
// key, or to the root when none is open. `path` receives the key without its leading and trailing
// backslashes.
HKEY TRegistry::BaseFor(std::string_view key, std::string& path) const
{
    bool absolute = !key.empty() && key.front() == '\\';
    while (!key.empty() && key.front() == '\\')
        key.remove_prefix(1);
    key = StripSlashes(key);
    if (absolute || !current_) {
        path = std::string(key);
        return root_;
    }
    path = std::string(key);
    return current_;
}

// On success the new key replaces the open one and currentPath_ keeps its full path from the root;
// on failure the open key and its path stay as they were.
bool TRegistry::OpenWith(std::string_view key, bool canCreate, REGSAM access)
{
    std::string path;
    HKEY base = BaseFor(key, path);
    HKEY opened = nullptr;
    LONG rc;
    if (canCreate)
        rc = RegCreateKeyExW(base, Wide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &opened,
                             nullptr);
    else
        rc = RegOpenKeyExW(base, Wide(path).c_str(), 0, access, &opened);
    if (rc != ERROR_SUCCESS) {
        // The registry functions answer with their error instead of keeping
        // it as the thread's last error: keep it there for the caller.
        SetLastError(static_cast<DWORD>(rc));
        return false;
    }
    std::string newPath;
    // A relative open extends the current path: "Software\\App" plus "Options" gives
    // "Software\\App\\Options"; an empty relative path reopens the same key.
    if (base == current_ && !currentPath_.empty())
        newPath = path.empty() ? currentPath_ : currentPath_ + "\\" + path;
    else
        newPath = path;
    // The old key is closed only now, because a relative open used it as its base.
    CloseKey();
    current_ = opened;
    currentPath_ = std::move(newPath);
    return true;
}

bool TRegistry::OpenKey(std::string_view key, bool canCreate) { return OpenWith(key, canCreate, Access); }

bool TRegistry::OpenKeyReadOnly(std::string_view key) { return OpenWith(key, false, KEY_READ); }

// Flushes only when something was written and LazyWrite is off; closing also forgets the path and
// the written flag.
void TRegistry::CloseKey()
{
    if (!current_)
        return;
    if (!LazyWrite && written_)
        RegFlushKey(current_);
    RegCloseKey(current_);
    current_ = nullptr;
    currentPath_.clear();
    written_ = false;
}

// The key is created and closed at once; the open key does not change, and failure throws instead
// of answering false.
bool TRegistry::CreateKey(std::string_view key)
{
    std::string path;
    HKEY base = BaseFor(key, path);
    HKEY created = nullptr;
    LONG rc = RegCreateKeyExW(base, Wide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, Access, nullptr, &created,
                              nullptr);
    if (rc != ERROR_SUCCESS)
        throw ERegistryException("Failed to create key %s", {std::string(key)});
    RegCloseKey(created);
    return true;
}

bool TRegistry::DeleteKey(std::string_view key)
{
    std::string path;
    HKEY base = BaseFor(key, path);
    // An empty path after stripping names the root or the open key.
    if (path.empty())
        return false;  // never the root or the open key itself
    // SHDeleteKey removes the subkeys too (RegDeleteKey refuses a key that has any).
    return SHDeleteKeyW(base, Wide(path).c_str()) == ERROR_SUCCESS;
}

bool TRegistry::KeyExists(std::string_view key)
{
    std::string path;
    HKEY base = BaseFor(key, path);
    HKEY opened = nullptr;
    // A key that refuses query rights may still grant plain read rights, so the second open still
    // finds it.
    if (RegOpenKeyExW(base, Wide(path).c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS &&
        RegOpenKeyExW(base, Wide(path).c_str(), 0, STANDARD_RIGHTS_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

bool TRegistry::HasSubKeys()
{
    DWORD subKeys = 0;
    if (!current_ || RegQueryInfoKeyW(current_, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    return subKeys > 0;
}

std::vector<std::string> TRegistry::GetKeyNames()
{
    std::vector<std::string> names;
    if (!current_)
        return names;
    // Registry key names are at most 255 characters, so 256 hold any name with its terminator; on
    // return `size` is the length without it.
    wchar_t buffer[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = 256;
        LONG rc = RegEnumKeyExW(current_, i, buffer, &size, nullptr, nullptr, nullptr, nullptr);
        // Enumeration ends at the first code other than success, including ERROR_NO_MORE_ITEMS.
        if (rc != ERROR_SUCCESS)
            break;
        names.push_back(rtl::WideToUtf8(std::wstring_view(buffer, size)));
    }
    return names;
}

std::vector<std::string> TRegistry::GetValueNames()
{
    std::vector<std::string> names;
    if (!current_)
        return names;
    // Value names are at most 16383 characters, so 16384 hold any name with its terminator; `size`
    // is reset each pass because the call overwrites it.
    std::wstring buffer(16384, L'\0');
    for (DWORD i = 0;; ++i) {
        DWORD size = static_cast<DWORD>(buffer.size());
        LONG rc = RegEnumValueW(current_, i, buffer.data(), &size, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS)
            break;
        names.push_back(rtl::WideToUtf8(std::wstring_view(buffer.data(), size)));
    }
    return names;
}

bool TRegistry::ValueExists(std::string_view name)
{
    return current_ &&
           RegQueryValueExW(current_, Wide(name).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool TRegistry::DeleteValue(std::string_view name)
{
    return current_ && RegDeleteValueW(current_, Wide(name).c_str()) == ERROR_SUCCESS;
}

TRegDataType TRegistry::GetDataType(std::string_view name)
{
    DWORD type = 0;
    // A missing value, no open key, or a type other than the four below, such as REG_MULTI_SZ,
    // gives rdUnknown.
    if (!current_ || RegQueryValueExW(current_, Wide(name).c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
        return rdUnknown;
    switch (type) {
    case REG_SZ:
        return rdString;
    case REG_EXPAND_SZ:
        return rdExpandString;
    case REG_DWORD:
        return rdInteger;
    case REG_BINARY:
        return rdBinary;
    default:
        return rdUnknown;
    }
}

// The size is in bytes and includes any terminator stored with text; -1 when the key or value is
// missing.
int TRegistry::GetDataSize(std::string_view name)
{
    DWORD size = 0;
    if (!current_ || RegQueryValueExW(current_, Wide(name).c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return -1;
    return static_cast<int>(size);
}

void TRegistry::RequireCurrent(std::string_view name) const
{
    if (!current_)
        throw ERegistryException("Failed to get data for '%s'", {name});
}

// Asks for the size, then reads into a buffer of that size; if the value grows in between, the
// read answers ERROR_MORE_DATA and the loop starts over. With `mustExist` false a missing value
// gives an empty vector and REG_NONE instead of throwing.
std::vector<std::uint8_t> TRegistry::ReadRaw(std::string_view name, DWORD& type, bool mustExist)
{
    RequireCurrent(name);
    std::wstring wname = Wide(name);
    for (;;) {
        DWORD size = 0;
        LONG rc = RegQueryValueExW(current_, wname.c_str(), nullptr, &type, nullptr, &size);
        if (rc != ERROR_SUCCESS) {
            if (mustExist)
                throw ERegistryException("Failed to get data for '%s'", {name});
            type = REG_NONE;
            return {};
        }
        std::vector<std::uint8_t> data(size);
        rc = RegQueryValueExW(current_, wname.c_str(), nullptr, &type, data.data(), &size);
        if (rc == ERROR_MORE_DATA)
            continue;  // the value grew in between
        if (rc != ERROR_SUCCESS)
            throw ERegistryException("Failed to get data for '%s'", {name});
        data.resize(size);
        return data;
    }
}

std::string TRegistry::ReadString(std::string_view name)
{
    DWORD type = REG_NONE;
    auto data = ReadRaw(name, type, false);
    // A missing value reads as empty text, whereas the number readers throw.
    if (type == REG_NONE)
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw ERegistryException("Invalid data type for '%s'", {name});
    // An odd trailing byte is dropped by the division.
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    // A stored text need not end in a terminator, or may hold several: it
    // ends at the first.
    const auto end = text.find(L'\0');
    if (end != std::wstring::npos)
        text.resize(end);
    return rtl::WideToUtf8(text);
}

int TRegistry::ReadInteger(std::string_view name)
{
    DWORD type = REG_NONE;
    auto data = ReadRaw(name, type, true);
    if (type != REG_DWORD || data.size() != 4)
        throw ERegistryException("Invalid data type for '%s'", {name});
    // REG_DWORD bytes are little-endian and all 32 bits come back, so a stored -1 (FF FF FF FF)
    // reads as -1.
    std::uint32_t v = static_cast<std::uint32_t>(data[0]) | (static_cast<std::uint32_t>(data[1]) << 8) |
                      (static_cast<std::uint32_t>(data[2]) << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
    return static_cast<int>(v);
}

double TRegistry::ReadFloat(std::string_view name)
{
    DWORD type = REG_NONE;
    auto data = ReadRaw(name, type, true);
    // A float is stored as 8 binary bytes, least significant first; a binary value of any other
    // length is rejected.
    if (type != REG_BINARY || data.size() != 8)
        throw ERegistryException("Invalid data type for '%s'", {name});
    std::uint64_t bits = 0;
    // Rebuilds the bit pattern from byte 7 down to byte 0, so byte 0 ends up lowest.
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | data[static_cast<size_t>(i)];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::vector<std::uint8_t> TRegistry::ReadBinaryData(std::string_view name)
{
    DWORD type = REG_NONE;
    auto data = ReadRaw(name, type, true);
    if (type != REG_BINARY)
        throw ERegistryException("Invalid data type for '%s'", {name});
    return data;
}

void TRegistry::WriteRaw(std::string_view name, DWORD type, const void* data, size_t size)
{
    // Without an open key this throws too.
    if (!current_ || RegSetValueExW(current_, Wide(name).c_str(), 0, type, static_cast<const BYTE*>(data),
                                    static_cast<DWORD>(size)) != ERROR_SUCCESS)
        throw ERegistryException("Failed to set data for '%s'", {name});
    // Marks the key so CloseKey flushes it unless LazyWrite is set.
    written_ = true;
}

void TRegistry::WriteString(std::string_view name, std::string_view value)
{
    std::wstring text = Wide(value);
    // The size counts the terminating null with the text.
    WriteRaw(name, REG_SZ, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

void TRegistry::WriteExpandString(std::string_view name, std::string_view value)
{
    std::wstring text = Wide(value);
    WriteRaw(name, REG_EXPAND_SZ, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

void TRegistry::WriteInteger(std::string_view name, int value)
{
    // Least significant byte first, the layout ReadInteger expects.
    auto v = static_cast<std::uint32_t>(value);
    std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    WriteRaw(name, REG_DWORD, bytes, 4);
}

void TRegistry::WriteFloat(std::string_view name, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    WriteRaw(name, REG_BINARY, bytes, 8);
}

void TRegistry::WriteBinaryData(std::string_view name, const void* data, size_t size)
{
    WriteRaw(name, REG_BINARY, data, size);
}

}  // namespace vcl
