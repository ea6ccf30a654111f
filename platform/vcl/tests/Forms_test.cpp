// Forms built in code: loading bracket, modal loops, closing, keyboard
// handling (Enter, Esc, Tab), errors raised inside window procedures.
#include <vcl/Application.h>
#include <vcl/Forms.h>
#include <vcl/MessageDialog.h>
#include <vcl/Screen.h>
#include <vcl/Timer.h>

#include <gtest/gtest.h>

#include "testsupport/Window.h"

#include <memory>
#include <string>
#include <vector>

using namespace vcl;

namespace {

// A component that records when Loaded runs and whether it was loading when built.
class TProbe : public TComponent {
public:
    TProbe(TComponent* owner, std::vector<std::string>& log) : TComponent(owner), log_(log)
    {
        loadingAtCreation = HasState(rtl::csLoading);
    }
    void Loaded() override
    {
        TComponent::Loaded();
        log_.push_back(Name());
    }
    bool loadingAtCreation = false;

private:
    std::vector<std::string>& log_;
};

// A native one-line edit, wrapped the way the controls wrap native classes.
class TTestEdit : public TWinControl {
public:
    explicit TTestEdit(TComponent* owner) : TWinControl(owner)
    {
        SetBounds(0, 0, 100, 21);
        TabStop = true;
    }

protected:
    void CreateParams(TCreateParams& p) override
    {
        TWinControl::CreateParams(p);
        CreateSubClass(p, L"EDIT");
        p.Style |= ES_AUTOHSCROLL;
        p.ExStyle |= WS_EX_CLIENTEDGE;
    }
};

class TDialogForm : public TForm {
public:
    TDialogForm(TComponent* owner, std::vector<std::string>* log = nullptr) : TForm(owner), log_(log) {}

    TProbe* First = nullptr;
    TProbe* Second = nullptr;
    TTestEdit* Edit1 = nullptr;
    TTestEdit* Edit2 = nullptr;
    TCustomButton* OKButton = nullptr;
    TCustomButton* CancelBtn = nullptr;
    std::vector<std::string> clicks;

protected:
    void CreateComponents() override
    {
        SetCaption("Test dialog");
        SetBorderStyle(bsDialog);
        Position = poScreenCenter;
        SetClientSize(300, 150);
        if (log_) {
            First = new TProbe(this, *log_);
            First->SetName("First");
        }
        Edit1 = new TTestEdit(this);
        Edit1->SetName("Edit1");
        Edit1->SetParent(this);
        Edit1->SetBounds(10, 10, 200, 21);
        Edit2 = new TTestEdit(this);
        Edit2->SetName("Edit2");
        Edit2->SetParent(this);
        Edit2->SetBounds(10, 40, 200, 21);
        OKButton = new TCustomButton(this);
        OKButton->SetName("OKButton");
        OKButton->SetParent(this);
        OKButton->SetCaption("OK");
        OKButton->SetBounds(130, 110, 75, 25);
        OKButton->SetDefault(true);
        OKButton->ModalResult = mrOk;
        OKButton->OnClick = [this](rtl::TObject*) { clicks.push_back("OK"); };
        CancelBtn = new TCustomButton(this);
        CancelBtn->SetName("CancelBtn");
        CancelBtn->SetParent(this);
        CancelBtn->SetCaption("Cancel");
        CancelBtn->SetBounds(215, 110, 75, 25);
        CancelBtn->Cancel = true;
        CancelBtn->ModalResult = mrCancel;
        CancelBtn->OnClick = [this](rtl::TObject*) { clicks.push_back("Cancel"); };
        if (log_) {
            Second = new TProbe(this, *log_);
            Second->SetName("Second");
        }
    }

private:
    std::vector<std::string>* log_;
};

// Posts a key press to `hwnd` as the keyboard would.
void PostKey(HWND hwnd, WORD key)
{
    PostMessageW(hwnd, WM_KEYDOWN, key, 1);
    PostMessageW(hwnd, WM_KEYUP, key, 0xC0000001);
}

// A modal loop that never ends would hold the test until the run's time
// limit: after a few seconds the watchdog ends every modal form with -1.
constexpr TModalResult kWatchdogResult = -1;

struct FormsTest : ::testing::Test {
    void SetUp() override
    {
        Application->Initialize();
        watchdog.SetInterval(5000);
        watchdog.OnTimer = [](rtl::TObject*) {
            if (auto* form = dynamic_cast<TForm*>(TWinControl::FromHandle(GetActiveWindow())); form && form->Modal())
                form->SetModalResult(kWatchdogResult);
            PostMessageW(nullptr, WM_NULL, 0, 0);
        };
    }
    TMessageDialogScript dialogs;  // no real message box may block the test screen
    TTimer watchdog{nullptr};
};

}  // namespace

