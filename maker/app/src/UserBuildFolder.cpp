// One user's build folder below the shared build folder: its rights, the
// test of a folder found under its name, and the folder held while a Create
// uses it.
#include <maker/UserBuildFolder.h>

#include <maker/FileMessages.h>
#include <maker/LumNames.h>
#include <maker/SaverNames.h>

#include <rtl/Exception.h>
#include <rtl/FileUtils.h>
#include <rtl/Unicode.h>
#include <vcl/ProtectedFolder.h>

#include <windows.h>
// <windows.h> first: these need its types.
#include <aclapi.h>
#include <sddl.h>

#include <utility>

namespace maker {

namespace {

// What anyone may hold on a user's folder: reading, running and listing.
constexpr ACCESS_MASK kReadingRights = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE | GENERIC_READ | GENERIC_EXECUTE;

bool MayChangeWhatUserMakes(PSID trustee, PSID user)
{
    return EqualSid(trustee, user) || IsWellKnownSid(trustee, WinLocalSystemSid) ||
           IsWellKnownSid(trustee, WinBuiltinAdministratorsSid) || IsWellKnownSid(trustee, WinCreatorOwnerSid);
}

std::wstring WithoutTrailingBackslash(const std::string& folder)
{
    return rtl::Utf8ToWide(rtl::ExcludeTrailingPathDelimiter(folder));
}

// Makes `folder` with the user's rights: 0, or the system's error code.
DWORD MakeUsersFolder(const std::string& folder, std::string_view userSid, const TBuildFolderSystem& system)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(rtl::Utf8ToWide(UserBuildFolderAccess(userSid)).c_str(),
                                                              SDDL_REVISION_1, &descriptor, nullptr))
        return GetLastError();
    const vcl::TLocalMemory ownDescriptor(descriptor);
    return system.MakeFolder(WithoutTrailingBackslash(folder), descriptor);
}

// The folder itself (a link is opened, not followed), shared for reading and
// writing what it holds but not for being renamed or removed; empty when it
// is not a folder of its own.
vcl::TKernelHandle HoldFolder(const std::string& folder, const TBuildFolderSystem& system)
{
    vcl::TKernelHandle held(CreateFileW(WithoutTrailingBackslash(folder).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!held)
        return {};
    const DWORD attributes = system.Attributes(held.Get());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return {};
    return held;
}

bool IsLeftToUser(HANDLE folder, std::string_view userSid, const TBuildFolderSystem& system)
{
    PSID user = nullptr;
    if (!ConvertStringSidToSidW(rtl::Utf8ToWide(userSid).c_str(), &user))
        return false;
    const vcl::TLocalMemory ownUser(user);
    const vcl::TLocalMemory rights = system.Rights(folder);
    return rights && IsUsersAlone(rights.get(), user);
}

}  // namespace

std::string UserBuildFolderAccess(std::string_view userSid)
{
    const std::string sid(userSid);
    return "O:" + sid + "D:P(A;OICI;FA;;;" + sid + ")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
}

bool IsUsersAlone(PSECURITY_DESCRIPTOR descriptor, PSID user)
{
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!descriptor || !GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !owner ||
        !EqualSid(owner, user))
        return false;
    BOOL present = FALSE;
    PACL list = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) || !present || !list)
        return false;
    for (DWORD i = 0; i < list->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(list, i, &entry))
            return false;
        const BYTE kind = static_cast<const ACE_HEADER*>(entry)->AceType;
        if (kind == ACCESS_DENIED_ACE_TYPE)
            continue;
        if (kind != ACCESS_ALLOWED_ACE_TYPE)
            return false;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        if ((allowed->Mask & ~kReadingRights) && !MayChangeWhatUserMakes(&allowed->SidStart, user))
            return false;
    }
    return true;
}

TBuildFolderSystem WindowsBuildFolderSystem()
{
    TBuildFolderSystem system;
    system.MakeFolder = [](const std::wstring& path, PSECURITY_DESCRIPTOR descriptor) -> DWORD {
        SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
        return CreateDirectoryW(path.c_str(), &attributes) ? ERROR_SUCCESS : GetLastError();
    };
    system.Attributes = [](HANDLE folder) -> DWORD {
        BY_HANDLE_FILE_INFORMATION facts{};
        return GetFileInformationByHandle(folder, &facts) ? facts.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
    };
    system.Rights = [](HANDLE folder) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
            descriptor = nullptr;
        return vcl::TLocalMemory(descriptor);
    };
    return system;
}

// ----------------------------------------------------------------- TUserBuildFolder

TUserBuildFolder::TUserBuildFolder(std::string path, vcl::TKernelHandle held, bool fresh) noexcept
    : path_(std::move(path)), held_(std::move(held)), fresh_(fresh)
{}

TUserBuildFolder::TUserBuildFolder(TUserBuildFolder&& other) noexcept
    : path_(std::move(other.path_)), held_(std::move(other.held_)), fresh_(std::exchange(other.fresh_, false))
{}

TUserBuildFolder& TUserBuildFolder::operator=(TUserBuildFolder&& other) noexcept
{
    if (this != &other) {
        Release();
        path_ = std::move(other.path_);
        held_ = std::move(other.held_);
        fresh_ = std::exchange(other.fresh_, false);
    }
    return *this;
}

TUserBuildFolder::~TUserBuildFolder() { Release(); }

void TUserBuildFolder::Release() noexcept
{
    held_.Reset();
    // Only an empty folder goes: what is left in it stays where it was.
    if (fresh_)
        RemoveDirectoryW(WithoutTrailingBackslash(path_).c_str());
    fresh_ = false;
}

std::optional<TUserBuildFolder> TUserBuildFolder::OpenOwn(std::string_view userSid, const TBuildFolderSystem& system)
{
    std::string folder = UserBuildFolder(userSid);
    const DWORD made = MakeUsersFolder(folder, userSid, system);
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS)
        return std::nullopt;
    vcl::TKernelHandle held = HoldFolder(folder, system);
    // Made now, the folder has the rights it was made with; found, it is
    // used only when they leave it to this user.
    if (!held || (made == ERROR_ALREADY_EXISTS && !IsLeftToUser(held.Get(), userSid, system)))
        return std::nullopt;
    return TUserBuildFolder(std::move(folder), std::move(held), false);
}

TUserBuildFolder TUserBuildFolder::MakeFresh(std::string_view userSid, const TBuildFolderSystem& system)
{
    DWORD error = ERROR_ALREADY_EXISTS;
    for (int attempt = 0; attempt < 100 && error == ERROR_ALREADY_EXISTS; ++attempt) {
        wchar_t digits[17];
        if (!vcl::RandomNamePart(digits)) {
            error = GetLastError();
            break;
        }
        std::string folder = FreshBuildFolder(userSid, rtl::WideToUtf8(digits));
        error = MakeUsersFolder(folder, userSid, system);
        if (error != ERROR_SUCCESS)
            continue;
        if (vcl::TKernelHandle held = HoldFolder(folder, system))
            return TUserBuildFolder(std::move(folder), std::move(held), true);
        error = ERROR_DIRECTORY;
        RemoveDirectoryW(WithoutTrailingBackslash(folder).c_str());
    }
    throw rtl::EFCreateError(
        BuildFolderNotMadeMessage(rtl::ExcludeTrailingPathDelimiter(kWorkFolder), rtl::SystemErrorText(error)));
}

}  // namespace maker
