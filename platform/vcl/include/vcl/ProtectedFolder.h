// Where a program with administrator rights puts what it writes and then
// runs, so that no other account can change it first:
//   HoldsAdministratorRights   this process acts with the Administrators group
//   AdminOnlyAccess            SDDL: SYSTEM and Administrators only, protected
//   DescriptorKeepsOthersOut   a descriptor lets nobody else change the object
//   AdminTempFolder            Windows' own temporary folder
//   SystemRandomBytes          random bytes from the system's generator
//   RandomNamePart             sixteen random hex digits for a fresh name
//   TMade, MakeCheckedFolder   a new folder, checked after it is made
//   KeepFolderProtected        an existing folder of ours, checked and mended
//   MakeCheckedFile            a new file, opened for writing, checked
//
// Header-only (but for the system library loading of vcl/DllSearch.h),
// without exceptions and without the C++ run-time library, so the loader
// stub uses it too.
#pragma once

#include <windows.h>
// <windows.h> first: these need its types.
#include <aclapi.h>
#include <sddl.h>

#include "vcl/DllSearch.h"
#include "vcl/KernelHandle.h"

namespace vcl {

// Full control for SYSTEM and for the Administrators group, handed down to
// everything inside; the list is protected (nothing is inherited from the
// parent folder) and the Administrators group owns the object, so no user
// account holds the owner's implicit right to change the list.
// (SDDL is ASCII text: a narrow literal costs the loader stub the fewest bytes.)
inline constexpr const char* AdminOnlyAccess = "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

namespace detail {

// A SID as the system lays it out: revision 1, the count of sub-authorities,
// the authority 5 (NT), then the sub-authorities. Compared and built from
// numbers, not from tables: the loader stub keeps its constant data small.
constexpr unsigned long long NtSidHead(unsigned Count) noexcept { return 0x0500000000000001ull | (Count << 8); }

inline bool HeadIs(const void* Sid, unsigned Count) noexcept
{
    unsigned long long head;
    __builtin_memcpy(&head, Sid, sizeof head);
    return head == NtSidHead(Count);
}

inline DWORD SubAuthority(const void* Sid, unsigned Index) noexcept
{
    DWORD value;
    __builtin_memcpy(&value, static_cast<const unsigned char*>(Sid) + 8 + 4 * Index, sizeof value);
    return value;
}

// S-1-5-32-544 (Administrators) or S-1-5-18 (SYSTEM).
inline bool IsAdministratorsOrSystem(const void* Sid) noexcept
{
    return Sid && ((HeadIs(Sid, 2) && SubAuthority(Sid, 0) == SECURITY_BUILTIN_DOMAIN_RID &&
                    SubAuthority(Sid, 1) == DOMAIN_ALIAS_RID_ADMINS) ||
                   (HeadIs(Sid, 1) && SubAuthority(Sid, 0) == SECURITY_LOCAL_SYSTEM_RID));
}

// S-1-5-32-544 (Administrators), built in place into Sid: no constant data,
// and no relocation of one, for the loader stub to carry.
inline void AdministratorsSid(DWORD (&Sid)[4]) noexcept
{
    Sid[0] = static_cast<DWORD>(NtSidHead(2));
    Sid[1] = static_cast<DWORD>(NtSidHead(2) >> 32);
    Sid[2] = SECURITY_BUILTIN_DOMAIN_RID;
    Sid[3] = DOMAIN_ALIAS_RID_ADMINS;
}

// What others may hold: reading, running and listing; every other right
// changes the object, its contents or its access list.
constexpr DWORD ReadingRights = READ_CONTROL | SYNCHRONIZE | FILE_READ_DATA | FILE_READ_EA | FILE_EXECUTE |
                                FILE_READ_ATTRIBUTES | GENERIC_READ | GENERIC_EXECUTE;

}  // namespace detail

// True when this process acts with the Administrators group enabled: an
// elevated token, an administrator's where User Account Control is off or
// absent (older Windows), the system account, and Wine's. An administrator's
// unelevated token holds the group for denying only, and so does not count.
// That is also the test for what the rights of AdminOnlyAccess let this
// process do itself.
inline bool HoldsAdministratorRights() noexcept
{
    DWORD administrators[4];
    detail::AdministratorsSid(administrators);
    BOOL member = FALSE;
    return CheckTokenMembership(nullptr, administrators, &member) && member;
}

// True when Descriptor (self-relative, as the system hands descriptors out)
// keeps every account but SYSTEM and Administrators from changing the
// object: its access list is protected and present, it is owned by one of
// the two, and no entry allows anyone else more than reading, running and
// listing. Entries that deny are harmless; an entry of any other kind fails
// the test. (Read from the descriptor's own layout: the loader stub saves
// the imports.)
inline bool DescriptorKeepsOthersOut(PSECURITY_DESCRIPTOR Descriptor) noexcept
{
    const auto* relative = static_cast<const SECURITY_DESCRIPTOR_RELATIVE*>(Descriptor);
    if (!relative || !(relative->Control & SE_SELF_RELATIVE) || !(relative->Control & SE_DACL_PROTECTED) ||
        !(relative->Control & SE_DACL_PRESENT) || !relative->Owner || !relative->Dacl)
        return false;
    const auto* base = static_cast<const unsigned char*>(Descriptor);
    if (!detail::IsAdministratorsOrSystem(base + relative->Owner))
        return false;
    const auto* list = reinterpret_cast<const ACL*>(base + relative->Dacl);
    const auto* entry = reinterpret_cast<const unsigned char*>(list + 1);
    const auto* end = reinterpret_cast<const unsigned char*>(list) + list->AclSize;
    for (WORD i = 0; i < list->AceCount; ++i) {
        const auto* header = reinterpret_cast<const ACE_HEADER*>(entry);
        if (entry + sizeof(ACE_HEADER) > end || header->AceSize < sizeof(ACE_HEADER) || entry + header->AceSize > end)
            return false;
        if (header->AceType != ACCESS_DENIED_ACE_TYPE) {
            const auto* allowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(entry);
            if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || header->AceSize < sizeof(ACCESS_ALLOWED_ACE))
                return false;
            if ((allowed->Mask & ~detail::ReadingRights) && !detail::IsAdministratorsOrSystem(&allowed->SidStart))
                return false;
        }
        entry += header->AceSize;
    }
    return true;
}

