// What Windows is to move or delete when it next starts: the files a
// program could not remove while it ran (its own file, for one), or put
// back in place.
#pragma once

#include <rtl/StrUtils.h>
#include <rtl/Unicode.h>

#include <windows.h>

#include <string>

namespace uninstallertest {

// The moves and deletions Windows makes at its next start, as one text in
// lower case: the entries of its list, each followed by "|" (a deletion's
// target is empty: "\\??\\c:\\a.txt||").
inline std::string PendingMovesText()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return {};
    DWORD size = 0;
    std::wstring data;
    if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
        data.resize(size / sizeof(wchar_t));
        RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                         &size);
    }
    RegCloseKey(key);
    for (wchar_t& c : data)
        if (c == L'\0')
            c = L'|';
    return rtl::LowerCase(rtl::WideToUtf8(data));
}

// Whether a pending file operation names a path ending in `tail` (in any case).
inline bool RemovalPending(const std::string& tail)
{
    return PendingMovesText().find(rtl::LowerCase(tail)) != std::string::npos;
}

}  // namespace uninstallertest
