// The install run and its endings: processing, the reboot, the good and bad
// notifications, the cleanup, the shutdown and the programs started at the end.
#include <windows.h>

#include <vector>

#include "kit/CleanupBatchWin.h"
#include "kit/EarlierInstallation.h"
#include "kit/KitState.h"
#include "kit/UninstallLayout.h"
#include "kit/cmp_TInstall.h"
#include "kit/cmp_TInstallFile.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_API.h"
#include "rtl/DateTime.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/Unicode.h"
#include "vcl/Application.h"
#include "vcl/Registry.h"
#include "vcl/StartProgram.h"

namespace kit {

namespace {

rtl::TDateTime LocalNow()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return rtl::EncodeDateTime(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
}

// Starts Path shown, without waiting; a program that does not start is
// passed over, as the installation itself is complete.
void StartShown(const std::string& Path)
{
    const std::wstring program = rtl::Utf8ToWide(Path);
    std::wstring commandLine = L"\"" + program + L"\"";
    vcl::TProgramStart start;
    start.Program = program.c_str();
    start.CommandLine = commandLine.data();
    vcl::StartProgram(start);
}

// The broadcasts that open the dialogs of a run, in the order they come.
constexpr TNotificationCode RunOpeningCodes[] = {nmAfterInitialized, nmRunStep976, nmRunStep975,   nmWelcome,
                                                 nmRunStep981,       nmRunStep977, nmBeforeInstall};

// The uninstall record at Key (of HKEY_LOCAL_MACHINE) written to the disk
// now. The registry writes its changes some seconds later by itself: a
// power loss in between would leave the files of a finished run on the
// disk with no record, or an old one, to remove them by.
void FlushUninstallRecord(const std::string& Key) noexcept
try {
    vcl::TRegistry record(KEY_READ);
    record.SetRootKey(HKEY_LOCAL_MACHINE);
    if (record.OpenKeyReadOnly(Key))
        RegFlushKey(record.CurrentKey());
} catch (...) {}

// Whether one of the "Files" lists of the uninstall record at Key names Path.
bool RecordLists(const std::string& Key, const std::string& Path)
{
    vcl::TRegistry record(KEY_READ);
    record.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!record.OpenKeyReadOnly(Key))
        return false;
    for (const std::string& subkey : record.GetKeyNames()) {
        vcl::TRegistry list(KEY_READ);
        list.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!uninstall_layout::FilesSubkeyIndex(subkey) || !list.OpenKeyReadOnly(Key + "\\" + subkey))
            continue;
        for (const std::string& name : list.GetValueNames())
            if (uninstall_layout::EntryNumber(name) && list.GetDataType(name) == vcl::rdString &&
                rtl::SameText(list.ReadString(name), Path))
                return true;
    }
    return false;
}

// After an undo, the record is the one from before the run; what the undo
// had to leave on the disk is added to it, so that the product's uninstall
// removes it too. A product that had no record keeps none: all the run left
// is its own new files, which go at the next start.
void ListWhatStays(const std::string& Key, const std::vector<std::string>& Paths) noexcept
try {
    vcl::TRegistry record(KEY_READ);
    record.SetRootKey(HKEY_LOCAL_MACHINE);
    if (Paths.empty() || !record.KeyExists(Key))
        return;
    for (const std::string& path : Paths)
        if (!RecordLists(Key, path))
            RecordUninstallFileEntry(Key, path);
} catch (...) {
    // The record stays as it was before the run.
}

}  // namespace

void TCustomInstall::RequireProductName() const
{
    // Throws for a name that cannot name a key of its own below Uninstall.
    (void)UninstallKeyOf(information_.ProductName);
}

void TCustomInstall::RequireAdministratorRights() const
{
    // An install run writes HKEY_LOCAL_MACHINE from its first step on (the
    // instance key) and, for most products, folders only administrators may
    // change: without the rights it would fail there, with a message about
    // the registry. The user is told what is missing instead, before
    // anything is written.
    if (!HasAdministratorRights())
        throw IEInstall(AdministratorRightsMessage);
}

void TCustomInstall::TakeSetupLock()
{
    // A lock that cannot be had at all (a program of another account took
    // it) stops the run as another setup's does: without the lock the sweep
    // of a killed run could take what a running setup is using.
    switch (setupLock_.Take()) {
    case vcl::TSetupLockTake::Owned:
        return;
    case vcl::TSetupLockTake::Busy:
        throw IEInstall(SetupRunningMessage);
    case vcl::TSetupLockTake::Blocked:
        break;
    }
    throw IEInstall(SetupLockBlockedMessage);
}

