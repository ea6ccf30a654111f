#include "kit/InUseReplacement.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "MoveBatch.h"
#include "kit/InstallDriver.h"
#include "kit/InstallJournal.h"
#include "kit/PendingMoves.h"
#include "kit/RunRecord.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_API.h"
#include "rtl/FileUtils.h"
#include "rtl/Unicode.h"

namespace kit {

namespace {

constexpr int kWindows95Family = 1;

bool NameTaken(const std::string& Path)
{
    return GetFileAttributesW(rtl::Utf8ToWide(Path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A name is free when no file has it and Windows' list moves or deletes
// nothing from it at its next start: a file written under a name that an
// earlier run's move still takes from would be moved over that run's
// target, or deleted, when Windows starts again.
bool NameFree(const std::string& Path, const std::vector<TPendingMove>& Pending)
{
    return !NameTaken(Path) && (Pending.empty() || !PendingSource(Pending, ListedPath(Path)));
}

// The first of Base followed by ".1", ".2", ... (with ReplaceExtension: Base
// with the extension ".1", ".2", ...) that is free in Folder (a folder with
// a trailing backslash).
std::string FreeTemporaryName(const std::string& Folder, const std::string& Base, bool ReplaceExtension)
{
    const std::vector<TPendingMove> pending = PendingMovesAtNextStart();
    for (unsigned long n = 1;; ++n) {
        const std::string number = "." + std::to_string(n);
        std::string candidate = ReplaceExtension ? rtl::ChangeFileExt(Base, number) : Base + number;
        if (NameFree(Folder + candidate, pending))
            return candidate;
    }
}

// The first of Base followed by ".old", ".old2", ".old3", ... that is free
// in Folder: the name the old file waits under while its new copy is
// written.
std::string FreeSetAsideName(const std::string& Folder, const std::string& Base)
{
    const std::vector<TPendingMove> pending = PendingMovesAtNextStart();
    for (unsigned long n = 1;; ++n) {
        std::string candidate = Base + ".old";
        if (n > 1)
            candidate += std::to_string(n);
        if (NameFree(Folder + candidate, pending))
            return candidate;
    }
}

[[noreturn]] void RaiseCannotReplace(std::string_view ComponentName)
{
    throw IECustomInstallFile(fmt, "%s cannot have the file in use replaced when the computer restarts",
                              {std::string(ComponentName)});
}

[[noreturn]] void RaiseCannotRegisterBatch(std::string_view ComponentName)
{
    throw IECustomInstallFile(
        fmt, "%s cannot register a routine in the register to move the files after the computer is reboot",
        {std::string(ComponentName)});
}

// A [Rename] line of WININIT.INI, which the Windows 95 family works through
// at its next start: the file named by the key is replaced by the one named
// by the value.
void AddWininitRename(const std::string& ShortFull, const std::string& ShortTemp, std::string_view ComponentName)
{
    if (!WritePrivateProfileStringW(L"Rename", rtl::Utf8ToWide(ShortFull).c_str(), rtl::Utf8ToWide(ShortTemp).c_str(),
                                    L"WININIT.INI"))
        RaiseCannotReplace(ComponentName);
}

// A batch written, registered under RunOnce and recorded with the driver;
// false (and no batch left) when any of it fails.
bool RunBatchAtNextStart(const std::optional<std::string>& Batch, TInstallDriver& Driver)
{
    if (!Batch)
        return false;
    if (!RegisterMoveBatch(*Batch)) {
        DeleteFileW(rtl::Utf8ToWide(*Batch).c_str());
        return false;
    }
    Driver.AddUnfinished(*Batch, 1);
    return true;
}

// A rename in one folder, which returns only once it is on the disk: the
// swap's renames must not be undone by a power loss that follows them.
bool Rename(const std::string& From, const std::string& To)
{
    return FileMove && FileMove(From, To, MOVEFILE_WRITE_THROUGH);
}

[[noreturn]] void RaiseCannotPlace(std::string_view ComponentName, const std::string& Full)
{
    throw IECustomInstallFile(fmt, "%s cannot put the new copy of the file %s in its place",
                              {std::string(ComponentName), Full});
}

[[noreturn]] void RaiseRestartFirst(std::string_view ComponentName, const std::string& Full)
{
    throw IECustomInstallFile(fmt,
                              "%s cannot install the file %s now: Windows changes that file when it next starts. "
                              "Please restart Windows, then run this setup again.",
                              {std::string(ComponentName), Full});
}

}  // namespace

std::string NewCopyName(const std::string& DestFolder, const std::string& DestName)
{
    const std::string folder = rtl::IncludeTrailingPathDelimiter(DestFolder);
    const std::string full = folder + DestName;
    if (!rtl::FileExists(full))
        return {};
    // WININIT.INI is worked through before long names exist: the new copy's
    // name is made from the old file's short name, so that both names of
    // its line are 8.3 names.
    if (GetWindowsPlatform() == kWindows95Family)
        return FreeTemporaryName(folder, rtl::ExtractFileName(GetShortPath(full)), true);
    return FreeTemporaryName(folder, DestName, false);
}

void WithdrawMovesOnto(const std::string& DestFolder, const std::string& DestName, std::string_view ComponentName)
{
    const std::vector<TPendingMove> pending = PendingMovesAtNextStart();
    if (pending.empty())
        return;
    const std::string folder = rtl::IncludeTrailingPathDelimiter(DestFolder);
    const std::string full = folder + DestName;
    const TMovesOnto onto = PendingMovesOnto(pending, ListedPath(full));
    // A deletion of the file, its move elsewhere, or a move onto it of
    // another file (not a copy of its own beside it) could be withdrawn only
    // by writing Windows' list back, or by taking away a file that is not
    // the setup's: the run stops before it writes anything.
    if (onto.Other)
        RaiseRestartFirst(ComponentName, full);
    TInstallDriver* const driver = CurrentInstall;
    TInstallJournal* const journal = driver ? driver->RunJournal() : nullptr;
    TRunRecord* const record = driver ? driver->RunRecord() : nullptr;
    for (const std::u16string& source : onto.Sources) {
        const std::string name = rtl::WideToUtf8(std::wstring(source.begin(), source.end()));
        if (!NameTaken(folder + name))
            continue;  // already withdrawn: nothing is there to move
        // The copy the move would bring back (an earlier run's old copy, or
        // its new copy that waited for the file in use) is older than this
        // run's: it moves aside like an old copy this run replaces, goes
        // when the run succeeds, and comes back, with its move, when the
        // run is undone.
        const std::string aside = FreeSetAsideName(folder, DestName);
        if (record)
            record->NoteSetAside(folder + aside, folder + name);
        if (!Rename(folder + name, folder + aside))
            RaiseRestartFirst(ComponentName, full);
        if (journal)
            journal->NoteReplacedFile(folder, name, aside);
        else
            DropSetAsideFile(folder, aside);
    }
}

TInUseOutcome PutNewCopyInPlace(const std::string& DestFolder, const std::string& DestName,
                                const std::string& TempName, std::string_view ComponentName)
{
    const std::string folder = rtl::IncludeTrailingPathDelimiter(DestFolder);
    const std::string full = folder + DestName;
    const std::string temp = folder + TempName;
    // A rename reaches the disk before the data it names does: unflushed,
    // the new copy could stand under the file's name as zeros after a
    // power loss, with the old copy gone.
    if (!FileFlush || !FileFlush(temp))
        RaiseCannotPlace(ComponentName, full);
    // The old file went meanwhile: the new copy simply takes the name.
    if (!NameTaken(full)) {
        if (!Rename(temp, full))
            RaiseCannotPlace(ComponentName, full);
        return {};
    }
    // Renaming fails for a file held open without leave to delete it, as
    // deleting it would: that is the file in use. (A program's mapped image
    // can be renamed but not deleted: DropSetAsideFile leaves it to the next
    // start.) Between these two renames the file is missing under its name.
    const std::string aside = FreeSetAsideName(folder, DestName);
    if (TRunRecord* record = CurrentInstall ? CurrentInstall->RunRecord() : nullptr)
        record->NoteSetAside(folder + aside, full);
    if (Rename(full, folder + aside)) {
        if (Rename(temp, full))
            return {false, {}, aside, {}};
        // The old file comes back; should even that fail, it stays whole
        // under its set-aside name.
        Rename(folder + aside, full);
        RaiseCannotPlace(ComponentName, full);
    }

    TInstallDriver* const driver = CurrentInstall;
    TInUseOutcome outcome{true, TempName, {}, {}};
    if (GetWindowsPlatform() == kWindows95Family) {
        const std::string shortFull = GetShortPath(full);
        AddWininitRename(shortFull, rtl::ExtractFilePath(shortFull) + TempName, ComponentName);
        outcome.Schedule = {TRestartSchedule::WininitLine, shortFull, {}};
        if (driver)
            driver->SetReboot(true);
        return outcome;
    }

    if (RestartMove && RestartMove(temp, full)) {
        outcome.Schedule = {TRestartSchedule::SystemMove, temp, full};
        if (driver)
            driver->SetReboot(true);
        return outcome;
    }
    // Nothing would ever put the new copy in place: the installation must
    // not go on as if it would.
    if (!driver)
        RaiseCannotReplace(ComponentName);
    const std::optional<std::string> batch = WriteMoveBatch(full, temp);
    if (!RunBatchAtNextStart(batch, *driver))
        RaiseCannotRegisterBatch(ComponentName);
    outcome.Schedule = {TRestartSchedule::MoveBatch, *batch, {}};
    driver->SetReboot(true);
    return outcome;
}

bool DropSetAsideFile(const std::string& DestFolder, const std::string& SetAsideName)
{
    const std::string aside = rtl::IncludeTrailingPathDelimiter(DestFolder) + SetAsideName;
    if (DeleteEvenReadOnly(aside) || !NameTaken(aside))
        return true;
    // A running program still maps the old file: the new copy is in place,
    // the old one goes when Windows starts again, as a file in use does. A
    // restart is asked for only when something will happen at it.
    TInstallDriver* const driver = CurrentInstall;
    const bool arranged = (RestartMove && RestartMove(aside, {})) ||
                          (driver && RunBatchAtNextStart(WriteDeleteBatch(aside), *driver));
    if (arranged && driver)
        driver->SetReboot(true);
    return arranged;
}

bool RestoreSetAsideFile(const std::string& DestFolder, const std::string& SetAsideName, const std::string& DestName)
{
    const std::string folder = rtl::IncludeTrailingPathDelimiter(DestFolder);
    return FileMove &&
           FileMove(folder + SetAsideName, folder + DestName, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}  // namespace kit
