#include "kit/RunRecord.h"

#include <windows.h>


#include <algorithm>
#include <optional>
#include <vector>

#include "kit/CleanupBatch.h"
#include "kit/ClosedFolderRemoval.h"
#include "kit/FileCalls.h"
#include "kit/InstallState.h"
#include "kit/RunRecordKey.h"
#include "kit/UninstallEntries.h"
#include "kit/UninstallListUpdate.h"
#include "kit/archive/TempFileName.h"
#include "kit/routines_Registry.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/Unicode.h"
#include "vcl/ProtectedFolder.h"
#include "vcl/Registry.h"

namespace kit {

namespace {

constexpr int MachineRoot = 4;  // HKEY_LOCAL_MACHINE in the kit's root index

// The text value Name of the key Key, when it is one.
std::optional<std::string> ReadText(const std::string& Key, const std::string& Name)
{
    vcl::TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly(Key) || registry.GetDataType(Name) != vcl::rdString)
        return std::nullopt;
    return registry.ReadString(Name);
}

// The record's values named "1", "2", ... in order, up to the first missing.
std::vector<std::string> RecordEntries()
{
    std::vector<std::string> entries;
    for (int n = 1;; ++n) {
        std::optional<std::string> entry = ReadText(RunRecordKey, std::to_string(n));
        if (!entry)
            return entries;
        entries.push_back(std::move(*entry));
    }
}

// Written through to the disk: the record is there before the work it
// announces is. The key is the one Begin made with its rights: a value is
// never written to a key made here with the rights handed down.
bool WriteRecordValue(const std::string& Name, const std::string& Text) noexcept
{
    try {
        vcl::TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!registry.OpenKey(RunRecordKey, false))
            return false;
        registry.LazyWrite = false;
        registry.WriteString(Name, Text);
        registry.CloseKey();
        return true;
    } catch (...) {
        return false;
    }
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

// True when what the entry names goes at the next start of Windows.
bool RemoveEntry(const std::string& Entry)
{
    if (Entry.size() < 2)
        return false;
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
            return false;
        const std::string aside = text.substr(0, bar);
        const std::string path = text.substr(bar + 1);
        if (!Exists(aside))
            return false;
        // Killed between the two renames of a replacement: the old copy
        // takes its name back. Otherwise the new copy stands and the old
        // one goes (at the next start, when a program still holds it).
        if (!Exists(path))
            FileMove(aside, path, MOVEFILE_WRITE_THROUGH);
        // (A copy a running program still maps goes at the next start.)
        else if (!DeleteEvenReadOnly(aside) && Exists(aside))
            return MoveFileExW(rtl::Utf8ToWide(aside).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
        break;
    }
    default:
        break;
    }
    return false;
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
        if (std::optional<std::string> program = ReadText(std::string(InstanceRootKey) + "\\" + name, "Path"))
            programs.push_back(std::move(*program));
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
// key names: each only when it is shown to be closed to other accounts, on
// the handle that then empties it. The record's name of a folder is no
// proof: the folder may have gone (a disk cleanup) and another account may
// have made one of that name since.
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
    std::vector<std::pair<std::wstring, DWORD>> orphans;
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
        if (Inside(Killed, folderText) || !stillNamed)
            orphans.emplace_back(folder, found.dwFileAttributes);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const auto& [folder, attributes] : orphans)
        RemoveFolderClosedToOthers(folder, attributes);
}

}  // namespace

void TRunRecord::Begin(const std::string& Program) noexcept
{
    RegDeleteKeyTree(MachineRoot, RunRecordKey);
    entries_ = 0;
    open_ = MakeRunRecordKey() && WriteRecordValue("Program", Program);
    if (!open_)
        RegDeleteKeyTree(MachineRoot, RunRecordKey);
}

void TRunRecord::NoteInstance(const std::string& InstanceKey) noexcept
{
    if (open_ && !InstanceKey.empty())
        WriteRecordValue("Instance", InstanceKey);
}

void TRunRecord::NoteEntry(char Kind, const std::string& Text) noexcept
{
    if (open_ && WriteRecordValue(std::to_string(entries_ + 1), std::string(1, Kind) + Text))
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
    RegDeleteKeyTree(MachineRoot, RunRecordKey);
    open_ = false;
    entries_ = 0;
}

bool SweepKilledRun(const std::string& OwnProgram) noexcept
{
    bool atNextStart = false;
    try {
        const std::optional<std::string> instance = ReadText(RunRecordKey, "Instance");
        const std::optional<std::string> program = ReadText(RunRecordKey, "Program");
        const std::vector<std::string> entries = RecordEntries();
        // The latest first: a set-aside copy goes back before the folder
        // around it is looked at again.
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            try {
                atNextStart = RemoveEntry(*entry) || atNextStart;
            } catch (...) {
            }
        }
        for (const std::string& entry : entries)
            if (entry.size() > 1 && entry.front() == 'K')
                ListAgain(entry.substr(1), entries);
        if (instance && !instance->empty())
            RegDeleteKeyTree(MachineRoot, *instance);
        RegDeleteKeyTree(MachineRoot, RunRecordKey);
        RemoveLoaderFolders(OwnProgram, program.value_or(std::string()));
    } catch (...) {
        // What cannot be removed now stays for the next run.
    }
    return atNextStart;
}

}  // namespace kit