void TCustomInstall::HoldSetupLock()
{
    // One setup at a time on the machine: another that owns the lock (one
    // started by hand, the uninstaller) keeps this one from changing
    // anything. The loader that started this program held the lock until
    // now without owning it.
    TakeSetupLock();
    // No other run is under way: a record still there is that of a run that
    // was killed, and what it left goes before this run writes anything.
    const std::string program = GetModulePath();
    if (SweepKilledRun(program))
        SetReboot(true);
    runRecord_.Begin(program);
}

void TCustomInstall::RunInstallSteps()
{
    RunStartTime = LocalNow();
    RaiseRegistrationErrors = false;
    if (RegistrationRetryList)
        RegistrationRetryList->Clear();
    ResetUnfinishedCount();
    runBatchOnDestroy_ = false;
    SetRunning(true);

    // First of all, since nothing else can go right without them.
    RequireAdministratorRights();
    if (useLoadingProgram_ && !HasSwitch(swSource))
        throw IEInstall(
            "The path of the loading program was not passed correctly. If you are running your install project in "
            "the IDE, then you need to add two command line parameters. In Run | Parameters | \"Run Parameters\", "
            "type in: -d \"-sBUILDPATH\" where BUILDPATH is the path into which you built the distributables. "
            "Example: -d \"-sC:\\My Build\".");
    if (useLoadingProgram_)
        HoldSetupLock();
    // Before anything is written: the product name must be able to name its
    // uninstall key.
    RequireProductName();
    // From here on the run's changes are noted, so that a failure can undo them.
    journal_.Begin(UninstallKeyOf(information_.ProductName));
    // After the key's image: an undo puts the earlier lists back. This run's
    // objects list what it installs, each item once.
    // Killed from here on, the run would leave the lists with what it had
    // listed so far: the record keeps the earlier ones for the next run.
    runRecord_.NoteEarlierLists(UninstallKeyOf(information_.ProductName),
                                EarlierEntries(ReadUninstallLists(UninstallKeyOf(information_.ProductName)).Subkeys));
    earlier_->TakeOver(UninstallKeyOf(information_.ProductName));
    InstanceKeyPath = RegisterInstance(true);
    runRecord_.NoteInstance(InstanceKeyPath);
    ClearUnfinished();
    if (HasSwitch(swSelfExtract))
        ReadSelfExtractOffset();
    ReadInfoFromArchive();
    OnAfterInitialized(this);
    for (const TNotificationCode code : RunOpeningCodes)
        BroadcastMessage(this, code, nullptr);

    TFileContainer::Process();

    // Registrations that failed during processing get one more try, now
    // raising their error.
    RaiseRegistrationErrors = true;
    if (RegistrationRetryList) {
        std::vector<TCustomInstallFile*> retries;
        for (int i = 0; i < RegistrationRetryList->Count(); ++i)
            retries.push_back(RegistrationRetryList->GetItem(i));
        RegistrationRetryList->Clear();
        for (TCustomInstallFile* file : retries)
            file->RegisterActiveX();
    }
    // Every item is in place and listed: what an earlier installation listed
    // and this run did not install again goes (or stays listed).
    earlier_->Settle(UninstallKeyOf(information_.ProductName));
    // Every file is in place and written through: the record of them goes
    // to the disk too. Then the old copies of the replaced ones go (one a
    // program still holds goes at the next start, which sets Reboot).
    FlushUninstallRecord(UninstallKeyOf(information_.ProductName));
    journal_.Keep();
}

void TCustomInstall::Process()
{
    RunInstallSteps();
    if (UnfinishedCount() > 0 || reboot_)
        RegisterRunOnce();
    const bool wasReboot = reboot_;
    if (reboot_) {
        BroadcastMessage(this, nmReboot, nullptr);
        if (reboot_)
            OnBeforeReboot(this, reboot_);
        if (reboot_) {
            SaveLanguage();
            RebootWindows();
            vcl::Application->Terminate();
        }
    }
    if (wasReboot) {
        // The instance key and the unpacked program stay for the resume.
        runRecord_.End();
        SetRunning(false);
        vcl::Application->Terminate();
        return;
    }
    EndGoodRun();
}

void TCustomInstall::ResumeAfterReboot()
{
    if (useLoadingProgram_)
        TakeSetupLock();
    TInstallState::ResumeAfterReboot();
}

void TCustomInstall::FinishResume() { EndGoodRun(); }

// The good ending of an install run and of a resume.
void TCustomInstall::EndGoodRun()
{
    NotifyGoodInstall();
    Cleanup();
    RemoveInstanceKey();
    runRecord_.End();
    if (RunAutomatic)
        Shutdown();
    RunAfterInstallFiles();
    SetRunning(false);
}

