#include "kit/InstallJournal.h"

#include <windows.h>

#include <algorithm>
#include <ranges>
#include <utility>

#include "kit/InUseReplacement.h"
#include "kit/InstallDriver.h"
#include "kit/RegistryKeyImage.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/Unicode.h"

namespace kit {

TInstallJournal::TInstallJournal() = default;
TInstallJournal::~TInstallJournal() = default;

void TInstallJournal::Begin(const std::string& RegistryKey)
{
    entries_.clear();
    leftovers_.clear();
    leftOnDisk_.clear();
    key_ = std::make_unique<TRegistryKeyImage>(RegistryKey);
    open_ = true;
}

void TInstallJournal::NoteNewFolder(const std::string& Folder)
{
    entries_.push_back({TKind::NewFolder, Folder, {}, {}, {}});
}

void TInstallJournal::NoteNewFile(const std::string& Path) { entries_.push_back({TKind::NewFile, Path, {}, {}, {}}); }

void TInstallJournal::NoteReplacedFile(const std::string& Folder, const std::string& Name,
                                       const std::string& SetAsideName)
{
    entries_.push_back({TKind::Replaced, Folder, Name, SetAsideName, {}});
}

void TInstallJournal::NoteWaitingCopy(const std::string& Path, const TRestartSchedule& Schedule)
{
    entries_.push_back({TKind::Waiting, Path, {}, {}, Schedule});
}

void TInstallJournal::Keep() noexcept
{
    const std::vector<TEntry> entries = std::exchange(entries_, {});
    key_.reset();
    open_ = false;
    for (const TEntry& entry : entries) {
        if (entry.Kind != TKind::Replaced)
            continue;
        try {
            DropSetAsideFile(entry.Folder, entry.SetAsideName);
        } catch (...) {
            // The old copy stays beside its new one; the others go all the same.
        }
    }
}

void TInstallJournal::Undo() noexcept
{
    const std::vector<TEntry> entries = std::exchange(entries_, {});
    const std::unique_ptr<TRegistryKeyImage> key = std::move(key_);
    open_ = false;
    for (const TEntry& entry : entries | std::views::reverse) {
        try {
            UndoEntry(entry);
        } catch (...) {
            // This step's file stays as it is; the next one is undone all the same.
        }
    }
    try {
        if (key)
            key->Restore();
    } catch (...) {
    }
}

void TInstallJournal::UndoEntry(const TEntry& Entry)
{
    switch (Entry.Kind) {
    case TKind::NewFolder: {
        if (RemoveDirectoryW(rtl::Utf8ToWide(Entry.Folder).c_str()) || !rtl::DirectoryExists(Entry.Folder))
            break;
        // Kept by a file that goes at the next start: the folder goes after
        // it then (Windows removes a folder only when it is empty).
        const std::string inside = rtl::IncludeTrailingPathDelimiter(Entry.Folder);
        if (std::ranges::any_of(
                leftovers_,
                [&](const TUndoLeftover& Left) { return Left.AtNextStart && rtl::StartsText(inside, Left.Path); }) &&
            RestartMove)
            RestartMove(Entry.Folder, {});
        break;
    }
    case TKind::Waiting:
        // Windows must not move anything in its place at the next start: a
        // later copy may carry the name by then. Its move is withdrawn by
        // deleting the waiting copy (Windows' list is never written back).
        if (!WithdrawSchedule(Entry.Schedule) && Entry.Schedule.Way == TRestartSchedule::SystemMove &&
            rtl::FileExists(Entry.Schedule.Existing)) {
            // A program holds the waiting copy: the move stands, and this
            // run's copy takes the file's place at the next start. Said so.
            leftOnDisk_.push_back(Entry.Schedule.New);
            leftovers_.push_back({Entry.Schedule.New, false});
            break;
        }
        [[fallthrough]];
    case TKind::NewFile:
        if (!DeleteEvenReadOnly(Entry.Folder) && rtl::FileExists(Entry.Folder))
            Leave(Entry.Folder, Entry.Folder, {}, {});
        break;
    case TKind::Replaced: {
        if (RestoreSetAsideFile(Entry.Folder, Entry.SetAsideName, Entry.Name))
            break;
        const std::string folder = rtl::IncludeTrailingPathDelimiter(Entry.Folder);
        const std::string aside = folder + Entry.SetAsideName;
        // With its old copy gone, the new one is all there is of the file.
        if (!rtl::FileExists(aside)) {
            leftOnDisk_.push_back(folder + Entry.Name);
            leftovers_.push_back({folder + Entry.Name, false});
        } else {
            Leave(folder + Entry.Name, aside, folder + Entry.Name, aside);
        }
        break;
    }
    }
}

void TInstallJournal::Leave(const std::string& Path, const std::string& Existing, const std::string& New,
                            const std::string& Beside)
{
    leftOnDisk_.push_back(Path);
    if (!Beside.empty())
        leftOnDisk_.push_back(Beside);
    bool arranged = false;
    try {
        arranged = static_cast<bool>(ScheduleAtNextStart(Existing, New));
    } catch (...) {
        // Nothing waits for the next start: the page says so.
    }
    leftovers_.push_back({Path, arranged});
}

bool MakeFolders(std::string_view Folder)
{
    TInstallJournal* const journal = CurrentInstall ? CurrentInstall->RunJournal() : nullptr;
    const std::vector<std::string> missing = journal ? rtl::MissingFolders(Folder) : std::vector<std::string>{};
    const bool made = rtl::ForceDirectories(Folder);
    for (const std::string& folder : missing | std::views::reverse)
        if (rtl::DirectoryExists(folder))
            journal->NoteNewFolder(folder);
    return made;
}

}  // namespace kit
