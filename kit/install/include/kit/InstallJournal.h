// What an install run has changed on the machine, kept until the run ends so
// that a run that fails or is cancelled leaves the machine as it found it.
//
//   TInstallJournal   the record of one run: folders and files it made, old
//                     copies it replaced, new copies waiting for the next
//                     start of Windows, and an image of the product's
//                     uninstall key as it was before the run
//   MakeFolders       ForceDirectories for an install step: what it makes
//                     goes into the running install's record
//
// The driver begins the record when its run starts, keeps it when the run
// has succeeded (only then do the old copies of replaced files go) and
// undoes it when the run ends badly. Install objects reach the record
// through CurrentInstall->RunJournal(); without one (no driver, or no run)
// they settle each file at once.
//
// An undo that cannot put a file back (a program holds the run's new copy)
// leaves it, has Windows put it back when it next starts, and says so: its
// Leftovers name each such file, LeftOnDisk every file it leaves that the
// product's uninstall record must list. Windows only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/InstallDriver.h"
#include "kit/RestartSchedule.h"

namespace kit {

class TRegistryKeyImage;

class TInstallJournal {
public:
    TInstallJournal();
    ~TInstallJournal();
    TInstallJournal(const TInstallJournal&) = delete;
    TInstallJournal& operator=(const TInstallJournal&) = delete;

    // Forgets any earlier record, opens a new one and takes an image of the
    // registry key RegistryKey of HKEY_LOCAL_MACHINE (a kit key path, with
    // its leading backslash) as it stands now.
    void Begin(const std::string& RegistryKey);
    // A record is open: Begin was called, Keep or Undo not yet.
    bool IsOpen() const noexcept { return open_; }

    // A folder the run created (it did not exist before).
    void NoteNewFolder(const std::string& Folder);
    // A file the run wrote where no file stood.
    void NoteNewFile(const std::string& Path);
    // The run put a new copy under Name in Folder; the old copy waits under
    // SetAsideName in the same folder.
    void NoteReplacedFile(const std::string& Folder, const std::string& Name, const std::string& SetAsideName);
    // A new copy written under its temporary name Path, waiting for the next
    // start of Windows to replace a file in use, as Schedule arranged.
    void NoteWaitingCopy(const std::string& Path, const TRestartSchedule& Schedule);

    // The run has succeeded: the old copies go (DropSetAsideFile: one still
    // held by a program goes at the next start of Windows) and the record is
    // closed. Never raises: an old copy that cannot be dropped stays beside
    // its new one.
    void Keep() noexcept;
    // The run failed or was cancelled: from the last entry to the first, a
    // waiting copy's move at the next start is taken back (WithdrawSchedule;
    // a waiting copy that a program holds keeps its move, and the file it
    // replaces then is named among the leftovers), a new file or
    // waiting copy is deleted, an old copy is put back under its name, a new
    // folder is removed when it is empty; then the uninstall key is written
    // back as it was. The record is closed. Never raises: a file that cannot
    // be deleted or put back now is left, Windows is asked to delete it or
    // put it back at its next start (a folder left holding it goes after
    // it), and the next step runs.
    void Undo() noexcept;

    // What the last Undo could not put back, in the order it met them;
    // emptied when a new record begins.
    const std::vector<TUndoLeftover>& Leftovers() const noexcept { return leftovers_; }
    // The files the last Undo left on the disk: each leftover, and the old
    // copy that waits beside a new one in use.
    const std::vector<std::string>& LeftOnDisk() const noexcept { return leftOnDisk_; }

private:
    enum class TKind { NewFolder, NewFile, Replaced, Waiting };
    struct TEntry {
        TKind Kind;
        std::string Folder;  // Replaced: the folder; otherwise the whole path
        std::string Name;    // Replaced: the file's name
        std::string SetAsideName;
        TRestartSchedule Schedule;  // Waiting: how the copy waits
    };

    void UndoEntry(const TEntry& Entry);
    // The run's file at Path stays; Existing moves over New (or is deleted)
    // at the next start. Beside: an old copy that stays beside it until then.
    void Leave(const std::string& Path, const std::string& Existing, const std::string& New, const std::string& Beside);

    bool open_ = false;
    std::vector<TEntry> entries_;
    std::unique_ptr<TRegistryKeyImage> key_;
    std::vector<TUndoLeftover> leftovers_;
    std::vector<std::string> leftOnDisk_;
};

// rtl::ForceDirectories, with every folder it makes noted in the running
// install's record when there is one. False when Folder does not exist
// afterwards.
bool MakeFolders(std::string_view Folder);

}  // namespace kit
