// The install driver: the one component of a kit setup program whose settings
// and install objects are the whole installation.
//
//   TInstallInformation   company, product and version of what is installed
//   TBuildInfo            build settings, stored with the form only
//   TCustomInstall        the driver: command line, install run, endings
//   TInstall              the driver with its properties published
//   TRebootWindowsEvent, TBeforeRunFileEvent, TUserAbortEvent, TCleanupEvent
//
// When its form has been loaded the driver reads the command line and decides
// what the program does: -b build, -f copy to floppies, -r finish after a
// reboot, otherwise install when the main window is first activated. While a
// run is in progress the driver is the application's exception handler, and
// every error ends the run as a failed installation (HandleInstallException).
// A run keeps a record of what it changes (InstallJournal.h): a failed or
// cancelled run removes the files and folders it made, puts back the old
// copies of the files it replaced and the product's uninstall key as it was
// (a file a program holds is put back at the next start of Windows, and
// listed in the key until then); a good run drops the old copies once all
// its files are in place, and writes the uninstall key through to the disk.
// A run writes the product's uninstall lists anew, and settles what an
// earlier installation listed that it does not install again
// (EarlierInstallation.h).
//
// A program holds one driver: a second one is refused when it is created.
// Windows only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kit/AdministratorRightsText.h"
#include "kit/InstallJournal.h"
#include "kit/InstallState.h"
#include "kit/RunRecord.h"
#include "kit/SetupRunningText.h"
#include "kit/archive/SelfExtractTrailer.h"
#include "kit/cmp_TFileContainer.h"
#include "rtl/Event.h"
#include "rtl/StringList.h"
#include "vcl/SetupLock.h"

namespace vcl {
class TForm;
class TPicture;
}  // namespace vcl

namespace kit {

class TCustomInstallFile;
class TEarlierInstallation;

// Sender, Continue (the driver's Reboot): clearing it declines the reboot.
using TRebootWindowsEvent = rtl::Event<rtl::TObject*, bool&>;
// Sender, the file, DefaultAction: clearing it keeps the file from starting.
using TBeforeRunFileEvent = rtl::Event<rtl::TObject*, TCustomInstallFile*, bool&>;
// Sender, QuitOut: clearing it keeps the program going.
using TUserAbortEvent = rtl::Event<rtl::TObject*, bool&>;
// Sender, Continue: clearing it skips the cleanup.
using TCleanupEvent = rtl::Event<rtl::TObject*, bool&>;

class TInstallInformation {
public:
    std::string CompanyName = "My Company";
    // Names the uninstall key and the uninstaller's display name.
    std::string ProductName = "My product";
    std::string Version = "1.0";
};

// Settings a build of the setup program was once given. They are kept so
// that forms keep them, but nothing reads them: SignCode signs nothing, and
// the credential and key files are never opened.
class TBuildInfo {
public:
    virtual ~TBuildInfo() = default;
    std::string AppName;
    std::string AppURL;
    std::string BuildDirectory = "c:\\build";
    std::string CredentialsFile;
    std::string OCXName = "kitsetup";
    std::string PrivateKeyFile;
    bool SignCode = false;
    std::string URLPath;
};

class TCustomInstall : public TFileContainer, public TInstallState {
public:
    // Owner must be a form or a data module, and no other driver may exist.
    explicit TCustomInstall(rtl::TComponent* Owner);
    ~TCustomInstall() override;

    // --- published properties -------------------------------------------------------
    bool AutoMaximizeWindow() const noexcept { return autoMaximizeWindow_; }
    // True outside loading sets HideMainForm false.
    virtual void SetAutoMaximizeWindow(bool Value);
    bool HideMainForm() const noexcept { return hideMainForm_; }
    // True outside loading sets AutoMaximizeWindow false.
    virtual void SetHideMainForm(bool Value);

