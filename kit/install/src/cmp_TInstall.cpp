// The driver's life: creation, properties, the loaded step's dispatch on the
// command line and the first activation of the main window.
#include "kit/cmp_TInstall.h"

#include <windows.h>

#include "DefaultTheme.h"
#include "kit/EarlierInstallation.h"
#include "kit/KitState.h"
#include "kit/cmp_TPathSpecifier.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Strings.h"
#include "rtl/DataModule.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "vcl/Application.h"
#include "kit/CleanupBatchWin.h"
#include "vcl/Forms.h"
#include "vcl/Picture.h"

namespace kit {

namespace {

// The checks that must hold before the driver takes the program's place.
rtl::TComponent* CheckedDriverOwner(rtl::TComponent* Owner)
{
    // CurrentInstall is set by a constructed driver and cleared by its destructor, so a second
    // driver is refused for as long as the first one lives.
    if (CurrentInstall)
        throw IEInstall("The TInstall component does not currently support the use of 2 TInstall components in the "
                        "same project");
    if (!dynamic_cast<vcl::TForm*>(Owner) && !dynamic_cast<rtl::TDataModule*>(Owner))
        throw IEInstall("The owner of the TInstall component must be a form or a data module");
    return Owner;
}

}  // namespace

// Gives a new driver its starting values: the main archive specifier with an empty archive name, a
// destination of the program files specifier plus \MyApplication, and the group Main. It also
// routes the application's unhandled exceptions to HandleInstallException.
TCustomInstall::TCustomInstall(rtl::TComponent* Owner)
    : TFileContainer(CheckedDriverOwner(Owner)),
      dialogThemeBitmap_(std::make_unique<vcl::TPicture>()),
      earlier_(std::make_unique<TEarlierInstallation>())
{
    // The checks ran before the container was built, so a refused driver
    // leaves no object behind; the program's one driver is this one now.
    CurrentInstall = this;
    SetArchiveFileType(StandardSpecifier(ClassOf<TpsMainArchiveFile>(), Owner));
    SetArchiveFile("");
    // StoreDestDirType is used rather than SetDestDirType, so the specifier's Validate is not run
    // on this object.
    StoreDestDirType(StandardSpecifier(ClassOf<TpsProgramFiles>(), Owner));
    SetDestDir("\\MyApplication");
    SetAllowChoice(false);
    SetAllowChangeDir(true);
    SetGroupName("Main");
    // The wizard pages' picture until the program gives its own.
    DrawDefaultTheme(*dialogThemeBitmap_);
    // The module's folder without its trailing backslash; Loaded may replace it with the -s switch
    // text.
    sourceDir_ = GetSourceDir();
    vcl::Application->OnException = [this](rtl::TObject* Sender, const std::exception& E) {
        HandleInstallException(Sender, E);
    };
    // The destructor clears OnException only when this flag is set.
    handlingExceptions_ = true;
}

bool TCustomInstall::ListedByEarlierInstallation(const std::string& Path) const { return earlier_->Listed(Path); }

// Restores the main window's own OnActivate unless that window is being destroyed. It then drops
// the exception hook and the CurrentInstall registration, and last may start the cleanup batch at
// batchPath_.
TCustomInstall::~TCustomInstall()
{
    // The files go while the program's driver is still this one.
    FreeFiles();
    if (mainWindow_ && savedOnActivate_ && !mainWindow_->HasState(rtl::csDestroying))
        mainWindow_->OnActivate = savedOnActivate_;
    if (handlingExceptions_)
        vcl::Application->OnException.Clear();
    // The comparison goes through the TInstallDriver base, the type that CurrentInstall holds.
    if (CurrentInstall == static_cast<TInstallDriver*>(this))
        CurrentInstall = nullptr;
    if (runBatchOnDestroy_)
        StartCleanupBatch(batchPath_);
}

// Outside loading, AutoMaximizeWindow and HideMainForm exclude each other, so turning one on turns
// the other off; values streamed in while loading are both kept as given.
void TCustomInstall::SetAutoMaximizeWindow(bool Value)
{
    autoMaximizeWindow_ = Value;
    if (Value && !IsLoading())
        hideMainForm_ = false;
}

void TCustomInstall::SetHideMainForm(bool Value)
{
    hideMainForm_ = Value;
    if (Value && !IsLoading())
        autoMaximizeWindow_ = false;
}

void TCustomInstall::SetDialogThemeBitmap(const vcl::TPicture& Value) { dialogThemeBitmap_->Assign(Value); }

void TCustomInstall::SetDistributeType(TDistributeType Value)
{
    if (IsLoading()) {
        distributeType_ = Value;
        return;
    }
    // Forms are built in code, so there is no design time: the distribution
    // is what the form's loading gave.
    throw IEInstall("DistributeType can only be set at design-time");
}

// Blank and whitespace-only lines are dropped; the other lines keep their order and are stored
// untrimmed.
void TCustomInstall::SetPresetupFiles(const rtl::TStringList& Value)
{
    presetupFiles_->Clear();
    for (int i = 0; i < Value.Count(); ++i)
        if (!rtl::Trim(Value[i]).empty())
            presetupFiles_->Add(Value[i]);
}

// With Unique, a file whose name part matches an existing entry's, ignoring case, is skipped even
// when the folders differ: C:\a\x.dll after D:\x.DLL is not added.
void TCustomInstall::AddPresetupFile(const std::string& FileName, bool Unique)
{
    if (Unique) {
        const std::string name = rtl::ExtractFileName(FileName);
        for (int i = 0; i < presetupFiles_->Count(); ++i)
            if (rtl::SameText(rtl::ExtractFileName((*presetupFiles_)[i]), name))
                return;
    }
    presetupFiles_->Add(FileName);
}

void TCustomInstall::SetUseLoadingProgram(bool Value)
{
    useLoadingProgram_ = Value;
    // Turning it on outside loading resets the archive to the main archive specifier with an empty
    // name.
    if (Value && !IsLoading()) {
        SetArchiveFileType(StandardSpecifier(ClassOf<TpsMainArchiveFile>(), Owner()));
        SetArchiveFile("");
    }
}

void TCustomInstall::SetNetLocation(TCustomNetInstallLocation* Value)
{
    TFileContainer::SetNetLocation(Value);
    // Also sets the program-wide DefaultNetLocation; clearing the location falls back to
    // dtTraditional distribution.
    DefaultNetLocation = Value;
    if (!Value)
        distributeType_ = dtTraditional;
}

void TCustomInstall::Notification(rtl::TComponent* Component, rtl::TOperation Operation)
{
    // Decided from the location as it stood before the base class handles the notification; a
    // removed location component is then cleared through SetNetLocation.
    const bool ourLocation = Operation == rtl::TOperation::opRemove && NetLocation() &&
                             static_cast<rtl::TComponent*>(NetLocation()) == Component;
    TFileContainer::Notification(Component, Operation);
    if (ourLocation)
        SetNetLocation(nullptr);
}

bool TCustomInstall::DoUserAbort()
{
    // The abort goes ahead unless an OnUserAbort handler sets quitOut to false.
    bool quitOut = true;
    OnUserAbort(this, quitOut);
    return quitOut;
}

std::string TCustomInstall::GetSourceDir() const { return StripBackslash(rtl::ExtractFilePath(GetModulePath())); }

void TCustomInstall::SetInstallTypeOfRun()
{
    // Starts at itAlways, then takes the first of Default, Compact, Full and Custom found in
    // InstallTypes, so {itFull, itCustom} selects itFull. The choice reaches every child.
    SetSelectedInstallType(itAlways);
    for (const TInstallType type : {itDefault, itCompact, itFull, itCustom})
        if (InstallTypes().Contains(type)) {
            SetSelectedInstallType(type);
            break;
        }
}

// Runs once the form has been streamed. It parses the command line, settles sourceDir_, registers
// the instance, picks up a local archive, finds the window to hook, sets the install type and then
// acts on the switches.
void TCustomInstall::Loaded()
{
    TFileContainer::Loaded();
    ParseParameters();
    // The debug switch requires a -s switch whose text is not blank.
    if (HasSwitch(swDebug) && (!HasSwitch(swSource) || rtl::Trim(SwitchTexts[swSource]).empty()))
        throw IEInstall("You forgot to pass in the build directory. In Run | Parameters, follow this format: -d "
                        "\"-sC:\\My Build\"");
    // The -s text is used as given; only the default comes without a trailing backslash.
    sourceDir_ = HasSwitch(swSource) ? SwitchTexts[swSource] : GetSourceDir();
    InstanceKeyPath = RegisterInstance(false);
    if (std::string local; FindLocalFile(local))
        SetLocalArchive(local);

    // The application's main form comes before the owning form; lacking both is an error only
    // under RunAutomatic.
    if (vcl::Application->MainForm())
        mainWindow_ = vcl::Application->MainForm();
    else if (auto* form = dynamic_cast<vcl::TForm*>(Owner()))
        mainWindow_ = form;
    else if (RunAutomatic)
        throw IEInstall("Application.MainForm is undefined and the TInstall is not on a form. Therefore, therefore "
                        "the TInstall can't run the installation automatically");
    SetInstallTypeOfRun();
    DispatchOnCommandLine();
}

void TCustomInstall::DispatchOnCommandLine()
{
    // Build, floppy transfer and resume are checked in that order; each one ends the dispatch
    // without hooking the window.
    if (HasSwitch(swBuild)) {
        BuildFromBuildInf();
        return;
    }
    if (HasSwitch(swFloppies)) {
        TransferToFloppies("a:");
        return;
    }
    if (HasSwitch(swResume)) {
        // A failed resume ends as any failed run does, not out of the
        // form's loading.
        try {
            ResumeAfterReboot();
        } catch (const std::exception& E) {
            HandleInstallException(this, E);
        }
        return;
    }
    if (!mainWindow_)
        return;
    // In every other case the window's OnActivate becomes FirstActivate, and the old handler is
    // kept so it can be restored.
    savedOnActivate_ = mainWindow_->OnActivate;
    mainWindow_->OnActivate = [this](rtl::TObject* Sender) { FirstActivate(Sender); };
    // Hiding moves the window up and left by twice its size, off screen, while keeping its width
    // and height.
    if (hideMainForm_)
        mainWindow_->SetBounds(-2 * mainWindow_->Width(), -2 * mainWindow_->Height(), mainWindow_->Width(),
                               mainWindow_->Height());
}

void TCustomInstall::FirstActivate(rtl::TObject*)
{
    // Only the first activation does the work; later calls made while still hooked return at once.
    if (activated_)
        return;
    // The window's own handler runs first, with the owner as the sender.
    savedOnActivate_(Owner());
    activated_ = true;
    if (mainWindow_ && autoMaximizeWindow_) {
        ShowWindow(mainWindow_->Handle(), SW_MAXIMIZE);
        mainWindow_->Repaint();
    }
    // Without RunAutomatic the hook stays in place, and later activations stop at the activated_
    // check.
    if (!RunAutomatic)
        return;
    // Later activations reach the window's own handler again.
    if (mainWindow_ && !HasState(rtl::csDestroying) && savedOnActivate_)
        mainWindow_->OnActivate = savedOnActivate_;
    // The whole install runs from inside this first activation.
    Process();
}

}  // namespace kit