TEST_F(FormsTest, LoadedRunsOnceForEveryComponentInCreationOrder)
{
    std::vector<std::string> log;
    std::unique_ptr<TDialogForm> form(MakeForm<TDialogForm>(nullptr, &log));
    EXPECT_TRUE(form->First->loadingAtCreation);
    EXPECT_TRUE(form->Second->loadingAtCreation);
    EXPECT_FALSE(form->First->HasState(rtl::csLoading));
    EXPECT_FALSE(form->Edit1->HasState(rtl::csLoading));
    EXPECT_EQ(log, (std::vector<std::string>{"First", "Second"}));
    // Showing and hiding the form does not load anything again.
    form->Show();
    form->Hide();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(FormsTest, OnCreateRunsAfterLoadingWithTheComponentsInPlace)
{
    struct TForm1 : TForm {
        using TForm::TForm;
        bool sawLoadedEdit = false;
        TTestEdit* Edit = nullptr;
        void CreateComponents() override
        {
            Edit = new TTestEdit(this);
            Edit->SetParent(this);
            OnCreate = [this](rtl::TObject*) { sawLoadedEdit = !Edit->HasState(rtl::csLoading); };
        }
    };
    std::unique_ptr<TForm1> form(MakeForm<TForm1>(nullptr));
    EXPECT_TRUE(form->sawLoadedEdit);
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->HandleAllocated());

    // A form made visible while it is built shows up after OnCreate, whole.
    struct TForm2 : TForm {
        using TForm::TForm;
        std::vector<std::string> order;
        void CreateComponents() override
        {
            SetVisible(true);
            auto* edit = new TTestEdit(this);
            edit->SetParent(this);
            OnCreate = [this](rtl::TObject*) { order.push_back(HandleAllocated() ? "create shown" : "create"); };
            OnShow = [this, edit](rtl::TObject*) { order.push_back(edit->HandleAllocated() ? "show whole" : "show"); };
        }
    };
    std::unique_ptr<TForm2> shown(MakeForm<TForm2>(nullptr));
    EXPECT_EQ(shown->order, (std::vector<std::string>{"create", "show whole"}));
    EXPECT_TRUE(IsWindowVisible(shown->Handle()));
}

TEST_F(FormsTest, ClientSizeAndCaptionReachTheWindow)
{
    std::unique_ptr<TDialogForm> form(MakeForm<TDialogForm>(nullptr));
    form->Show();
    RECT r;
    GetClientRect(form->Handle(), &r);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 150);
    EXPECT_EQ(testsupport::WindowText(form->Handle()), L"Test dialog");
    LONG style = GetWindowLongW(form->Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_MINIMIZEBOX);
    // Centred on the screen's work area.
    RECT w;
    GetWindowRect(form->Handle(), &w);
    RECT area = Screen->WorkArea();
    EXPECT_NEAR((w.left + w.right) / 2, (area.left + area.right) / 2, 1);
    EXPECT_NEAR((w.top + w.bottom) / 2, (area.top + area.bottom) / 2, 1);
}