    const TBuildInfo& BuildInfo() const noexcept { return *buildInfo_; }
    TBuildInfo& BuildInfo() noexcept { return *buildInfo_; }
    virtual void SetBuildInfo(const TBuildInfo& Value) { *buildInfo_ = Value; }

    const vcl::TPicture* DialogThemeBitmap() const override { return dialogThemeBitmap_.get(); }
    virtual void SetDialogThemeBitmap(const vcl::TPicture& Value);

    TDistributeType DistributeType() const override { return distributeType_; }
    // Stored unchanged while loading; otherwise refused at run time.
    virtual void SetDistributeType(TDistributeType Value);

    TInstallInformation& Information() noexcept { return information_; }
    const TInstallInformation& Information() const noexcept { return information_; }

    // Stored only: no operation reads the password, nothing is protected by
    // it. Values of PasswordTries below 1 are stored as 1.
    std::string Password;
    int PasswordTries() const noexcept { return passwordTries_; }
    virtual void SetPasswordTries(int Value) { passwordTries_ = Value < 1 ? 1 : Value; }

    // Files unpacked beside the setup program; the cleanup deletes them.
    const rtl::TStringList& PresetupFiles() const noexcept { return *presetupFiles_; }
    // Lines blank after trimming are dropped.
    virtual void SetPresetupFiles(const rtl::TStringList& Value);
    // Appends FileName unless Unique and a line with the same file-name part
    // (without regard to case) is there.
    virtual void AddPresetupFile(const std::string& FileName, bool Unique);

    // The shortcuts and the other shell-folder places of this installation
    // are those of all users (the common Start Menu, Programs, Desktop and
    // Startup folders, a common Program Manager group): the product is
    // installed for the machine. False by default: the running user's.
    bool AllUsersShellFolders() const override { return allUsersShellFolders_; }
    void SetAllUsersShellFolders(bool Value) { allUsersShellFolders_ = Value; }

    bool Reboot() const override { return reboot_; }
    void SetReboot(bool Value) override { reboot_ = Value; }
    bool RunAutomatic = true;
    bool UseLoadingProgram() const noexcept { return useLoadingProgram_; }
    // True outside loading makes the archive the main archive file.
    virtual void SetUseLoadingProgram(bool Value);

    void SetNetLocation(TCustomNetInstallLocation* Value) override;

    rtl::TNotifyEvent OnAfterInitialized;
    rtl::TNotifyEvent OnBeforeReadArchiveInfo, OnAfterReadArchiveInfo;
    rtl::TNotifyEvent OnBeforeNotifyGoodInstall, OnAfterNotifyGoodInstall;
    rtl::TNotifyEvent OnBeforeNotifyBadInstall, OnAfterNotifyBadInstall;
    TRebootWindowsEvent OnBeforeReboot;
    TBeforeRunFileEvent OnBeforeRunFile;
    TUserAbortEvent OnBeforeShutdown;
    TCleanupEvent OnBeforeCleanup;
    TUserAbortEvent OnUserAbort;

    // --- run-time state ---------------------------------------------------------------
    std::string SourceDir() const override { return sourceDir_; }
    vcl::TForm* MainWindow() const noexcept { return mainWindow_; }
    bool Activated() const noexcept { return activated_; }
    const std::string& BatchPath() const noexcept { return batchPath_; }
    bool RunBatchOnDestroy() const noexcept { return runBatchOnDestroy_; }

    // What an install run started without administrator rights says before
    // it changes anything (it would fail at its first write to the machine's
    // registry).
    static constexpr const char* AdministratorRightsMessage = AdministratorRightsText;
    // What an install run from the loader says when another setup owns the
    // machine's setup lock, and when a program that is no setup holds it,
    // before it changes anything.
    static constexpr const char* SetupRunningMessage = SetupRunningText;
    static constexpr const char* SetupLockBlockedMessage = SetupLockBlockedText;

