#include "kit/RunRecord.h"

#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "kit/CleanupBatch.h"
#include "kit/InUseReplacement.h"
#include "kit/InstallState.h"
#include "kit/UninstallEntries.h"
#include "kit/UninstallListUpdate.h"
#include "kit/archive/TempFileName.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/Unicode.h"
#include "vcl/KernelHandle.h"
#include "vcl/LocalMemory.h"
#include "vcl/ProtectedFolder.h"
#include "vcl/Registry.h"

namespace kit {

namespace {

std::wstring KeyPathOf(std::string_view Path)
{
    // The kit names keys with a leading backslash; the system does not.
    while (!Path.empty() && Path.front() == '\\')
        Path.remove_prefix(1);
    return rtl::Utf8ToWide(Path);
}

// An open key of HKEY_LOCAL_MACHINE, closed with its owner.
class TKey {
public:
    TKey(const char* Path, bool Create) noexcept
    {
        const std::wstring path = KeyPathOf(Path);
        const LSTATUS status = Create ? RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                                        KEY_READ | KEY_WRITE, nullptr, &key_, nullptr)
                                      : RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key_);
        if (status != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~TKey()
    {
        if (key_)
            RegCloseKey(key_);
    }
    TKey(const TKey&) = delete;
    TKey& operator=(const TKey&) = delete;
    explicit operator bool() const noexcept { return key_ != nullptr; }

    // Written and flushed: the record must be on the disk before the work
    // it announces is.
    bool Write(const std::wstring& Name, const std::string& Text) const noexcept
    {
        try {
            const std::wstring data = rtl::Utf8ToWide(Text);
            const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
            return RegSetValueExW(key_, Name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                  bytes) == ERROR_SUCCESS &&
                   RegFlushKey(key_) == ERROR_SUCCESS;
        } catch (...) {
            return false;
        }
    }
    std::optional<std::string> Read(const wchar_t* Name) const
    {
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExW(key_, Name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
            return std::nullopt;
        std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        if (RegQueryValueExW(key_, Name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        data.resize(wcsnlen(data.c_str(), data.size()));
        return rtl::WideToUtf8(data);
    }
    // The values named "1", "2", ... in order, up to the first that is missing.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> entries;
        for (int n = 1;; ++n) {
            const std::optional<std::string> entry = Read(std::to_wstring(n).c_str());
            if (!entry)
                return entries;
            entries.push_back(*entry);
        }
    }

private:
    HKEY key_ = nullptr;
};

void DeleteRecordKey() noexcept
{
    const std::wstring path = KeyPathOf(RunRecordKey);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
}

bool Exists(const std::string& Path) { return GetFileAttributesW(rtl::Utf8ToWide(Path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// The compressor's temporary files in Folder.
void RemoveTempFiles(const std::string& Folder)
{
    const std::string folder = rtl::IncludeTrailingPathDelimiter(Folder);
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(rtl::Utf8ToWide(folder + "~*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = rtl::WideToUtf8(found.cFileName);
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsTempFileName(name))
            DeleteEvenReadOnly(folder + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void RemoveEntry(const std::string& Entry)
{
    if (Entry.size() < 2)
        return;
    const std::string text = Entry.substr(1);
    switch (Entry.front()) {
    case 'T':
        RemoveTempFiles(text);
        break;
    case 'F':
        DeleteEvenReadOnly(text);
        break;
    case 'A': {
        const std::size_t bar = text.find('|');
        if (bar == std::string::npos)
            return;
        const std::string aside = text.substr(0, bar);
        const std::string path = text.substr(bar + 1);
        if (!Exists(aside))
            return;
        // Killed between the two renames of a replacement: the old copy
        // takes its name back. Otherwise the new copy stands and the old
        // one goes (at the next start, when a program still holds it).
        if (!Exists(path))
            FileMove(aside, path, MOVEFILE_WRITE_THROUGH);
        else
            DropSetAsideFile(rtl::ExtractFileDir(aside), rtl::ExtractFileName(aside));
        break;
    }
    default:
        break;
    }
}

// The earlier items ("L" entries) of the lists under Key that the lists do
// not hold now, and that are still on the disk, listed again.
void ListAgain(const std::string& Key, const std::vector<std::string>& Entries)
{
    std::vector<std::string> listedNow;
    for (const uninstall_layout::ListedEntry& entry :
         uninstall_layout::ListedEntries(ReadUninstallLists(Key).Subkeys))
        listedNow.push_back(entry.Path);
    for (const std::string& entry : Entries) {
        if (entry.size() < 4 || entry.front() != 'L')
            continue;
        const std::string path = entry.substr(3);
        if (!Exists(path) || std::ranges::any_of(listedNow, [&](const std::string& p) { return rtl::SameText(p, path); }))
            continue;
        try {
            if (entry[1] == 'D')
                RecordUninstallFolderEntry(Key, path);
            else if (entry[1] == 'S')
                RecordUninstallServerEntry(Key, path, entry[2] == '1');
            else
                RecordUninstallFileEntry(Key, path);
            listedNow.push_back(path);
        } catch (...) {
            // This item stays unlisted; the others are listed all the same.
        }
    }
}

// Deletes Folder and everything in it. A link inside (a junction, a
// symbolic link) is removed as a link: what it points to is never entered.
void DeleteTree(const std::wstring& Folder)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((Folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = Folder + L"\\" + name;
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            } else if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                RemoveDirectoryW(path.c_str());
            } else {
                DeleteTree(path);
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(Folder.c_str());
}

// A plain folder (no link to another place) whose rights let nobody but
// SYSTEM and Administrators change it: as a loader with administrator
// rights makes its folder. No other account can have put it there, nor
// swap it for a link before it is removed.
bool KeepsOthersOut(const std::wstring& Folder)
{
    const vcl::TKernelHandle folder(CreateFileW(Folder.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                                nullptr));
    BY_HANDLE_FILE_INFORMATION facts{};
    if (!folder || !GetFileInformationByHandle(folder.Get(), &facts) ||
        (facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    PSECURITY_DESCRIPTOR kept = nullptr;
    if (GetSecurityInfo(folder.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, nullptr, nullptr, &kept) != ERROR_SUCCESS)
        return false;
    const vcl::TLocalMemory owned(kept);
    return vcl::DescriptorKeepsOthersOut(kept);
}

// The programs the instance keys name ("Path"): a run that waits for the
// restart, or a failed one that a later run of the same file resumes.
std::vector<std::string> ProgramsOfInstanceKeys()
{
    std::vector<std::string> programs;
    vcl::TRegistry root(KEY_READ);
    root.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!root.OpenKeyReadOnly(InstanceRootKey))
        return programs;
    const std::vector<std::string> names = root.GetKeyNames();
    root.CloseKey();
    for (const std::string& name : names) {
        const std::string path = std::string(InstanceRootKey) + "\\" + name;
        const TKey key(path.c_str(), false);
        if (const std::optional<std::string> program = key ? key.Read(L"Path") : std::nullopt)
            programs.push_back(*program);
    }
    return programs;
}

bool Inside(const std::string& Path, const std::string& Folder)
{
    const std::string folder = rtl::IncludeTrailingPathDelimiter(Folder);
    return Path.size() > folder.size() && rtl::SameText(Path.substr(0, folder.size()), folder);
}

// Removes the loader's folder of the killed run's program (Killed: empty
// when no run was killed), and every other loader's folder that no instance
// key names and that keeps others out.
void RemoveLoaderFolders(const std::string& OwnProgram, const std::string& Killed)
{
    wchar_t temp[MAX_PATH + 1];
    const UINT length = vcl::AdminTempFolder(temp, MAX_PATH + 1);
    if (length == 0)
        return;
    const std::wstring tempFolder(temp, length);
    const std::vector<std::string> named = ProgramsOfInstanceKeys();
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((tempFolder + L"tvl*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::wstring> orphans;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !IsLoaderFolderName(rtl::WideToUtf8(found.cFileName)))
            continue;
        const std::wstring folder = tempFolder + found.cFileName;
        const std::string folderText = rtl::WideToUtf8(folder);
        if (Inside(OwnProgram, folderText))
            continue;
        bool stillNamed = false;
        for (const std::string& program : named)
            stillNamed = stillNamed || Inside(program, folderText);
        if (Inside(Killed, folderText) || (!stillNamed && KeepsOthersOut(folder)))
            orphans.push_back(folder);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const std::wstring& folder : orphans)
        DeleteTree(folder);
}

}  // namespace

void TRunRecord::Begin(const std::string& Program) noexcept
{
    DeleteRecordKey();
    entries_ = 0;
    const TKey key(RunRecordKey, true);
    open_ = key && key.Write(L"Program", Program);
}

void TRunRecord::NoteInstance(const std::string& InstanceKey) noexcept
{
    if (!open_ || InstanceKey.empty())
        return;
    const TKey key(RunRecordKey, true);
    if (key)
        key.Write(L"Instance", InstanceKey);
}

void TRunRecord::NoteEntry(char Kind, const std::string& Text) noexcept
{
    if (!open_)
        return;
    const TKey key(RunRecordKey, true);
    if (key && key.Write(std::to_wstring(entries_ + 1), std::string(1, Kind) + Text))
        ++entries_;
}

void TRunRecord::NoteTempFolder(const std::string& Folder) noexcept { NoteEntry('T', Folder); }

void TRunRecord::NoteScratchFile(const std::string& Path) noexcept { NoteEntry('F', Path); }

void TRunRecord::NoteSetAside(const std::string& SetAside, const std::string& Path) noexcept
{
    NoteEntry('A', SetAside + "|" + Path);
}

void TRunRecord::NoteEarlierLists(const std::string& Key, const std::vector<TEarlierEntry>& Entries) noexcept
{
    if (Entries.empty())
        return;
    NoteEntry('K', Key);
    for (const TEarlierEntry& entry : Entries) {
        const char kind = entry.Kind == uninstall_layout::ListKind::Folder   ? 'D'
                          : entry.Kind == uninstall_layout::ListKind::Server ? 'S'
                                                                             : 'F';
        NoteEntry('L', std::string{kind, entry.ProgramServer ? '1' : '0'} + entry.Path);
    }
}

void TRunRecord::End() noexcept
{
    if (!open_)
        return;
    DeleteRecordKey();
    open_ = false;
    entries_ = 0;
}

void SweepKilledRun(const std::string& OwnProgram) noexcept
{
    try {
        std::optional<std::string> instance;
        std::optional<std::string> program;
        std::vector<std::string> entries;
        {
            const TKey record(RunRecordKey, false);
            if (record) {
                instance = record.Read(L"Instance");
                program = record.Read(L"Program");
                entries = record.Entries();
            }
        }
        // The latest first: a set-aside copy goes back before the folder
        // around it is looked at again.
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            try {
                RemoveEntry(*entry);
            } catch (...) {
            }
        }
        for (const std::string& entry : entries)
            if (entry.size() > 1 && entry.front() == 'K')
                ListAgain(entry.substr(1), entries);
        if (instance && !instance->empty()) {
            const std::wstring path = KeyPathOf(*instance);
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
        }
        DeleteRecordKey();
        RemoveLoaderFolders(OwnProgram, program.value_or(std::string()));
    } catch (...) {
        // What cannot be removed now stays for the next run.
    }
}

}  // namespace kit
