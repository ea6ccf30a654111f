// What the engine's tests read back after it ran: the system folder, the INI
// files and the registry as Windows holds them.
#pragma once

#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace enginetest {

inline std::string SystemDir()
{
    wchar_t buffer[MAX_PATH];
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    return rtl::WideToUtf8(std::wstring(buffer, length));
}

inline std::string ReadWhole(const std::string& Path)
{
    std::ifstream in(rtl::Utf8Path(Path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteWhole(const std::string& Path, const std::string& Bytes)
{
    std::ofstream out(rtl::Utf8Path(Path), std::ios::binary | std::ios::trunc);
    out << Bytes;
}

inline bool Exists(const std::string& Path) { return std::filesystem::exists(rtl::Utf8Path(Path)); }

// [boot] SCRNSAVE.EXE of WIN.INI, or of another INI file when File is given.
inline std::string BootScreenSaver(const wchar_t* File = nullptr)
{
    wchar_t buffer[1024];
    const DWORD length = File ? GetPrivateProfileStringW(L"boot", L"SCRNSAVE.EXE", L"<none>", buffer, 1024, File)
                              : GetProfileStringW(L"boot", L"SCRNSAVE.EXE", L"<none>", buffer, 1024);
    return rtl::WideToUtf8(std::wstring(buffer, length));
}

inline void ClearBootScreenSaver()
{
    WriteProfileStringW(L"boot", L"SCRNSAVE.EXE", nullptr);
    WritePrivateProfileStringW(L"boot", L"SCRNSAVE.EXE", nullptr, L"SYSTEM.INI");
}

// A text value under HKEY_CURRENT_USER\Control Panel\Desktop; nothing when absent.
inline std::optional<std::string> DesktopValue(const wchar_t* Name)
{
    wchar_t buffer[1024];
    DWORD size = sizeof(buffer);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", Name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return rtl::WideToUtf8(buffer);
}

inline void SetDesktopValue(const wchar_t* Name, const wchar_t* Value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    if (Value)
        RegSetValueExW(key, Name, 0, REG_SZ, reinterpret_cast<const BYTE*>(Value),
                       static_cast<DWORD>((wcslen(Value) + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(key, Name);
    RegCloseKey(key);
}

// The short form of a path as the file system gives it; the path itself when
// there is none.
inline std::string ShortPathOf(const std::string& Path)
{
    const std::wstring wide = rtl::Utf8ToWide(Path);
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetShortPathNameW(wide.c_str(), buffer, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? Path : rtl::WideToUtf8(std::wstring(buffer, length));
}

}  // namespace enginetest
