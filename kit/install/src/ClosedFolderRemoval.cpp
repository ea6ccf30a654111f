#include "kit/ClosedFolderRemoval.h"

#include <windows.h>
// <windows.h> first: these need its types.
#include <aclapi.h>
#include <winternl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vcl/KernelHandle.h"
#include "vcl/ProtectedFolder.h"

namespace kit {

TReadHeldDescriptor ReadHeldDescriptor = &SystemReadHeldDescriptor;

vcl::TLocalMemory SystemReadHeldDescriptor(HANDLE Object)
{
    PSECURITY_DESCRIPTOR kept = nullptr;
    if (GetSecurityInfo(Object, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, nullptr, nullptr, &kept) != ERROR_SUCCESS)
        return {};
    return vcl::TLocalMemory(kept);
}

namespace {

// Deeper than any folder a setup unpacks: a tree beyond it stays.
constexpr int MaxDepth = 64;

struct TListed {
    std::wstring Name;
    DWORD Attributes = 0;
};

// What the folder held open as Folder (listing rights, synchronous) holds,
// "." and ".." left out; false when the listing fails part way.
bool ListHeld(HANDLE Folder, std::vector<TListed>& Entries)
{
    // FILE_ID_BOTH_DIR_INFO holds 64-bit fields: the buffer is aligned for them.
    std::vector<std::uint64_t> buffer(8192);
    for (;;) {
        if (!GetFileInformationByHandleEx(Folder, FileIdBothDirectoryInfo, buffer.data(),
                                          static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t))))
            return GetLastError() == ERROR_NO_MORE_FILES;
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
        for (;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes);
            std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..")
                Entries.push_back({std::move(name), entry->FileAttributes});
            if (entry->NextEntryOffset == 0)
                break;
            bytes += entry->NextEntryOffset;
        }
    }
}

// The attributes of what Object is itself (a link's own, where the system
// opens the link and not its target); false when they cannot be read.
bool HeldAttributes(HANDLE Object, DWORD& Attributes)
{
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(Object, FileAttributeTagInfo, &tag, sizeof tag))
        return false;
    Attributes = tag.FileAttributes;
    return true;
}

// The name of what Object holds within its volume ("\\folder\\name"): the
// name it was opened by on Windows; the target's under Wine, which opens
// what a Unix link names even where it was asked for the link itself.
bool HeldName(HANDLE Object, std::wstring& Name)
{
    std::vector<std::uint64_t> buffer((sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t)) / sizeof(std::uint64_t) + 1);
    auto* info = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
    if (!GetFileInformationByHandleEx(Object, FileNameInfo, info, static_cast<DWORD>(buffer.size() * 8)))
        return false;
    Name.assign(info->FileName, info->FileNameLength / sizeof(wchar_t));
    return true;
}

bool SameName(const std::wstring& A, const std::wstring& B)
{
    return A.size() == B.size() &&
           CompareStringOrdinal(A.c_str(), static_cast<int>(A.size()), B.c_str(), static_cast<int>(B.size()), TRUE) ==
               CSTR_EQUAL;
}

using NtCreateFileFn = LONG(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER, ULONG,
                                    ULONG, ULONG, ULONG, PVOID, ULONG);

// The child Name of the folder held as Parent, opened for deleting by that
// name inside that very folder (never by a path looked up again), the link
// itself where it is one; a folder also for listing. The kind must be the
// one listed: a file where a folder was listed is not opened.
vcl::TKernelHandle OpenChild(HANDLE Parent, const std::wstring& Name, bool Folder)
{
    // ntdll is in every process before its first line, and the function has
    // been there since the first Windows NT: only its declaration is missing.
    const auto create = reinterpret_cast<NtCreateFileFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtCreateFile")));
    if (!create || Name.empty() || Name.find_first_of(L"\\/:") != std::wstring::npos ||
        Name.size() * sizeof(wchar_t) > 0xFFFE)
        return {};
    UNICODE_STRING name{static_cast<USHORT>(Name.size() * sizeof(wchar_t)),
                        static_cast<USHORT>(Name.size() * sizeof(wchar_t)), const_cast<wchar_t*>(Name.c_str())};
    OBJECT_ATTRIBUTES attributes{};
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, Parent, nullptr);
    IO_STATUS_BLOCK status{};
    HANDLE child = nullptr;
    const ACCESS_MASK access =
        DELETE | SYNCHRONIZE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | (Folder ? FILE_LIST_DIRECTORY : 0);
    const ULONG options = FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT |
                          (Folder ? FILE_DIRECTORY_FILE : FILE_NON_DIRECTORY_FILE);
    // Without leave for others to delete or rename it while it is held.
    if (create(&child, access, &attributes, &status, nullptr, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN,
               options, nullptr, 0) < 0)
        return {};
    return vcl::TKernelHandle(child);
}