TEST_F(FormsTest, ShowModalEndsWhenModalResultIsSetAndDisablesOtherWindows)
{
    std::unique_ptr<TDialogForm> owner(MakeForm<TDialogForm>(nullptr));
    owner->Show();
    std::unique_ptr<TDialogForm> dialog(MakeForm<TDialogForm>(nullptr));
    bool ownerDisabled = false;
    dialog->OnShow = [&](rtl::TObject*) { PostMessageW(dialog->Handle(), WM_NULL, 0, 0); };
    dialog->OnActivate = [&](rtl::TObject*) {
        ownerDisabled = !IsWindowEnabled(owner->Handle());
        dialog->SetModalResult(mrRetry);
    };
    EXPECT_EQ(dialog->ShowModal(), mrRetry);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner->Handle()));
    EXPECT_FALSE(dialog->Visible());
    EXPECT_FALSE(IsWindowVisible(dialog->Handle()));
    // A visible form cannot be made modal.
    owner->Show();
    EXPECT_THROW(owner->ShowModal(), EInvalidOperation);
}

TEST_F(FormsTest, NestedModalLoopsReturnInnerFirst)
{
    std::unique_ptr<TDialogForm> outer(MakeForm<TDialogForm>(nullptr));
    std::unique_ptr<TDialogForm> inner(MakeForm<TDialogForm>(nullptr));
    std::vector<std::string> order;
    TModalResult innerResult = mrNone;
    outer->OnShow = [&](rtl::TObject*) { PostMessageW(outer->Handle(), WM_APP + 1, 0, 0); };
    outer->SetMessageHandler(WM_APP + 1, [&](TMessage& m) {
        EXPECT_EQ(Application->ModalLevel(), 1);
        innerResult = inner->ShowModal();
        order.push_back("inner returned");
        EXPECT_TRUE(IsWindowEnabled(outer->Handle()));
        outer->SetModalResult(mrOk);
        m.Result = 0;
    });
    inner->OnShow = [&](rtl::TObject*) { PostMessageW(inner->Handle(), WM_APP + 2, 0, 0); };
    inner->SetMessageHandler(WM_APP + 2, [&](TMessage&) {
        EXPECT_EQ(Application->ModalLevel(), 2);
        EXPECT_FALSE(IsWindowEnabled(outer->Handle()));
        inner->SetModalResult(mrAbort);
    });
    EXPECT_EQ(outer->ShowModal(), mrOk);
    order.push_back("outer returned");
    EXPECT_EQ(innerResult, mrAbort);
    EXPECT_EQ(order, (std::vector<std::string>{"inner returned", "outer returned"}));
    EXPECT_EQ(Application->ModalLevel(), 0);
}

TEST_F(FormsTest, EnterClicksTheDefaultButtonAndEscTheCancelButton)
{
    std::unique_ptr<TDialogForm> form(MakeForm<TDialogForm>(nullptr));
    form->OnShow = [&](rtl::TObject*) { PostKey(form->Edit1->Handle(), VK_RETURN); };
    form->SetActiveControl(form->Edit1);
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->clicks, std::vector<std::string>{"OK"});

    form->clicks.clear();
    form->OnShow = [&](rtl::TObject*) { PostKey(form->Edit2->Handle(), VK_ESCAPE); };
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_EQ(form->clicks, std::vector<std::string>{"Cancel"});

    // Enter on a focused button clicks that button, not the default one.
    form->clicks.clear();
    form->SetActiveControl(form->CancelBtn);
    form->OnShow = [&](rtl::TObject*) { PostKey(form->CancelBtn->Handle(), VK_RETURN); };
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_EQ(form->clicks, std::vector<std::string>{"Cancel"});
}

