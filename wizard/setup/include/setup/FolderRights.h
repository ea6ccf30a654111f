// FolderRights.h - the product's program folder, the maker's folder and the
// two folders the maker's users share, each made (or, on an update, set)
// with its rights.
//   kProgramFolderAccess, kProductFolderAccess, kWorkFolderAccess,
//   kResultFolderAccess  the rights of each, as security descriptor strings
//   TFolderRights        a folder and its rights
//   ProductFolders       the program folder, the maker's folder, its build and
//                        its result folder
//   TSetFolderSecurity   gives an existing folder an owner or rights (tests record it)
//   ApplyFolderRights    makes a folder with its rights, or gives an existing one
//                        the Administrators as owner and those rights
//
// The setup runs elevated and installs programs that an administrator later
// runs (the uninstaller from the list of installed programs) and that every
// user runs (the maker): they lie in a folder of their own where nobody but
// the administrators adds or changes anything, not even a folder beside a
// program (Windows looks for the side-by-side assemblies a program's manifest
// names in "<program>.exe.local" beside it first). Every user of the maker
// still makes project folders in the maker's folder, from which nothing
// runs, and shares the build and result folders, where each user's files are
// that user's alone and no user makes a folder.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

// The program folder (below Program Files): the system and the
// Administrators have full control, users read and run, nothing more; none
// of it comes from the folder above, whatever that allows.
inline constexpr std::wstring_view kProgramFolderAccess =
    L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

// The maker's folder, which holds the sample pictures and the projects:
// the system and the Administrators have full control, users read and run;
// none of it comes from the drive's root folder (whose rights let any user
// change what is in its subfolders). Users may make folders in the maker's
// folder itself (each project has one), and whoever makes a folder or file
// there has full control of it (CREATOR OWNER). No program lies here.
inline constexpr std::wstring_view kProductFolderAccess =
    L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)(A;;0x4;;;BU)(A;OICIIO;FA;;;CO)";

// The build folder, where each user's Create builds in a folder of the
// user's own: users may list it and make folders in it (0x1200a9 read and
// run, 0x4 make a folder), and add no files to it; whoever makes a folder
// there has full control of it. The maker makes each user's folder for that
// user, SYSTEM and the Administrators alone: nobody may change, delete or
// read another user's build (it holds that user's pictures).
inline constexpr std::wstring_view kWorkFolderAccess =
    L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;0x1200ad;;;BU)(A;OICIIO;FA;;;CO)";

// The result folder: users read and run what is there, add files (0x2), not
// folders, and have full control of their own; nobody may change or delete
// another user's screensaver setup, nor make a folder beside it (such as
// "<setup>.exe.local", where Windows would look for what the setup's
// manifest names).
inline constexpr std::wstring_view kResultFolderAccess =
    L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)(A;;0x2;;;BU)(A;OICIIO;FA;;;CO)";

struct TFolderRights {
    std::string Folder;
    std::wstring_view Access;
};

// The program folder `programFolder`, the maker's folder `makerFolder` (both
// without a trailing backslash), then its folders "Work" and "Result",
// which the maker uses: in the order in which they are made.
std::vector<TFolderRights> ProductFolders(std::string_view programFolder, std::string_view makerFolder);

// Sets the owner (Owner not null) or the protected rights (Dacl not null) of
// the existing folder Path; the Win32 error code, 0 for success.
using TSetFolderSecurity = std::function<DWORD(const std::wstring& Path, PSID Owner, PACL Dacl)>;
// The default: SetNamedSecurityInfoW, which also passes inherited rights on
// to what the folder holds.
DWORD SetNamedFolderSecurity(const std::wstring& Path, PSID Owner, PACL Dacl);

// Makes `rights.Folder` with its rights. When it exists already, it must be a
// folder of its own (not a link to another place nor a file): it gets the
// Administrators as owner (so that no user who made it keeps the right to
// change its rights) and then its rights, through `setExisting`. Throws
// rtl::Exception naming the folder, with the system's words, when a step
// fails. True when the folder was made here, false when it existed.
bool ApplyFolderRights(const TFolderRights& rights, const TSetFolderSecurity& setExisting = SetNamedFolderSecurity);

}  // namespace setup