// Object goes when its last handle closes.
bool MarkDeleted(HANDLE Object)
{
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(Object, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// A read-only file cannot be marked for deletion: the attribute goes first.
bool ClearReadOnly(HANDLE File, DWORD Attributes)
{
    if (!(Attributes & FILE_ATTRIBUTE_READONLY))
        return true;
    FILE_BASIC_INFO basic{};  // times of zero: left as they are
    basic.FileAttributes = (Attributes & ~FILE_ATTRIBUTE_READONLY) ? (Attributes & ~FILE_ATTRIBUTE_READONLY)
                                                                    : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(File, FileBasicInfo, &basic, sizeof basic) != 0;
}

bool EmptyHeld(HANDLE Folder, const std::wstring& FolderName, int Depth);

// Deletes the child Entry of the folder held as Parent (named ParentName in
// its volume), a folder with what it holds. A link is never entered. The
// child's handle must hold the very entry listed: where it holds something
// of another name, or the listing and the handle disagree on whether it is
// a link or on its kind, it stays, since a delete through that handle would
// reach something else (Wine lists a Unix link to a folder as a link, one to
// a file as a plain file, and acts on the target through any handle).
bool DeleteChild(HANDLE Parent, const std::wstring& ParentName, const TListed& Entry, int Depth)
{
    const bool folder = (Entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool listedLink = (Entry.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const vcl::TKernelHandle child = OpenChild(Parent, Entry.Name, folder);
    DWORD held = 0;
    std::wstring name;
    if (!child || !HeldAttributes(child.Get(), held) || !HeldName(child.Get(), name) ||
        !SameName(name, ParentName + L"\\" + Entry.Name))
        return false;
    const bool heldLink = (held & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (heldLink != listedLink || ((held & FILE_ATTRIBUTE_DIRECTORY) != 0) != folder)
        return false;
    // A link shown as one by its own handle: that handle is the link, and
    // deleting it leaves its target alone.
    if (heldLink)
        return MarkDeleted(child.Get());
    if (folder)
        return EmptyHeld(child.Get(), name, Depth + 1) && MarkDeleted(child.Get());
    return ClearReadOnly(child.Get(), held) && MarkDeleted(child.Get());
}

// Empties the folder held as Folder; false when anything stays in it.
bool EmptyHeld(HANDLE Folder, const std::wstring& FolderName, int Depth)
{
    std::vector<TListed> entries;
    if (Depth > MaxDepth || !ListHeld(Folder, entries))
        return false;
    bool emptied = true;
    for (const TListed& entry : entries)
        emptied = DeleteChild(Folder, FolderName, entry, Depth) && emptied;
    return emptied;
}

}  // namespace

bool RemoveFolderClosedToOthers(const std::wstring& Folder, DWORD ListedAttributes) noexcept
{
    try {
        if (!(ListedAttributes & FILE_ATTRIBUTE_DIRECTORY) || (ListedAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return false;
        // Held without leave for others to delete or rename it: the folder
        // checked is the folder emptied and removed.
        const vcl::TKernelHandle folder(CreateFileW(
            Folder.c_str(), DELETE | READ_CONTROL | SYNCHRONIZE | FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY,
            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        // The folder held is the one named: its path within the volume is
        // Folder's after the drive ("C:").
        DWORD held = 0;
        std::wstring name;
        if (!folder || !HeldAttributes(folder.Get(), held) || !(held & FILE_ATTRIBUTE_DIRECTORY) ||
            (held & FILE_ATTRIBUTE_REPARSE_POINT) || Folder.size() < 3 || Folder[1] != L':' ||
            !HeldName(folder.Get(), name) || !SameName(name, Folder.substr(2)))
            return false;
        // Only SYSTEM and the Administrators can have put anything in it, or
        // can change it while it is emptied.
        const vcl::TLocalMemory descriptor = ReadHeldDescriptor ? ReadHeldDescriptor(folder.Get()) : nullptr;
        if (!descriptor || !vcl::DescriptorKeepsOthersOut(descriptor.get()))
            return false;
        return EmptyHeld(folder.Get(), name, 0) && MarkDeleted(folder.Get());
    } catch (...) {
        return false;
    }
}

}  // namespace kit