TEST_F(FormsTest, TabMovesTheFocusInCreationOrderAndTabOrderChangesIt)
{
    std::unique_ptr<TDialogForm> form(MakeForm<TDialogForm>(nullptr));
    form->SetActiveControl(form->Edit1);
    form->Show();
    Application->ProcessMessages();
    ASSERT_EQ(GetFocus(), form->Edit1->Handle());
    std::vector<HWND> visited;
    for (int i = 0; i < 4; ++i) {
        PostKey(GetFocus(), VK_TAB);
        Application->ProcessMessages();
        visited.push_back(GetFocus());
    }
    EXPECT_EQ(visited, (std::vector<HWND>{form->Edit2->Handle(), form->OKButton->Handle(), form->CancelBtn->Handle(),
                                          form->Edit1->Handle()}));
    EXPECT_EQ(form->Edit2->TabOrder(), 1);

    // The cancel button first: Tab from Edit1 now lands on Edit2 after it.
    form->CancelBtn->SetTabOrder(0);
    EXPECT_EQ(form->Edit1->TabOrder(), 1);
    form->CancelBtn->SetFocus();
    PostKey(GetFocus(), VK_TAB);
    Application->ProcessMessages();
    EXPECT_EQ(GetFocus(), form->Edit1->Handle());
    // The system's own idea of the order (z-order) agrees.
    EXPECT_EQ(GetNextDlgTabItem(form->Handle(), form->CancelBtn->Handle(), FALSE), form->Edit1->Handle());
}

TEST_F(FormsTest, CloseActionsHideMinimiseFreeOrKeepTheForm)
{
    struct Case {
        TCloseAction action;
        bool visibleAfter;
        bool freed;
    };
    for (Case c : {Case{caNone, true, false}, Case{caHide, false, false}, Case{caMinimize, true, false},
                   Case{caFree, false, true}}) {
        SCOPED_TRACE(static_cast<int>(c.action));
        auto* form = MakeForm<TDialogForm>(nullptr);
        bool destroyed = false;
        form->OnDestroy = [&](rtl::TObject*) { destroyed = true; };
        form->OnClose = [&](rtl::TObject*, TCloseAction& action) {
            EXPECT_EQ(action, caHide);
            action = c.action;
        };
        form->Show();
        HWND h = form->Handle();
        SendMessageW(h, WM_CLOSE, 0, 0);
        Application->ProcessMessages();
        EXPECT_EQ(destroyed, c.freed);
        if (c.freed) {
            EXPECT_FALSE(IsWindow(h));
            continue;
        }
        EXPECT_EQ(form->Visible(), c.visibleAfter);
        EXPECT_EQ(IsIconic(h) != FALSE, c.action == caMinimize);
        delete form;
    }
}

TEST_F(FormsTest, CloseQueryCanRefuseAndModalCloseRunsTheCloseEvents)
{
    std::unique_ptr<TDialogForm> form(MakeForm<TDialogForm>(nullptr));
    int queries = 0;
    form->OnCloseQuery = [&](rtl::TObject*, bool& canClose) { canClose = ++queries > 1; };
    form->Show();
    form->Close();
    EXPECT_TRUE(form->Visible());
    form->Close();
    EXPECT_FALSE(form->Visible());

    // In a modal loop, OnClose with caNone keeps the form up (the result is reset).
    queries = 10;
    int closes = 0;
    form->OnClose = [&](rtl::TObject*, TCloseAction& action) {
        if (++closes == 1)
            action = caNone;
    };
    form->OnShow = [&](rtl::TObject*) {
        PostKey(form->Edit1->Handle(), VK_ESCAPE);
        PostKey(form->Edit1->Handle(), VK_RETURN);
    };
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(closes, 2);
}