// Windows' own temporary folder, "<Windows folder>\Temp\", into Buffer; its
// length, 0 when it does not fit. Other accounts may make files and folders
// there, but may not delete or rename what they did not make: a protected
// object in it stays the object it was made. In the user's own temporary
// folder the user may delete and rename anything, whatever its own rights.
inline UINT AdminTempFolder(wchar_t* Buffer, UINT Size) noexcept
{
    // The shared Windows folder, also for a program in a terminal session.
    UINT length = GetSystemWindowsDirectoryW(Buffer, Size);
    if (length == 0 || length >= Size)
        return 0;
    if (Buffer[length - 1] == L'\\')
        --length;
    if (length + 7 > Size)
        return 0;
    // "\\Temp\\" and the end, written out (as above).
    wchar_t* end = Buffer + length;
    end[0] = L'\\';
    end[1] = L'T';
    end[2] = L'e';
    end[3] = L'm';
    end[4] = L'p';
    end[5] = L'\\';
    end[6] = 0;
    return length + 6;
}

// Length random bytes into Buffer from the system's preferred generator
// (BCryptGenRandom), from bcrypt.dll loaded now by its full path in the
// system folder; false when there are none. advapi32's RtlGenRandom
// (SystemFunction036) would do the same, but advapi32 hands that function on
// to cryptbase.dll, which is no known DLL: imported at load time, it would be
// looked for beside the program first, before the program's first line, and
// a copy planted in a Downloads folder would run in every setup started
// from there.
inline bool SystemRandomBytes(void* Buffer, ULONG Length) noexcept
{
    const HMODULE library = LoadSystemLibrary(L"bcrypt.dll");
    if (!library)
        return false;
    // BCryptGenRandom(no algorithm, Buffer, Length, BCRYPT_USE_SYSTEM_PREFERRED_RNG)
    using GenRandomFn = LONG(WINAPI*)(void*, unsigned char*, ULONG, ULONG);
    const auto generate =
        reinterpret_cast<GenRandomFn>(reinterpret_cast<void*>(GetProcAddress(library, "BCryptGenRandom")));
    constexpr ULONG systemPreferred = 0x00000002;
    const bool made = generate && generate(nullptr, static_cast<unsigned char*>(Buffer), Length, systemPreferred) >= 0;
    FreeLibrary(library);
    return made;
}

// Sixteen lower-case hex digits from the system's random source, and the
// end, into Digits: the part of a fresh folder's or file's name that nobody
// can guess and make first. False when the system gives no random bytes.
inline bool RandomNamePart(wchar_t (&Digits)[17]) noexcept
{
    unsigned char random[8];
    if (!SystemRandomBytes(random, sizeof random))
        return false;
    for (unsigned i = 0; i < 16; ++i) {
        const unsigned nibble = (random[i / 2] >> (i % 2 ? 0 : 4)) & 15;
        Digits[i] = static_cast<wchar_t>(nibble < 10 ? L'0' + nibble : L'a' + nibble - 10);
    }
    Digits[16] = 0;
    return true;
}