void TCustomInstall::HandleInstallException(rtl::TObject*, const std::exception& E)
{
    if (!Running()) {
        vcl::Application->ShowException(E);
        return;
    }
    SetRunning(false);
    RaiseRegistrationErrors = true;
    // Before the failure is told: the machine is as the run found it (a run
    // that failed before its record began has changed nothing of it), but
    // for the files a program holds; those are put back at the next start
    // of Windows, the bad-install page names them, and the product's
    // uninstall record lists what stays of them until then.
    const bool undone = journal_.IsOpen();
    journal_.Undo();
    if (undone) {
        const std::string record = UninstallKeyOf(information_.ProductName);
        ListWhatStays(record, journal_.LeftOnDisk());
        FlushUninstallRecord(record);
    }
    // The run has ended: what the undo left is listed, what it could not
    // put back is Windows' to finish at its next start.
    runRecord_.End();
    try {
        NotifyBadInstall();
        if (dynamic_cast<const EAIUserAbort*>(&E)) {
            Cleanup();
            RemoveInstanceKey();
            if (RunAutomatic)
                Shutdown();
        } else {
            // The instance key stays: a later run of the same program finds it.
            vcl::Application->ShowException(E);
            Shutdown();
        }
    } catch (...) {
        // The run has failed already; an error of its ending adds nothing.
    }
    if (RunAutomatic)
        vcl::Application->Terminate();
}

void TCustomInstall::NotifyGoodInstall()
{
    OnBeforeNotifyGoodInstall(this);
    BroadcastMessage(this, nmGoodInstall, nullptr);
    BroadcastMessage(this, nmAfterGoodInstall, nullptr);
    OnAfterNotifyGoodInstall(this);
}

void TCustomInstall::NotifyBadInstall()
{
    OnBeforeNotifyBadInstall(this);
    BroadcastMessage(this, nmBadInstall, nullptr);
    BroadcastMessage(this, nmAfterBadInstall, nullptr);
    OnAfterNotifyBadInstall(this);
}

void TCustomInstall::RemoveReservedDownloadNames()
{
    if (!InstallContainerList)
        return;
    for (int i = 0; i < InstallContainerList->Count(); ++i) {
        const auto* related = dynamic_cast<const TFileRelated*>(InstallContainerList->GetItem(i));
        if (!related || !rtl::SameText(rtl::ExtractFileExt(related->LocalArchive()), ".1"))
            continue;
        // The empty file that kept the download's name taken.
        const std::string reserved = rtl::ChangeFileExt(related->LocalArchive(), ".tmp");
        WIN32_FILE_ATTRIBUTE_DATA facts{};
        if (GetFileAttributesExW(rtl::Utf8ToWide(reserved).c_str(), GetFileExInfoStandard, &facts) &&
            !(facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && facts.nFileSizeLow == 0 && facts.nFileSizeHigh == 0)
            rtl::DeleteFile(reserved);
    }
}

void TCustomInstall::Cleanup()
{
    RemoveReservedDownloadNames();
    if (!useLoadingProgram_ || HasSwitch(swDebug) || !HasSwitch(swCleanup))
        return;
    bool proceed = true;
    OnBeforeCleanup(this, proceed);
    if (!proceed)
        return;
    // Inside a library the program file is not ours to delete.
    const std::string program = GetModulePath();
    if (!rtl::SameText(program, vcl::Application->ExeName()))
        return;
    // The batch deletes the presetup files (and the digest list of a net
    // setup) together with the program, and only where the loader unpacked
    // them: a program started with -c from a folder of the user's deletes
    // nothing there.
    std::vector<std::string> presetup;
    for (int i = 0; i < PresetupFiles().Count(); ++i)
        presetup.push_back(PresetupFiles()[i]);
    if (const std::optional<std::string> batch = WriteCleanupBatch(program, presetup)) {
        batchPath_ = *batch;
        runBatchOnDestroy_ = true;
    }
}

void TCustomInstall::Shutdown()
{
    bool quitOut = true;
    OnBeforeShutdown(this, quitOut);
    if (quitOut)
        vcl::Application->Terminate();
}

void TCustomInstall::RunAfterInstallFiles()
{
    if (!InstallFileList)
        return;
    std::vector<TCustomInstallFile*> files;
    for (int i = 0; i < InstallFileList->Count(); ++i)
        files.push_back(InstallFileList->GetItem(i));
    for (TCustomInstallFile* file : files) {
        // Only what this run installed (or kept, being equal) is started.
        if (!file->RunAfterInstall() || !file->Processed() || !file->IsIncluded())
            continue;
        bool defaultAction = true;
        OnBeforeRunFile(this, file, defaultAction);
        if (file->RunAfterInstall() && defaultAction)
            StartShown(file->GetFullDestPath());
    }
}

}  // namespace kit