TEST_F(FormsTest, KeyPreviewSeesKeysFirstAndCanSwallowThem)
{
    std::unique_ptr<TDialogForm> form(MakeForm<TDialogForm>(nullptr));
    std::vector<std::string> seen;
    form->KeyPreview = true;
    form->OnKeyDown = [&](rtl::TObject*, WORD& key, TShiftState) {
        seen.push_back("form " + std::to_string(key));
        if (key == VK_ESCAPE)
            key = 0;  // Esc never reaches the cancel button
    };
    form->Edit1->OnKeyDown = [&](rtl::TObject*, WORD& key, TShiftState) {
        seen.push_back("edit " + std::to_string(key));
    };
    form->SetActiveControl(form->Edit1);
    form->Show();
    Application->ProcessMessages();
    PostKey(form->Edit1->Handle(), 'A');
    PostKey(form->Edit1->Handle(), VK_ESCAPE);
    Application->ProcessMessages();
    EXPECT_EQ(seen, (std::vector<std::string>{"form 65", "edit 65", "form 27"}));
    EXPECT_TRUE(form->clicks.empty());
    // A key sent straight to the control (not through the loop) is previewed too, once.
    seen.clear();
    SendMessageW(form->Edit1->Handle(), WM_KEYDOWN, 'B', 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"form 66", "edit 66"}));
}

TEST_F(FormsTest, ErrorsInsideAWindowProcedureReachOnException)
{
    std::unique_ptr<TDialogForm> form(MakeForm<TDialogForm>(nullptr));
    form->SetMessageHandler(WM_APP + 7, [](TMessage&) { throw rtl::Exception("Disk %s is full", {"C:"}); });
    std::vector<std::string> errors;
    rtl::TObject* sender = nullptr;
    Application->OnException = [&](rtl::TObject* s, const std::exception& e) {
        sender = s;
        errors.push_back(e.what());
    };
    form->Show();
    SendMessageW(form->Handle(), WM_APP + 7, 0, 0);
    // An event handler of a native control, reached through reflection.
    form->OKButton->OnClick = [](rtl::TObject*) { throw std::runtime_error("click failed"); };
    SendMessageW(form->OKButton->Handle(), BM_CLICK, 0, 0);
    // EAbort is silent.
    form->SetMessageHandler(WM_APP + 8, [](TMessage&) { rtl::Abort(); });
    SendMessageW(form->Handle(), WM_APP + 8, 0, 0);
    Application->OnException.Clear();
    EXPECT_EQ(errors, (std::vector<std::string>{"Disk C: is full", "click failed"}));
    EXPECT_EQ(sender, static_cast<rtl::TObject*>(form.get()));  // the window whose procedure failed

    // Without a handler the error is shown through the message dialog.
    SendMessageW(form->Handle(), WM_APP + 7, 0, 0);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Text, "Disk C: is full.");
    EXPECT_EQ(dialogs.Shown()[0].Kind, mtError);
    EXPECT_EQ(dialogs.Shown()[0].Caption, Application->Title());
}

