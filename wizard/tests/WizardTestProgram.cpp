// The kit program of the wizard's tests.
#include "WizardTestProgram.h"

#include <cstdio>
#include <vcl/Application.h>
#include <vcl/WindowEnum.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "kit/KitState.h"
#include "kit/archive/TrvlCompress.h"
#include "kit/exceptions_Tarvel.h"
#include "wizard/dlgcmp_TBaseContainer.h"

namespace wizardtest {

// A function-local static, so the whole test process shares one log. The fixture clears it when it
// is constructed.
TLog& RunLog()
{
    static TLog log;
    return log;
}

// ===========================================================================
// TRunDriver

TRunDriver::TRunDriver(rtl::TComponent* Owner) : kittest::TStandInDriver(Owner, "Install") {}

// Counts the question and logs the answer before returning it, so tests can check both how often
// the user was asked and what the run was told.
bool TRunDriver::DoUserAbort()
{
    ++AbortQuestions;
    RunLog().push_back(std::string("asked to abort: ") + (abortOnCancel ? "yes" : "no"));
    return abortOnCancel;
}

// Broadcasts run in a fixed order: before-install, a status push and pop, the optional copy pass,
// good install, then nmReboot only when Reboot() is true. A user abort anywhere sets the ending to
// "bad" and broadcasts nmAfterBadInstall, and a second abort raised there is swallowed. Every
// other exception leaves without logging an ending.
void TRunDriver::Run()
{
    try {
        BroadcastMessage(this, kit::nmBeforeInstall, nullptr);
        ShowStatus("Reading file information...");
        HideStatus();
        if (!PassFiles.empty())
            CopyPass();
        BroadcastMessage(this, kit::nmAfterGoodInstall, nullptr);
        if (Reboot())
            BroadcastMessage(this, kit::nmReboot, nullptr);
        Ending = "good";
    } catch (const kit::EAIUserAbort&) {
        Ending = "bad";
        try {
            BroadcastMessage(this, kit::nmAfterBadInstall, nullptr);
        } catch (const kit::EAIUserAbort&) {}
    }
    RunLog().push_back("ending " + Ending);
}

namespace {

// nmOperationDone ends the pass on every way out.
class TPassBracket {
public:
    // Broadcasts nmOperationDone from its destructor, so the pass is closed whether CopyPass
    // returns or throws. An exception from that broadcast becomes a test failure instead of
    // leaving a destructor, which would end the process during unwinding.
    explicit TPassBracket(kit::TInstallContainer& Sender) : sender_(Sender) {}
    ~TPassBracket()
    {
        try {
            sender_.BroadcastMessage(&sender_, kit::nmOperationDone, nullptr);
        } catch (...) {
            ADD_FAILURE_AT(__FILE__, __LINE__) << "nmOperationDone raised";
        }
    }

private:
    kit::TInstallContainer& sender_;
};

}  // namespace

void TRunDriver::CopyPass()
{
    // The process-wide compressor is used, so its archive, its file list and its status callback
    // are all set up here for this pass.
    kit::TTrvlCompress& compressor = *kit::ArchiveCompressor;
    compressor.SetCompressedFile(ArchiveFile);
    for (const std::string& file : PassFiles)
        compressor.FilesToProcess().Add(file);
    // Each progress report becomes a TFileStatusParameter broadcast as nmFileStatus, then goes to
    // the AfterFileStatus hook, which a test can use to stop the pass. The total byte count is
    // narrowed to 32 bits.
    compressor.OnStatus = [this](kit::TTrvlCompress&, const kit::TlzhFileStats& Stats) {
        kit::TFileStatusParameter status;
        status.FileBytes = Stats.FileBytesDone;
        status.FilePercentDone = Stats.FilePercent;
        status.FileName = Stats.EntryName;
        status.TotalBytes = static_cast<std::int32_t>(Stats.TotalBytesDone);
        status.TotalPercentDone = Stats.TotalPercent;
        BroadcastMessage(this, kit::nmFileStatus, &status);
        if (AfterFileStatus)
            AfterFileStatus(status);
    };
    // Built after the callback is set and before AddFiles. On an abort it is destroyed while the
    // EAIUserAbort unwinds, so nmOperationDone still follows "pass stopped".
    TPassBracket done(*this);
    try {
        compressor.AddFiles(kit::lzcOverwrite, 0);
    } catch (const kit::EtrcAborted&) {
        // Cleared before rethrowing, so later users of the shared compressor do not call a lambda
        // that captures this driver.
        compressor.OnStatus = nullptr;
        RunLog().push_back("pass stopped");
        // Turned into EAIUserAbort so Run takes its bad-ending path.
        throw kit::EAIUserAbort();  // as an install file reports a stopped pass
    }
    compressor.OnStatus = nullptr;
    RunLog().push_back("pass done");
}

// ===========================================================================
// TTestPage

wizard::TManagerType TTestPage::DefaultManagerType = wizard::dmBeforeInstall;

namespace {
// Every constructed page, in order of construction; TClickScript::Tick searches it by caption.
std::vector<TTestPage*> gLivePages;
}

TTestPage::TTestPage(rtl::TComponent* Owner) : wizard::TBaseInstallForm(Owner)
{
    // The manager is chosen at construction from DefaultManagerType, which each fixture resets to
    // dmBeforeInstall.
    DM = wizard::FindDialogManager(DefaultManagerType);
    gLivePages.push_back(this);
}

// The constructor always registered this page, so find never returns end here.
TTestPage::~TTestPage() { gLivePages.erase(std::find(gLivePages.begin(), gLivePages.end(), this)); }

const std::vector<TTestPage*>& TTestPage::Live() { return gLivePages; }

void TTestPage::CreateComponents()
{
    wizard::TBaseInstallForm::CreateComponents();
    SetCaption("Default page");
    SetBorderStyle(vcl::bsDialog);
    SetClientSize(470, 360);
    Position = vcl::poScreenCenter;
    Text = new vcl::TLabel(this);
    Text->SetParent(this);
    Text->SetBounds(16, 16, 400, 16);
    Text->SetCaption("Click Next to continue.");
    NameEdit = new vcl::TEdit(this);
    NameEdit->SetParent(this);
    NameEdit->SetBounds(16, 48, 200, 21);
    NameEdit->TabStop = true;
    auto button = [this](const char* Caption, int Left) {
        auto* b = new vcl::TButton(this);
        b->SetParent(this);
        b->SetBounds(Left, 320, 88, 25);
        b->SetCaption(Caption);
        b->TabStop = true;
        return b;
    };
    BackBtn = button("< Back", 180);
    NextBtn = button("Next >", 272);
    CancelBtn = button("Cancel", 372);
    NextBtn->SetDefault(true);
    CancelBtn->Cancel = true;
    BackBtn->OnClick = [this](rtl::TObject*) { PreviousPage(); };
    // Inside a wizard container Next moves to the following page; a page shown on its own closes
    // modally with mrOk.
    NextBtn->OnClick = [this](rtl::TObject*) {
        if (OwnerContainer())
            NextPage();
        else
            SetModalResult(vcl::mrOk);
    };
    CancelBtn->OnClick = [this](rtl::TObject*) { CancelInstall(); };
}

// Logs lines such as "prepare Welcome first" or "prepare Welcome first last". FailOnPrepare throws
// before the buttons are set. Back is hidden on the first page or without a container, and Next
// reads "Finish" on the last page or without a container.
void TTestPage::PrepareForm()
{
    std::string line = "prepare " + Caption();
    if (IsFirstPage())
        line += " first";
    if (IsLastPage())
        line += " last";
    RunLog().push_back(line);
    if (auto* dialog = dynamic_cast<TTestPageDlg*>(DC)) {
        if (dialog->FailOnPrepare)
            throw rtl::Exception(std::string("The page cannot be prepared"));
        if (dialog->OnPrepare)
            dialog->OnPrepare(*this);
    }
    BackBtn->SetVisible(!IsFirstPage() && OwnerContainer());
    NextBtn->SetCaption(IsLastPage() || !OwnerContainer() ? "Finish" : "Next >");
    if (NameEdit->CanFocus())
        NameEdit->SetFocus();
}

void TTestPage::PageLeaving()
{
    if (auto* dialog = dynamic_cast<TTestPageDlg*>(DC); dialog && dialog->LogLeaving)
        RunLog().push_back("leave " + Caption());
}

// Only a TTestPageDlg with Skip set makes its page skipped.
bool TTestPage::SkipPage() const
{
    auto* dialog = dynamic_cast<TTestPageDlg*>(DC);
    return dialog && dialog->Skip;
}

// ===========================================================================
// TTestPageDlg

TTestPageDlg::TTestPageDlg(rtl::TComponent* Owner, std::string Caption, wizard::TDialogManager* Manager, int Order)
    : wizard::TBaseInstallDlg(Owner), PageCaption(std::move(Caption))
{
    // A process-wide counter gives each dialog a distinct name, PageDlg1, PageDlg2 and so on,
    // across all tests in the process.
    static int made = 0;
    SetName("PageDlg" + std::to_string(++made));
    this->Order = Order;
    // Registers the page form class for this dialog. The entry is reset in the destructor so the
    // registration does not outlive the dialog.
    entry_ = wizard::RegisterInstallForm(wizard::FormClassOf<wizard::TBaseInstallForm, TTestPage>(), this);
    SetDialogManager(Manager);
}

TTestPageDlg::~TTestPageDlg() { entry_.Reset(); }

wizard::TDialogFormClass TTestPageDlg::FormClass() const { return wizard::FormClassOf<vcl::TForm, TTestPage>(); }

void TTestPageDlg::AssignDialogProperties()
{
    wizard::TBaseInstallDlg::AssignDialogProperties();
    Form()->SetCaption(PageCaption);
}

// Only dialogs without a manager show themselves, when the code equals ShowOn; managed ones are
// run by their manager.
void TTestPageDlg::Notify(kit::TInstallContainer* Sender, kit::TNotificationCode Code, rtl::TObject* Param)
{
    if (!DialogManager() && Code == ShowOn)
        RunDialog();
}

// ===========================================================================
// The test units

namespace {

// Keeps a default registration with no dialog under "ordlg_TestPage". TestUnits pairs it with
// DropDefaultTestPage under "dlgcmp_TestPage", while TestUnitsWithoutDialogUnit lists only this
// unit, so nothing drops the default.
void RegisterDefaultTestPage(wizard::TDialogUnits& Units)
{
    Units.KeepDefault("ordlg_TestPage", std::make_unique<wizard::TBIFRegistration>(wizard::RegisterInstallForm(
                                            wizard::FormClassOf<wizard::TBaseInstallForm, TTestPage>(), nullptr)));
}

void DropDefaultTestPage(wizard::TDialogUnits& Units) { Units.DropDefault("ordlg_TestPage"); }

}  // namespace

std::span<const wizard::TDialogUnit> TestUnits()
{
    static constexpr wizard::TDialogUnit units[] = {
        {"ordlg_TestPage", &RegisterDefaultTestPage},
        {"dlgcmp_TestPage", &DropDefaultTestPage},
    };
    return units;
}

std::span<const wizard::TDialogUnit> TestUnitsWithoutDialogUnit()
{
    static constexpr wizard::TDialogUnit units[] = {{"ordlg_TestPage", &RegisterDefaultTestPage}};
    return units;
}

// ===========================================================================
// TClickScript, TWatchdog

void PostKey(HWND Window, WORD Key)
{
    // The lParam values follow the Win32 key message layout: repeat count 1, and on key-up the
    // previous-state and transition bits set.
    PostMessageW(Window, WM_KEYDOWN, Key, 1);
    PostMessageW(Window, WM_KEYUP, Key, 0xC0000001);
}

TClickScript::TClickScript(std::vector<TStep> Steps) : steps_(std::move(Steps))
{
    // Polls every 40 ms for the page the next step waits for.
    timer_.SetInterval(40);
    timer_.OnTimer = [this](rtl::TObject*) { Tick(); };
    timer_.SetEnabled(true);
}

// Disabling and re-enabling makes the new interval count from now.
void TWatchdog::Restart(unsigned Milliseconds)
{
    timer_.SetEnabled(false);
    timer_.SetInterval(Milliseconds);
    timer_.SetEnabled(true);
}

TClickScript::~TClickScript() { timer_.SetEnabled(false); }

namespace {

// What the tab control tells its parent when a click selects Index.
void SelectTab(TTestPage& Page, int Index)
{
    // TCM_SETCURSEL alone sends no notifications, so the selection-changing and selection-changed
    // WM_NOTIFY messages a click would produce are sent around it. The page must be owned by a
    // form container.
    auto* container = dynamic_cast<wizard::TBaseFormContainer*>(Page.Owner());
    ASSERT_NE(container, nullptr) << "the page is not in a wizard";
    HWND tabs = container->Tabs->Handle();
    auto notify = [tabs](UINT Code) {
        NMHDR header{tabs, static_cast<UINT_PTR>(GetDlgCtrlID(tabs)), Code};
        SendMessageW(GetParent(tabs), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    };
    notify(TCN_SELCHANGING);
    SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(Index), 0);
    notify(TCN_SELCHANGE);
}

}  // namespace

// Steps run strictly in order. A step waits until a page with its caption is visible and its root
// window is enabled, that is, not disabled behind another modal window. When several pages match,
// the last one constructed wins. The step is consumed before its message is posted, and an unknown
// action is consumed too.
void TClickScript::Tick()
{
    if (Done())
        return;
    const TStep& step = steps_[next_];
    TTestPage* page = nullptr;
    for (TTestPage* candidate : TTestPage::Live()) {
        HWND window = candidate->WindowHandle();
        if (candidate->Caption() == step.Page && window && IsWindowVisible(window) &&
            IsWindowEnabled(GetAncestor(window, GA_ROOT)))
            page = candidate;
    }
    if (!page)
        return;
    ++next_;
    taken_.push_back(step.Page + ":" + step.Action);
    if (step.Action == "Next")
        PostMessageW(page->NextBtn->Handle(), BM_CLICK, 0, 0);
    else if (step.Action == "Back")
        PostMessageW(page->BackBtn->Handle(), BM_CLICK, 0, 0);
    else if (step.Action == "Cancel")
        PostMessageW(page->CancelBtn->Handle(), BM_CLICK, 0, 0);
    else if (step.Action == "Enter")
        PostKey(page->NameEdit->Handle(), VK_RETURN);
    else if (step.Action == "Esc")
        PostKey(page->NameEdit->Handle(), VK_ESCAPE);
    else if (step.Action == "Close")
        PostMessageW(GetAncestor(page->Handle(), GA_ROOT), WM_CLOSE, 0, 0);
    else if (step.Action.rfind("Tab", 0) == 0)
        SelectTab(*page, std::stoi(step.Action.substr(3)));
    else
        ADD_FAILURE() << "unknown step " << step.Action;
}

// After 15 s, every modal form of this thread is closed with mrAbort and the firing is recorded
// for TearDown. The WM_NULL posted to the thread's queue wakes its message loop so the modal loop
// sees its new result.
TWatchdog::TWatchdog()
{
    timer_.SetInterval(15000);
    timer_.OnTimer = [this](rtl::TObject*) {
        vcl::ForEachThreadWindow(GetCurrentThreadId(), [this](HWND Window) {
            if (auto* form = dynamic_cast<vcl::TForm*>(vcl::TWinControl::FromHandle(Window)); form && form->Modal()) {
                fired_ = true;
                std::fprintf(stderr, "[%lu] watchdog closes a modal window\n", GetTickCount());
                form->SetModalResult(vcl::mrAbort);
            }
            return true;
        });
        PostMessageW(nullptr, WM_NULL, 0, 0);
    };
    timer_.SetEnabled(true);
}

// Captions of this thread's visible windows, cut to 255 characters, with non-ASCII characters
// shown as '?' and empty captions as "(untitled)".
std::vector<std::string> VisibleWindows()
{
    std::vector<std::string> captions;
    vcl::ForEachThreadWindow(GetCurrentThreadId(), [&captions](HWND Window) {
        if (IsWindowVisible(Window)) {
            wchar_t text[256] = {};
            GetWindowTextW(Window, text, 256);
            std::string caption;
            for (const wchar_t* c = text; *c; ++c)
                caption += static_cast<char>(*c < 128 ? *c : '?');
            captions.push_back(caption.empty() ? "(untitled)" : caption);
        }
        return true;
    });
    return captions;
}

}  // namespace wizardtest
