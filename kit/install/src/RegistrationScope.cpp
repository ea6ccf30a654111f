#include "RegistrationScope.h"

#include <ole2.h>
#include <windows.h>

#include <vector>

#include "rtl/Unicode.h"

namespace kit::registration {

namespace {

std::wstring CurrentDirectory()
{
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return folder;
}

}  // namespace

TCurrentDirectoryScope::TCurrentDirectoryScope(std::string_view Folder) : previous_(CurrentDirectory())
{
    SetCurrentDirectoryW(rtl::Utf8ToWide(Folder).c_str());
}

TCurrentDirectoryScope::~TCurrentDirectoryScope()
{
    if (!previous_.empty())
        SetCurrentDirectoryW(previous_.c_str());
}

TOleScope::TOleScope() : initialized_(SUCCEEDED(OleInitialize(nullptr))) {}

TOleScope::~TOleScope()
{
    if (initialized_)
        OleUninitialize();
}

std::wstring AbsolutePath(std::string_view Path)
{
    const std::wstring wide = rtl::Utf8ToWide(Path);
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (n == 0)
            return wide;
        if (n < buffer.size())
            return std::wstring(buffer.data(), n);
        buffer.resize(n + 1);
    }
}

}  // namespace kit::registration