TEST_F(FormsTest, EmbeddedFormIsAChildWindowWithoutCaption)
{
    std::unique_ptr<TDialogForm> host(MakeForm<TDialogForm>(nullptr));
    std::unique_ptr<TDialogForm> page(MakeForm<TDialogForm>(nullptr));
    page->SetParent(host.get());
    page->SetBounds(5, 5, 100, 80);
    host->Show();
    page->Show();
    LONG style = GetWindowLongW(page->Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_EQ(GetParent(page->Handle()), host->Handle());
    // The host's Enter reaches the default button wherever it sits; the
    // embedded page's buttons count for the host (first found wins).
    EXPECT_NE(host->DefaultButton(), nullptr);
}

TEST_F(FormsTest, AlignedChildrenFillTheClientArea)
{
    std::unique_ptr<TForm> form(MakeForm<TForm>(nullptr));
    form->SetClientSize(200, 100);
    auto* top = new TCustomControl(form.get());
    top->SetParent(form.get());
    top->SetHeight(20);
    top->SetAlign(alTop);
    auto* client = new TCustomControl(form.get());
    client->SetParent(form.get());
    client->SetAlign(alClient);
    form->Show();
    EXPECT_EQ(top->BoundsRect().right, 200);
    EXPECT_EQ(client->Top(), 20);
    EXPECT_EQ(client->Height(), 80);
    form->SetClientSize(300, 200);
    EXPECT_EQ(client->Width(), 300);
    EXPECT_EQ(client->Height(), 180);
}

TEST_F(FormsTest, MessageDialogGoesThroughTheSeam)
{
    dialogs.Answer(mrNo);
    EXPECT_EQ(MessageDlg("Save changes?", mtConfirmation, mbYesNoCancel), mrNo);
    // No scripted answer left: the default button.
    EXPECT_EQ(MessageDlg("Really?", mtWarning, mbYesNo), mrYes);
    ShowMessage("Done");
    ASSERT_EQ(dialogs.Shown().size(), 3u);
    const auto& first = dialogs.Shown()[0];
    EXPECT_EQ(first.Text, "Save changes?");
    EXPECT_EQ(first.Caption, "Confirm");
    EXPECT_EQ(first.Kind, mtConfirmation);
    EXPECT_EQ(first.Buttons, mbYes | mbNo | mbCancel);
    EXPECT_EQ(first.Beep, static_cast<UINT>(MB_ICONQUESTION));
    EXPECT_EQ(dialogs.Shown()[1].Caption, "Warning");
    EXPECT_EQ(dialogs.Shown()[1].Beep, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(dialogs.Shown()[2].Kind, mtCustom);
    EXPECT_EQ(dialogs.Shown()[2].Caption, Application->Title());
    EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"Save changes?", "Really?", "Done"}));
}

TEST_F(FormsTest, ExtraStylesBorderIconsAndOnPaintWithACanvas)
{
    struct TToolForm : TForm {
        using TForm::TForm;
        void CreateParams(TCreateParams& p) override
        {
            TForm::CreateParams(p);
            p.ExStyle |= WS_EX_TOOLWINDOW;  // a form's own extra style
        }
    };
    std::unique_ptr<TToolForm> form(MakeForm<TToolForm>(nullptr));
    form->SetBorderStyle(bsSingle);
    form->SetBorderIcons(biSystemMenu | biMinimize);
    form->SetClientSize(120, 80);
    bool painted = false;
    form->OnPaint = [&](rtl::TObject*) {
        ASSERT_NE(form->Canvas(), nullptr);
        form->Canvas()->Brush().SetColor(clBlue);
        form->Canvas()->FillRect(TRect{0, 0, 10, 10});
        painted = true;
    };
    form->Show();
    UpdateWindow(form->Handle());
    EXPECT_TRUE(painted);
    EXPECT_EQ(form->Canvas(), nullptr);  // only inside OnPaint
    LONG style = GetWindowLongW(form->Handle(), GWL_STYLE);
    LONG exStyle = GetWindowLongW(form->Handle(), GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    HDC dc = GetDC(form->Handle());
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 255));
    ReleaseDC(form->Handle(), dc);
    // Changed while shown: the frame follows, the client size stays.
    form->SetBorderIcons(0);
    style = GetWindowLongW(form->Handle(), GWL_STYLE);
    EXPECT_FALSE(style & WS_SYSMENU);
    form->SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(form->Handle()));
}

TEST_F(FormsTest, AltWithAnUnderlinedLetterClicksThatButton)
{
    std::unique_ptr<TDialogForm> form(MakeForm<TDialogForm>(nullptr));
    form->OKButton->SetCaption("&Apply");
    form->CancelBtn->SetCaption("Fish && &Chips");
    form->SetActiveControl(form->Edit1);
    form->Show();
    for (wchar_t key : {L'a', L'C', L'x'})
        PostMessageW(form->Edit1->Handle(), WM_SYSCHAR, key, 1u << 29);
    Application->ProcessMessages();
    EXPECT_EQ(form->clicks, (std::vector<std::string>{"OK", "Cancel"}));
}
