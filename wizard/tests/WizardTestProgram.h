// A kit program for the wizard's tests: an install driver that broadcasts the
// notifications of an installation (with a real compressor pass for the copy
// progress), simple pages with Back, Next and Cancel, and a script that
// clicks the windows from a timer while the wizard's modal loops run.
#pragma once

#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>
#include <vcl/Timer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InstallTestObjects.h"
#include "kit/NotificationParameters.h"
#include "wizard/BaseInstallForms.h"
#include "wizard/DialogUnits.h"
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizardtest {

using kittest::TLog;

// What the pages and the driver did, in order: "prepare Welcome",
// "status 40/10 a.bin", "ending good".
TLog& RunLog();

// ---------------------------------------------------------------------------
// The driver of the run.
class TRunDriver : public kittest::TStandInDriver {
public:
    explicit TRunDriver(rtl::TComponent* Owner);

    bool DoUserAbort() override;

    // One installation: nmBeforeInstall, the status "Reading file
    // information..." around nothing, the copy pass (when PassFiles is not
    // empty), then nmAfterGoodInstall and, when Reboot is set, nmReboot; a
    // kit::EAIUserAbort on the way takes the bad-install ending
    // (nmAfterBadInstall). Ending tells which.
    void Run();

    std::vector<std::string> PassFiles;  // packed by the pass, in order
    std::string ArchiveFile;             // where the pass packs them
    // Runs after each file status has reached the dialogs.
    std::function<void(const kit::TFileStatusParameter&)> AfterFileStatus;

    std::string Ending;  // "good" or "bad"
    int AbortQuestions = 0;

private:
    void CopyPass();
};

// ---------------------------------------------------------------------------
// A wizard page: a text, an edit, and Back, Next (the Default button) and
// Cancel (the Cancel button). Back shows only when the page is not the first,
// Next reads "Finish" on the last page.
class TTestPage : public wizard::TBaseInstallForm {
public:
    // DM := FindDialogManager(DefaultManagerType), as a concrete page does.
    explicit TTestPage(rtl::TComponent* Owner);
    ~TTestPage() override;

    static wizard::TManagerType DefaultManagerType;

    vcl::TLabel* Text = nullptr;
    vcl::TEdit* NameEdit = nullptr;
    vcl::TButton* BackBtn = nullptr;
    vcl::TButton* NextBtn = nullptr;
    vcl::TButton* CancelBtn = nullptr;

    void PrepareForm() override;
    bool SkipPage() const override;
    // Logs "leave <caption>" when its dialog asks for it.
    void PageLeaving() override;

    // The live pages, oldest first.
    static const std::vector<TTestPage*>& Live();

protected:
    void CreateComponents() override;
};

// The dialog of a test page: its caption and its wishes. Stand-alone (no
// manager) it shows its page on ShowOn.
class TTestPageDlg : public wizard::TBaseInstallDlg {
public:
    TTestPageDlg(rtl::TComponent* Owner, std::string Caption, wizard::TDialogManager* Manager, int Order = 10);
    ~TTestPageDlg() override;

    std::string PageCaption;
    bool Skip = false;           // the page asks to be skipped
    bool Showable = true;        // CanShow's answer
    bool FailOnPrepare = false;  // PrepareForm raises "The page cannot be prepared"
    bool LogLeaving = false;     // the page logs "leave <caption>" when it is left
    kit::TNotificationCode ShowOn = kit::nmWelcome;
    // Runs each time the page prepares itself (it is the wizard's active page then).
    std::function<void(TTestPage&)> OnPrepare;

    wizard::TDialogFormClass FormClass() const override;
    bool CanShow() const override { return Showable; }
    void AssignDialogProperties() override;
    void Notify(kit::TInstallContainer* Sender, kit::TNotificationCode Code, rtl::TObject* Param) override;

private:
    wizard::TBIFRegistration entry_;
};

// The test units: ordlg_TestPage registers TTestPage as a default page,
// dlgcmp_TestPage takes it out again. WithoutDialogUnit leaves the default in.
std::span<const wizard::TDialogUnit> TestUnits();
std::span<const wizard::TDialogUnit> TestUnitsWithoutDialogUnit();

// ---------------------------------------------------------------------------
// Clicks the pages from a timer, one step at a time, while modal loops run.
// A step waits until a live test page with its caption is the visible page
// of an enabled window, then acts on it: "Next", "Back", "Cancel" (the
// buttons), "Enter", "Esc" (keys on the page's edit), "Close" (WM_CLOSE to
// the window that holds the page), "Tab<n>" (the wizard's hidden tabs
// select the n-th page as a click on them would).
class TClickScript {
public:
    struct TStep {
        std::string Page;
        std::string Action;
    };
    explicit TClickScript(std::vector<TStep> Steps);
    ~TClickScript();

    bool Done() const noexcept { return next_ >= steps_.size(); }
    // The steps taken, "Page:Action".
    const std::vector<std::string>& Taken() const noexcept { return taken_; }

private:
    void Tick();

    std::vector<TStep> steps_;
    std::size_t next_ = 0;
    std::vector<std::string> taken_;
    vcl::TTimer timer_{nullptr};
};

// Ends a modal loop that waits too long with mrAbort and says so.
class TWatchdog {
public:
    TWatchdog();
    bool Fired() const noexcept { return fired_; }
    // Starts the wait anew, with its own length: for a test of several
    // cases, each of which may wait long for a window of the system's.
    void Restart(unsigned Milliseconds);

private:
    bool fired_ = false;
    vcl::TTimer timer_{nullptr};
};

// The visible top-level windows of this thread, by caption.
std::vector<std::string> VisibleWindows();

// Posts a key press to a window, as the keyboard would.
void PostKey(HWND Window, WORD Key);

}  // namespace wizardtest
