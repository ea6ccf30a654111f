#include "kit/InstallJournal.h"

#include <windows.h>

#include <ranges>
#include <utility>

#include "kit/InUseReplacement.h"
#include "kit/InstallDriver.h"
#include "kit/RegistryKeyImage.h"
#include "rtl/FileUtils.h"
#include "rtl/Unicode.h"

namespace kit {

TInstallJournal::TInstallJournal() = default;
TInstallJournal::~TInstallJournal() = default;

void TInstallJournal::Begin(const std::string& RegistryKey)
{
    entries_.clear();
    key_ = std::make_unique<TRegistryKeyImage>(RegistryKey);
    open_ = true;
}

void TInstallJournal::NoteNewFolder(const std::string& Folder) { entries_.push_back({TKind::NewFolder, Folder, {}, {}}); }

void TInstallJournal::NoteNewFile(const std::string& Path) { entries_.push_back({TKind::NewFile, Path, {}, {}}); }

void TInstallJournal::NoteReplacedFile(const std::string& Folder, const std::string& Name,
                                       const std::string& SetAsideName)
{
    entries_.push_back({TKind::Replaced, Folder, Name, SetAsideName});
}

void TInstallJournal::NoteWaitingCopy(const std::string& Path) { entries_.push_back({TKind::Waiting, Path, {}, {}}); }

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
            switch (entry.Kind) {
            case TKind::NewFolder:
                RemoveDirectoryW(rtl::Utf8ToWide(entry.Folder).c_str());  // only while empty
                break;
            case TKind::NewFile:
            case TKind::Waiting:
                DeleteEvenReadOnly(entry.Folder);  // a file that stays is left
                break;
            case TKind::Replaced:
                RestoreSetAsideFile(entry.Folder, entry.SetAsideName, entry.Name);
                break;
            }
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
