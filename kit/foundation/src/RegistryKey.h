// An open registry key that closes itself: the routines' one handle kind.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit::detail {

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() { Close(); }
    RegistryKey(RegistryKey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
    RegistryKey& operator=(RegistryKey&& other) noexcept;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Path is taken from the root whether or not it starts with "\".
    static std::optional<RegistryKey> Open(HKEY Root, std::string_view Path, REGSAM Access);
    static std::optional<RegistryKey> Create(HKEY Root, std::string_view Path);

    HKEY Handle() const noexcept { return key_; }
    bool ValueExists(std::string_view Name) const;
    // nullopt when the value is missing or of another type.
    std::optional<std::string> ReadString(std::string_view Name) const;
    std::optional<std::int32_t> ReadInteger(std::string_view Name) const;
    bool WriteString(std::string_view Name, std::string_view Value);
    bool WriteInteger(std::string_view Name, std::int32_t Value);
    std::vector<std::string> SubKeyNames() const;
    bool Flush() const;
    void Close() noexcept;

private:
    explicit RegistryKey(HKEY key) : key_(key) {}
    HKEY key_ = nullptr;
};

// The key path as the registry API takes it: without a leading "\".
std::wstring RegistryPath(std::string_view Path);

}  // namespace kit::detail
