// Whether Windows is to delete a file when it next starts: the files a
// program could not remove while it ran (its own file, for one).
#pragma once

#include <rtl/StrUtils.h>
#include <rtl/Unicode.h>

#include <windows.h>

#include <string>

namespace uninstallertest {

// Whether a pending file operation names a path ending in `tail` (in any case).
inline bool RemovalPending(const std::string& tail)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    std::wstring data;
    if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
        data.resize(size / sizeof(wchar_t) + 1);
        RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                         &size);
    }
    RegCloseKey(key);
    const std::string text = rtl::LowerCase(rtl::WideToUtf8(data));
    return text.find(rtl::LowerCase(tail)) != std::string::npos;
}

}  // namespace uninstallertest
