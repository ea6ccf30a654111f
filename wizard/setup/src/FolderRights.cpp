// Making the program folder, the maker's folder and its shared folders with
// their rights.
#include "setup/FolderRights.h"

#include <rtl/Exception.h>
#include <rtl/FileUtils.h>
#include <rtl/Unicode.h>
#include <vcl/KernelHandle.h>
#include <vcl/LocalMemory.h>

// <windows.h> first: these need its types.
#include <aclapi.h>
#include <sddl.h>

namespace setup {

namespace {

using vcl::TLocalMemory;

[[noreturn]] void Fail(const std::string& Folder, const std::string& What, DWORD Error)
{
    throw rtl::Exception("The folder " + Folder + " " + What + ". " + rtl::SystemErrorText(Error));
}

// The folder, opened so that nobody can rename or delete it while it is held
// (a link is opened itself, not the place it leads to); it must be a folder
// of its own.
vcl::TKernelHandle OpenOwnFolder(const std::string& Folder, const std::wstring& Path)
{
    vcl::TKernelHandle folder(CreateFileW(Path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!folder)
        Fail(Folder, "cannot be opened", GetLastError());
    BY_HANDLE_FILE_INFORMATION facts{};
    if (!GetFileInformationByHandle(folder.Get(), &facts))
        Fail(Folder, "cannot be read", GetLastError());
    if (facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        throw rtl::Exception(Folder + " is a link to another place, not a folder of its own. Remove the link and run "
                                      "the setup again.");
    if (!(facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        throw rtl::Exception(Folder + " is a file, where the setup makes a folder. Remove the file and run the setup "
                                      "again.");
    return folder;
}

}  // namespace

std::vector<TFolderRights> ProductFolders(std::string_view programFolder, std::string_view makerFolder)
{
    const std::string root(makerFolder);
    return {{std::string(programFolder), kProgramFolderAccess},
            {root, kProductFolderAccess},
            {root + "\\Work", kWorkFolderAccess},
            {root + "\\Result", kResultFolderAccess}};
}

DWORD SetNamedFolderSecurity(const std::wstring& Path, PSID Owner, PACL Dacl)
{
    SECURITY_INFORMATION what = 0;
    if (Owner)
        what |= OWNER_SECURITY_INFORMATION;
    if (Dacl)
        what |= DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
    return SetNamedSecurityInfoW(const_cast<wchar_t*>(Path.c_str()), SE_FILE_OBJECT, what, Owner, nullptr, Dacl,
                                 nullptr);
}

bool ApplyFolderRights(const TFolderRights& rights, const TSetFolderSecurity& setExisting)
{
    const std::wstring access(rights.Access);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(access.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        Fail(rights.Folder, "cannot be given its rights", GetLastError());
    const TLocalMemory ownDescriptor(descriptor);

    const std::wstring path = rtl::Utf8ToWide(rights.Folder);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    if (CreateDirectoryW(path.c_str(), &attributes))
        return true;
    if (const DWORD error = GetLastError(); error != ERROR_ALREADY_EXISTS)
        Fail(rights.Folder, "cannot be made", error);

    // An earlier installation's folder, or one that somebody made before the
    // setup ran: its maker loses the right to change its rights, and what it
    // holds inherits the new ones. Held open meanwhile, it stays this folder.
    const vcl::TKernelHandle folder = OpenOwnFolder(rights.Folder, path);
    PSID administrators = nullptr;
    if (!ConvertStringSidToSidW(L"BA", &administrators))
        Fail(rights.Folder, "cannot be given its owner", GetLastError());
    const TLocalMemory ownSid(administrators);
    if (const DWORD error = setExisting(path, administrators, nullptr))
        Fail(rights.Folder, "cannot be given the Administrators as its owner", error);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present || !dacl)
        Fail(rights.Folder, "cannot be given its rights", ERROR_INVALID_SECURITY_DESCR);
    if (const DWORD error = setExisting(path, nullptr, dacl))
        Fail(rights.Folder, "cannot be given its rights", error);
    return false;
}

}  // namespace setup