// True when Object (a handle with READ_CONTROL and FILE_READ_ATTRIBUTES) is a
// plain folder (or file) and no link to somewhere else, and, when AdminOnly,
// keeps others out as far as its system keeps access lists. A list that comes
// back protected was kept as it was given, and is read; a system that keeps
// none (a FAT volume; Wine, which derives the rights from the file's Unix
// mode) hands back one of its own making, never protected, and there is
// nothing of ours to compare.
inline bool MadeObjectIsSound(HANDLE Object, bool Folder, bool AdminOnly) noexcept
{
    BY_HANDLE_FILE_INFORMATION facts;
    if (!GetFileInformationByHandle(Object, &facts) || (facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        ((facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != Folder)
        return false;
    if (!AdminOnly)
        return true;
    PSECURITY_DESCRIPTOR kept = nullptr;
    if (GetSecurityInfo(Object, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, nullptr, nullptr, &kept) != ERROR_SUCCESS)
        return false;
    const bool sound = !(static_cast<const SECURITY_DESCRIPTOR_RELATIVE*>(kept)->Control & SE_DACL_PROTECTED) ||
                       DescriptorKeepsOthersOut(kept);
    LocalFree(kept);
    return sound;
}

enum class TMade {
    Made,       // made now, and checked
    NameTaken,  // something of that name was there already: try another name
    Failed,     // not made, or not what was asked for (GetLastError may say why)
};

// Makes the folder Path with the rights of Access (SDDL; nullptr: the rights
// the parent hands down) and checks what it got: a folder made by this very
// call (an existing one, or a link of that name, gives NameTaken), no link to
// another place, and, with Access, rights that keep others out. A folder that
// fails the check is removed again (only when empty: nothing else is touched).
inline TMade MakeCheckedFolder(const wchar_t* Path, const char* Access) noexcept
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (Access && !ConvertStringSecurityDescriptorToSecurityDescriptorA(Access, SDDL_REVISION_1, &descriptor, nullptr))
        return TMade::Failed;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const BOOL made = CreateDirectoryW(Path, Access ? &attributes : nullptr);
    const DWORD error = GetLastError();
    LocalFree(descriptor);
    if (!made)
        return error == ERROR_ALREADY_EXISTS ? TMade::NameTaken : TMade::Failed;
    const TKernelHandle folder(CreateFileW(Path, READ_CONTROL | FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                           nullptr));
    if (folder && MadeObjectIsSound(folder.Get(), true, Access != nullptr))
        return TMade::Made;
    RemoveDirectoryW(Path);
    return TMade::Failed;
}

// For a folder this system made earlier with the rights of Access (SDDL)
// and keeps using: true when Path is a plain folder, no link to another
// place, whose rights keep others out as far as its system keeps access
// lists; rights that do not (the folder of an older version, made with the
// owner the system chose) are set to Access again first.
inline bool KeepFolderProtected(const wchar_t* Path, const char* Access) noexcept
{
    const TKernelHandle folder(CreateFileW(Path, READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                           nullptr));
    if (!folder || !MadeObjectIsSound(folder.Get(), true, false))
        return false;
    if (MadeObjectIsSound(folder.Get(), true, true))
        return true;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(Access, SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    PSID owner = nullptr;
    PACL list = nullptr;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    const bool set = GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) &&
                     GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) &&
                     SetSecurityInfo(folder.Get(), SE_FILE_OBJECT,
                                     OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                         PROTECTED_DACL_SECURITY_INFORMATION,
                                     owner, nullptr, list, nullptr) == ERROR_SUCCESS;
    LocalFree(descriptor);
    return set && MadeObjectIsSound(folder.Get(), true, true);
}

// Makes the file Path, which must not exist yet, with the rights of Access
// (as for MakeCheckedFolder), checks it the same way and returns it open for
// writing; empty when it cannot be made (GetLastError: ERROR_FILE_EXISTS when
// the name was taken) or fails the check (then it is deleted again).
inline TKernelHandle MakeCheckedFile(const wchar_t* Path, const char* Access) noexcept
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (Access && !ConvertStringSecurityDescriptorToSecurityDescriptorA(Access, SDDL_REVISION_1, &descriptor, nullptr))
        return {};
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    TKernelHandle file(CreateFileW(Path, GENERIC_WRITE | READ_CONTROL | FILE_READ_ATTRIBUTES, 0,
                                   Access ? &attributes : nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    const DWORD error = GetLastError();
    LocalFree(descriptor);
    if (!file) {
        SetLastError(error);
        return {};
    }
    if (MadeObjectIsSound(file.Get(), false, Access != nullptr))
        return file;
    file.Reset();
    DeleteFileW(Path);
    SetLastError(ERROR_ACCESS_DENIED);
    return {};
}

}  // namespace vcl
