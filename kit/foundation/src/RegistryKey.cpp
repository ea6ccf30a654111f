/*
 * Wraps one open registry key handle. Open and Create return the key, or nothing on failure. Move
 * assignment hands the handle over, and Close releases it and leaves the object empty. Readers
 * return nothing for a missing value or a value of the wrong type, and writers return false on
 * failure. Paths and names are converted from UTF-8 to wide text, and a path's leading backslash
 * is dropped.
 */
#include "RegistryKey.h"

#include "rtl/Unicode.h"

namespace kit::detail {

std::wstring RegistryPath(std::string_view Path)
{
    // The kit writes key paths from the root with a leading backslash; the
    // registry API refuses them in that form.
    if (!Path.empty() && Path.front() == '\\')
        Path.remove_prefix(1);
    return rtl::Utf8ToWide(Path);
}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept
{
    // The guard keeps a self-move from closing the handle it still holds. other is left null, so
    // its own Close then does nothing.
    if (this != &other) {
        Close();
        key_ = other.key_;
        other.key_ = nullptr;
    }
    return *this;
}

std::optional<RegistryKey> RegistryKey::Open(HKEY Root, std::string_view Path, REGSAM Access)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(Root, RegistryPath(Path).c_str(), 0, Access, &key) != ERROR_SUCCESS)
        return std::nullopt;
    return RegistryKey(key);
}

std::optional<RegistryKey> RegistryKey::Create(HKEY Root, std::string_view Path)
{
    HKEY key = nullptr;
    // Create opens an existing key or makes a new one, in both cases with read and write access.
    if (RegCreateKeyExW(Root, RegistryPath(Path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    return RegistryKey(key);
}

bool RegistryKey::ValueExists(std::string_view Name) const
{
    return RegQueryValueExW(key_, rtl::Utf8ToWide(Name).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::optional<std::string> RegistryKey::ReadString(std::string_view Name) const
{
    const std::wstring name = rtl::Utf8ToWide(Name);
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return std::nullopt;
    // The first query gives the size. The extra wide character lets even an unterminated value end
    // in a terminator. If the value grew in between, the second query fails, and nothing is
    // returned.
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &got) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    // Stored strings need not end in a terminator, or may hold several.
    data.resize(got / sizeof(wchar_t));
    // Only the text before the first terminator is kept.
    const auto end = data.find(L'\0');
    if (end != std::wstring::npos)
        data.resize(end);
    return rtl::WideToUtf8(data);
}

std::optional<std::int32_t> RegistryKey::ReadInteger(std::string_view Name) const
{
    DWORD type = 0, value = 0, size = sizeof value;
    // Only a REG_DWORD of exactly four bytes counts. Its bits are reinterpreted, so 0xFFFFFFFF
    // reads as -1.
    if (RegQueryValueExW(key_, rtl::Utf8ToWide(Name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool RegistryKey::WriteString(std::string_view Name, std::string_view Value)
{
    const std::wstring value = rtl::Utf8ToWide(Value);
    // The size counts the terminator, which the registry expects to be stored with REG_SZ data.
    return RegSetValueExW(key_, rtl::Utf8ToWide(Name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool RegistryKey::WriteInteger(std::string_view Name, std::int32_t Value)
{
    // A negative value is stored as its 32-bit pattern: -1 becomes 0xFFFFFFFF.
    const DWORD value = static_cast<DWORD>(Value);
    return RegSetValueExW(key_, rtl::Utf8ToWide(Name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value) == ERROR_SUCCESS;
}

std::vector<std::string> RegistryKey::SubKeyNames() const
{
    std::vector<std::string> names;
    DWORD count = 0, longest = 0;
    if (RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr) != ERROR_SUCCESS)
        return names;
    // The buffer holds the longest name plus a terminator. If a key was renamed longer meanwhile,
    // ERROR_MORE_DATA doubles the buffer and retries the same index.
    std::wstring name(longest + 1, L'\0');
    for (DWORD i = 0;; ++i) {
        DWORD length = static_cast<DWORD>(name.size());
        const LSTATUS status = RegEnumKeyExW(key_, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) {
            name.resize(name.size() * 2);
            --i;
            continue;
        }
        // ERROR_NO_MORE_ITEMS, or any other failure, ends the list with the names read so far. A
        // failed info query gives an empty list.
        if (status != ERROR_SUCCESS)
            break;
        names.push_back(rtl::WideToUtf8(std::wstring_view(name.data(), length)));
    }
    return names;
}

bool RegistryKey::Flush() const { return RegFlushKey(key_) == ERROR_SUCCESS; }

void RegistryKey::Close() noexcept
{
    if (key_)
        RegCloseKey(key_);
    // The handle is cleared, so a second Close does nothing.
    key_ = nullptr;
}

}  // namespace kit::detail
