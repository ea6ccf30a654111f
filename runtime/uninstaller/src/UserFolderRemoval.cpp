#include "UserFolderRemoval.h"

#include "uninstaller/RemovalPlan.h"

#include <rtl/ScopeExit.h>
#include <rtl/Unicode.h>
#include <vcl/KernelHandle.h>

#include <windows.h>

namespace uninstaller {

namespace {

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// Whether `path` is listed in its folder as a folder and no link. (Wine
// shows a Unix link only here, never on a handle.)
bool ListedAsOwnFolder(const std::wstring& path)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsLink(found.dwFileAttributes);
}

// Deletes the folder `path` when it is empty and a folder of its own. The
// handle is the link itself where `path` has become one since it was
// listed (FILE_FLAG_OPEN_REPARSE_POINT) and is refused as such; it shares
// nothing, so no other program changes the folder while it is held. The
// listing is asked again once it is held, for a system that shows links
// only there.
void RemoveIfEmpty(const std::wstring& path)
{
    const vcl::TKernelHandle folder(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!folder)
        return;  // gone, or held open by a program that uses it
    BY_HANDLE_FILE_INFORMATION facts{};
    if (!GetFileInformationByHandle(folder.Get(), &facts) || IsLink(facts.dwFileAttributes) ||
        !(facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !ListedAsOwnFolder(path))
        return;
    // The system refuses to mark a folder that holds anything, and removes
    // a marked one when the handle closes.
    FILE_DISPOSITION_INFO dispose{TRUE};
    SetFileInformationByHandle(folder.Get(), FileDispositionInfo, &dispose, sizeof dispose);
}

}  // namespace

void RemoveEmptyUserFolders(const std::string& folder)
{
    const std::wstring shared = rtl::Utf8ToWide(folder);
    // The shared folder is the administrators' (its setup made it so, and
    // refused a link in its place); one that has become a link leads to
    // folders nobody listed.
    const DWORD attributes = GetFileAttributesW(shared.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || IsLink(attributes))
        return;
    const std::wstring parent = shared + L"\\";
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((parent + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    rtl::ScopeExit close([&] { FindClose(search); });
    do {
        // A link is left alone however it is named: the place it leads to
        // is no user folder of ours, whatever it holds.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || IsLink(found.dwFileAttributes) ||
            !IsUserFolderName(rtl::WideToUtf8(found.cFileName)))
            continue;
        RemoveIfEmpty(parent + found.cFileName);
    } while (FindNextFileW(search, &found));
}

}  // namespace uninstaller
