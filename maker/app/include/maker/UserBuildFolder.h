// UserBuildFolder.h - the folder below the shared build folder in which one
// user's Create writes its files.
//   UserBuildFolderAccess   the rights the maker gives that folder (SDDL)
//   IsUsersAlone            an owner and rights that leave a folder to one user
//   TBuildFolderSystem      the system calls behind the folder (tests stand in
//                           for them where Wine keeps no rights and makes no links)
//   TUserBuildFolder        the folder of one Create, held open while it is used
//
// Every user of the computer may make folders in the shared build folder,
// and nobody but the administrators may put files there. Each user builds in
// a folder named after the user's security identifier, which the maker makes
// with full control for that user, SYSTEM and the Administrators and for
// nobody else: what one user's Create leaves there stops no other user's, and
// nobody else can change what it packs. Another user may make a folder of
// that name first, or a file or a link; such a folder, or one whose rights
// let others change it, is not used: the Create then builds in a folder of a
// fresh name, which it removes again when it is done.
#pragma once

#include <windows.h>

#include <vcl/KernelHandle.h>
#include <vcl/LocalMemory.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace maker {

// The rights of a user's build folder: the user owns it; the user, SYSTEM
// and the Administrators have full control of it and of what it holds,
// nobody else any right; nothing comes from the shared folder above.
std::string UserBuildFolderAccess(std::string_view userSid);

// True when `descriptor` (its owner and access list) leaves a folder to the
// user `user` alone: that user owns it, and no entry allows anyone but that
// user, SYSTEM and the Administrators more than reading, running and
// listing (an entry for the creator of what is made inside passes: only
// those may make anything there). Entries that deny are harmless; an entry
// of another kind, no owner or no access list (which lets everyone do
// anything) fail the test.
bool IsUsersAlone(PSECURITY_DESCRIPTOR descriptor, PSID user);

// The system calls behind a user's build folder.
struct TBuildFolderSystem {
    // Makes the folder `path` with `descriptor`: 0, or the system's error code.
    std::function<DWORD(const std::wstring& path, PSECURITY_DESCRIPTOR descriptor)> MakeFolder;
    // The attributes of the open folder; INVALID_FILE_ATTRIBUTES when they cannot be read.
    std::function<DWORD(HANDLE folder)> Attributes;
    // The owner and access list of the open folder; empty when they cannot be read.
    std::function<vcl::TLocalMemory(HANDLE folder)> Rights;
};
// The calls of Windows itself.
TBuildFolderSystem WindowsBuildFolderSystem();

// The folder one Create builds in, held open (for listing, not for deleting)
// so that nobody can rename or remove it meanwhile. A folder of a fresh name
// is removed when its owner lets it go, once the Create has emptied it.
class TUserBuildFolder {
public:
    // The folder named after the user (UserBuildFolder): made now with
    // UserBuildFolderAccess, or one of that name kept when it is a folder of
    // its own (no link to another place, no file) whose rights IsUsersAlone
    // leaves to the user. Nothing when there is none to use.
    static std::optional<TUserBuildFolder> OpenOwn(std::string_view userSid, const TBuildFolderSystem& system);
    // A folder of a fresh name for the user (FreshBuildFolder), made now with
    // UserBuildFolderAccess. Throws rtl::EFCreateError with
    // BuildFolderNotMadeMessage when none can be made.
    static TUserBuildFolder MakeFresh(std::string_view userSid, const TBuildFolderSystem& system);

    TUserBuildFolder(TUserBuildFolder&& other) noexcept;
    TUserBuildFolder& operator=(TUserBuildFolder&& other) noexcept;
    TUserBuildFolder(const TUserBuildFolder&) = delete;
    TUserBuildFolder& operator=(const TUserBuildFolder&) = delete;
    ~TUserBuildFolder();

    // The folder, with a trailing backslash.
    const std::string& Path() const noexcept { return path_; }
    // Made under a fresh name for this Create alone.
    bool Fresh() const noexcept { return fresh_; }

private:
    TUserBuildFolder(std::string path, vcl::TKernelHandle held, bool fresh) noexcept;
    void Release() noexcept;

    std::string path_;
    vcl::TKernelHandle held_;
    bool fresh_ = false;
};

}  // namespace maker