    // --- the driver's face ---------------------------------------------------------------
    TInstallObject& DriverObject() override { return *this; }
    std::string ProductName() const override { return information_.ProductName; }
    std::string ArchivePath() const override { return GetArchivePath(); }
    bool DoUserAbort() override;
    // The record of the run under way (nullptr outside a run): kept when the
    // run succeeds, undone when it fails or is cancelled.
    TInstallJournal* RunJournal() override { return journal_.IsOpen() ? &journal_ : nullptr; }
    TRunRecord* RunRecord() override { return runRecord_.IsOpen() ? &runRecord_ : nullptr; }
    bool ListedByEarlierInstallation(const std::string& Path) const override;
    std::vector<TUndoLeftover> UndoLeftovers() const override { return journal_.Leftovers(); }

    // --- operations -----------------------------------------------------------------------
    // The folder of the running program (of the library holding the kit),
    // without trailing backslash.
    std::string GetSourceDir() const;

    // The install run. Errors are not caught here: they reach
    // HandleInstallException through the application.
    void Process() override;
    void ResumeAfterReboot() override;
    // The application's exception handler while the driver lives.
    virtual void HandleInstallException(rtl::TObject* Sender, const std::exception& E);

    virtual void NotifyGoodInstall();
    virtual void NotifyBadInstall();
    // Deletes what the loader unpacked (with -c, without -d, with
    // UseLoadingProgram) and writes the batch that removes the program after
    // it has ended. Downloads' reserved temporary names go in every case.
    virtual void Cleanup();
    // Closes the program unless OnBeforeShutdown keeps it.
    void Shutdown();
    // Starts the files marked RunAfterInstall that this run included and
    // processed, by full path.
    virtual void RunAfterInstallFiles();

    // The checked trailer of FileName.
    SelfExtractTrailer ReadExtractionInfo(std::string_view FileName) const;
    // Points the archive compressor at files.1 inside the self-extracting setup.
    void ReadSelfExtractOffset();
    // Reads the information of every file once per driver (later calls do nothing).
    void ReadInfoFromArchive() override;
    virtual void ReadFileList();
    virtual void ApplyFileListEntry(std::string_view Name, std::string_view Version, std::int32_t Size,
                                    rtl::TDateTime Date);

    // The OnActivate handler the driver gives the main window.
    void FirstActivate(rtl::TObject* Sender);

    void Loaded() override;
    void Notification(rtl::TComponent* Component, rtl::TOperation Operation) override;

    // --- the setup build (-b) and the copy to floppy disks (-f) ----------------------------
    // The most files the loader unpacks from setup.1: the setup program and
    // up to 49 presetup files (a net build's digest list counts as one).
    static constexpr int MaxSetupArchiveFiles = 50;

    // How -b and -f end the program: after the message has been shown,
    // EndFailedCommand(1) ends it with a non-zero exit code (so scripts see
    // the failure); a good build ends through Application->Terminate. Tests
    // replace it.
    using TEndFailedCommand = void (*)(unsigned ExitCode);
    static TEndFailedCommand EndFailedCommand;
    static void ExitProcessWith(unsigned ExitCode);

