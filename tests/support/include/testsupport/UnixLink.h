// Links to folders for tests under Wine, which makes none of its own
// (CreateSymbolicLinkW succeeds and makes nothing).
//   MakeUnixLink    a Unix symbolic link, by the system's own "ln -s"
//   RemoveUnixLink  the link itself, by "rm"
//   RemoveUnixTree  a folder with what it holds, links removed as links,
//                   by "rm -r"
//
// Wine lists such a link to a folder with FILE_ATTRIBUTE_REPARSE_POINT, and
// a handle opened on it acts on the folder it leads to: a test with one shows
// whether a program handed the link to a call that deletes.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include "testsupport/Wait.h"

namespace testsupport {

namespace detail {

// The Unix name of `path` (its folder must exist) as wide text; empty when
// not under Wine.
inline std::wstring UnixName(const std::filesystem::path& path)
{
    // Wine's own export, not in the Windows kernel32: looked up, not imported.
    using UnixNameFn = char*(CDECL*)(LPCWSTR);
    const auto unixName = reinterpret_cast<UnixNameFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        return {};
    char* name = unixName(path.parent_path().wstring().c_str());
    const std::string folder = name ? name : "";
    HeapFree(GetProcessHeap(), 0, name);
    if (folder.empty())
        return {};
    std::wstring wide(folder.size(), L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, folder.data(), static_cast<int>(folder.size()),
                                                             wide.data(), static_cast<int>(wide.size()))));
    return wide + L"/" + path.filename().wstring();
}

// Starts the Unix program `program` (its Windows path on the drive that
// maps "/") with `arguments`. Wine gives no handle to wait on.
inline bool StartUnixProgram(const wchar_t* program, std::wstring commandLine)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return false;
    if (started.hThread)
        CloseHandle(started.hThread);
    if (started.hProcess)
        CloseHandle(started.hProcess);
    return true;
}

inline DWORD AttributesOf(const std::filesystem::path& path) { return GetFileAttributesW(path.wstring().c_str()); }

}  // namespace detail

// Makes `link` (its folder exists, the name does not) a Unix symbolic link
// to `target`; true when Windows' calls list it as a link (Wine lists a link
// to a folder so, one to a file as a plain file), false when it was not made
// (not under Wine, or ln failed) or is not listed as one.
inline bool MakeUnixLink(const std::filesystem::path& link, const std::filesystem::path& target)
{
    const std::wstring from = detail::UnixName(link), to = detail::UnixName(target);
    if (from.empty() || to.empty() ||
        !detail::StartUnixProgram(L"Z:\\bin\\ln", L"ln -s -- \"" + to + L"\" \"" + from + L"\""))
        return false;
    WaitUntil([&] { return detail::AttributesOf(link) != INVALID_FILE_ATTRIBUTES; });
    const DWORD attributes = detail::AttributesOf(link);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Removes the Unix link `link` itself (Windows calls would remove the
// folder it leads to); false when it is still there.
inline bool RemoveUnixLink(const std::filesystem::path& link)
{
    const std::wstring name = detail::UnixName(link);
    return !name.empty() && detail::StartUnixProgram(L"Z:\\bin\\rm", L"rm -f -- \"" + name + L"\"") &&
           WaitUntil([&] { return detail::AttributesOf(link) == INVALID_FILE_ATTRIBUTES; });
}

// Removes the folder `folder` with everything in it, the links in it as
// links (Windows' calls would reach their targets under Wine); false when it
// is still there.
inline bool RemoveUnixTree(const std::filesystem::path& folder)
{
    const std::wstring name = detail::UnixName(folder);
    return !name.empty() && detail::StartUnixProgram(L"Z:\\bin\\rm", L"rm -rf -- \"" + name + L"\"") &&
           WaitUntil([&] { return detail::AttributesOf(folder) == INVALID_FILE_ATTRIBUTES; });
}

}  // namespace testsupport