    // Reads BUILD.INF beside the program and builds into the folder its first
    // line names; shows any error and ends the program.
    virtual void BuildFromBuildInf();
    // Packs SetupProgram and the presetup files into setup.1, the install
    // files into files.1 (and, for net distributions, the file list and the
    // digest list), and with StandAlone one self-extracting setup.exe.
    // Nothing is written when the setup program and the presetup files are
    // more than the loader unpacks. After a failure of a stand-alone build no
    // setup.exe without a trailer is left in BuildDir.
    virtual void BuildSetup(const std::string& SetupProgram, const std::string& BuildDir, bool StandAlone);
    // With UseLoadingProgram: setup.1, then the kit's loader as setup.exe;
    // without: a plain copy of the setup program into BuildDir.
    virtual void CopySetupProgram(const std::string& BuildDir, const std::string& SetupProgram);
    // setup.1 in BuildDir: the setup program first, then the presetup files
    // (and, during a net build, the digest list last).
    virtual void WriteSetupArchive(const std::string& BuildDir, const std::string& SetupProgram);
    // Clears the build marks of every install file, then the container's pass.
    void Compress(TCompressOptions Options) override;
    // filelist.lst of the files this build compressed (net distributions).
    void WriteFileList();
    // Appends setup.1, files.1 (when it exists) and the trailer to SetupExe.
    // On failure SetupExe is cut back to its size before the call.
    virtual void CreateSelfExtractingExe(const std::string& SetupExe, const std::string& Setup1,
                                         const std::string& Files1);
    // Copies the self-extracting setup named by -e onto disks in DiskPath;
    // shows any error and ends the program.
    virtual void TransferToFloppies(const std::string& DiskPath);
    void FloppyNewDisk(int DiskNumber, std::string& Path);
    void FloppyStatus();

protected:
    // The self-extracting writer with the trailer's SaverTitle (empty: the
    // field stays zero).
    void WriteSelfExtractingExe(const std::string& SetupExe, const std::string& Setup1, const std::string& Files1,
                                const std::string& SaverTitle);
    // BuildFromBuildInf with the build call given: reads BUILD.INF, runs
    // Build(first line), shows any error and ends the program.
    void BuildFromBuildInfWith(const std::function<void(const std::string& BuildDir)>& Build);
    // WriteSetupArchive with the SETUP.1 disk message for a full disk.
    void WriteSetupArchiveForBuild(const std::string& BuildDir, const std::string& SetupProgram);
    // Refuses a setup.1 the loader would not unpack, before anything is written.
    void CheckSetupArchiveSize() const;
    // A net build (dtWeb, dtTraditionalNet): files.1 plus net archives, the
    // file list and the digest list.
    bool IsNetBuild() const noexcept { return distributeType_ != dtTraditional; }
    // The install run up to and including the last try of failed
    // registrations: everything before the reboot phase and the good ending.
    void RunInstallSteps();
    void FinishResume() override;
    void EndGoodRun();

private:
    void RequireProductName() const;
    void RequireAdministratorRights() const;
    void TakeSetupLock();
    void HoldSetupLock();
    void RemoveReservedDownloadNames();
    void SetInstallTypeOfRun();
    void DispatchOnCommandLine();

    std::unique_ptr<TBuildInfo> buildInfo_ = std::make_unique<TBuildInfo>();
    std::unique_ptr<vcl::TPicture> dialogThemeBitmap_;
    TInstallInformation information_;
    std::unique_ptr<rtl::TStringList> presetupFiles_ = std::make_unique<rtl::TStringList>();
    TDistributeType distributeType_ = dtTraditional;
    int passwordTries_ = 3;
    bool autoMaximizeWindow_ = true;
    bool hideMainForm_ = false;
    bool reboot_ = false;
    bool allUsersShellFolders_ = false;
    bool useLoadingProgram_ = true;
    std::string sourceDir_;
    vcl::TForm* mainWindow_ = nullptr;
    rtl::TNotifyEvent savedOnActivate_;
    bool activated_ = false;
    bool archiveInfoDone_ = false;
    bool handlingExceptions_ = false;
    // During a net build with the loader, setup.1 waits for the digest list.
    bool setupArchiveDeferred_ = false;
    // This build put the loader into the build folder as setup.exe (the
    // saver variant's caller puts its own there, which a failure leaves).
    bool loaderWrittenByBuild_ = false;
    std::string digestListPath_;
    std::string batchPath_;
    bool runBatchOnDestroy_ = false;
    TInstallJournal journal_;
    std::unique_ptr<TEarlierInstallation> earlier_;
    // A setup from the loader owns the machine's setup lock from its run's
    // start to the program's end, and keeps a record of its run meanwhile.
    vcl::TSetupLock setupLock_;
    TRunRecord runRecord_;
};

class TInstall : public TCustomInstall {
public:
    using TCustomInstall::TCustomInstall;
};

}  // namespace kit
