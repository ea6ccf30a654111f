// The base classes as the controls use them: windowless controls painted and
// clicked through their parent, reflected notifications with the change-only
// rule, menu commands and shortcuts routed to the form's menu.
#include <vcl/Application.h>
#include <vcl/Forms.h>

#include <gtest/gtest.h>

#include "testsupport/Window.h"

#include <memory>
#include <string>
#include <vector>

using namespace vcl;

namespace {

// A windowless control that fills itself red and logs its mouse events.
class TSwatch : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    std::vector<std::string> log;

protected:
    void Paint(TCanvas& canvas) override
    {
        canvas.Brush().SetColor(clRed);
        canvas.FillRect(TRect{0, 0, Width(), Height()});
    }
    void MouseDown(TMouseButton, TShiftState, int x, int y) override
    {
        log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    }
    void MouseUp(TMouseButton, TShiftState, int x, int y) override
    {
        log.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    }
};

// A native edit following the change-only rule: OnChange once per real change,
// whether the user typed or the code set the text.
class TChangeEdit : public TWinControl {
public:
    explicit TChangeEdit(TComponent* owner) : TWinControl(owner)
    {
        SetBounds(0, 0, 120, 21);
        TabStop = true;
    }
    TNotifyEvent OnChange;

    void SetText(std::string_view text) override
    {
        if (Text() == text)
            return;
        {
            TNotifyGuard quiet(*this);
            TWinControl::SetText(text);
        }
        OnChange(this);
    }

protected:
    void CreateParams(TCreateParams& p) override
    {
        TWinControl::CreateParams(p);
        CreateSubClass(p, L"EDIT");
    }
    bool OnCommand(WORD code) override
    {
        if (code == EN_CHANGE && !NotificationsSuppressed())
            OnChange(this);
        return code == EN_CHANGE;
    }
};

class TRecordingMenu : public TFormMenu {
public:
    HMENU MenuHandle() override
    {
        if (!menu_) {
            menu_ = CreateMenu();
            HMENU file = CreatePopupMenu();
            AppendMenuW(file, MF_STRING, 300, L"&Save\tCtrl+S");
            AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
        }
        return menu_;
    }
    bool DispatchMenuCommand(WORD id) override
    {
        commands.push_back(id);
        return id == 300;
    }
    bool IsShortCut(WORD key, TShiftState) override
    {
        if (key != VK_F2)
            return false;
        commands.push_back(static_cast<WORD>(1000 + key));
        return true;
    }
    std::vector<WORD> commands;

private:
    HMENU menu_ = nullptr;
};

struct ControlBaseTest : ::testing::Test {
    void SetUp() override { Application->Initialize(); }
};

}  // namespace

TEST_F(ControlBaseTest, GraphicControlsArePaintedAndClickedThroughTheirParent)
{
    std::unique_ptr<TForm> form(MakeForm<TForm>(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetBounds(10, 10, 200, 120);
    auto* swatch = new TSwatch(form.get());
    swatch->SetParent(form.get());
    swatch->SetBounds(40, 30, 50, 20);
    int clicks = 0;
    swatch->OnClick = [&](rtl::TObject* sender) {
        EXPECT_EQ(sender, swatch);
        ++clicks;
    };
    form->Show();
    UpdateWindow(form->Handle());
    HDC dc = GetDC(form->Handle());
    EXPECT_EQ(GetPixel(dc, 41, 31), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 89, 49), RGB(255, 0, 0));
    EXPECT_NE(GetPixel(dc, 91, 31), RGB(255, 0, 0));  // clipped to its own rectangle
    ReleaseDC(form->Handle(), dc);

    HWND h = form->Handle();
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(45, 35));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(46, 36));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(swatch->log, (std::vector<std::string>{"down 5,5", "up 6,6"}));
    // Released outside: no click. Outside from the start: not routed at all.
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(45, 35));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(150, 100));
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 100));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(150, 100));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(swatch->log.size(), 4u);
    // A hidden graphic control gets nothing.
    swatch->Hide();
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(45, 35));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(45, 35));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlBaseTest, ChangeEventsOnlyForRealChangesFromUserOrCode)
{
    std::unique_ptr<TForm> form(MakeForm<TForm>(nullptr));
    auto* edit = new TChangeEdit(form.get());
    edit->SetParent(form.get());
    int changes = 0;
    edit->OnChange = [&](rtl::TObject*) { ++changes; };
    form->Show();
    edit->SetText("abc");
    EXPECT_EQ(changes, 1);
    edit->SetText("abc");  // same value: no event
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit->Text(), "abc");
    // The user types: the native notification raises the event.
    SendMessageW(edit->Handle(), WM_CHAR, 'd', 1);
    EXPECT_EQ(edit->Text(), "dabc");
    EXPECT_EQ(changes, 2);
    // Text set before the window exists is kept and shown later.
    auto* late = new TChangeEdit(form.get());
    late->SetText("early");
    late->SetParent(form.get());
    EXPECT_EQ(testsupport::WindowText(late->Handle()), L"early");
}

TEST_F(ControlBaseTest, MenuCommandsAndShortcutsReachTheFormsMenu)
{
    std::unique_ptr<TForm> form(MakeForm<TForm>(nullptr));
    TRecordingMenu menu;
    form->SetMenu(&menu);
    form->Show();
    EXPECT_EQ(GetMenu(form->Handle()), menu.MenuHandle());
    SendMessageW(form->Handle(), WM_COMMAND, MAKEWPARAM(300, 0), 0);
    PostMessageW(form->Handle(), WM_KEYDOWN, VK_F2, 1);
    Application->ProcessMessages();
    EXPECT_EQ(menu.commands, (std::vector<WORD>{300, 1000 + VK_F2}));
}

TEST_F(ControlBaseTest, ControlsFreedBeforeTheirFormLeaveNoDanglingParent)
{
    std::unique_ptr<TForm> form(MakeForm<TForm>(nullptr));
    auto* edit = new TChangeEdit(form.get());
    edit->SetParent(form.get());
    form->SetActiveControl(edit);
    form->Show();
    HWND editWindow = edit->Handle();
    delete edit;
    EXPECT_FALSE(IsWindow(editWindow));
    EXPECT_EQ(form->ControlCount(), 0);
    EXPECT_EQ(form->ActiveControl(), nullptr);
    // And the other way round: a form freed before a control it hosts but
    // does not own.
    auto host = std::unique_ptr<TForm>(MakeForm<TForm>(nullptr));
    TChangeEdit orphan(nullptr);
    orphan.SetParent(host.get());
    host->Show();
    EXPECT_TRUE(orphan.HandleAllocated());
    host.reset();
    EXPECT_EQ(orphan.Parent(), nullptr);
    EXPECT_FALSE(orphan.HandleAllocated());
}

TEST_F(ControlBaseTest, TheOuterFormLearnsItsActiveControlFromTheFocusAndForgetsOneThatLeaves)
{
    std::unique_ptr<TForm> outer(MakeForm<TForm>(nullptr));
    outer->SetBounds(10, 10, 300, 200);
    auto* inner = MakeForm<TForm>(outer.get());  // a form embedded in another one
    inner->SetParent(outer.get());
    inner->SetBounds(0, 0, 200, 100);
    inner->Show();
    auto* first = new TChangeEdit(outer.get());
    first->SetParent(outer.get());
    auto* nested = new TChangeEdit(outer.get());
    nested->SetParent(inner);
    EXPECT_EQ(nested->ParentForm(), outer.get());
    EXPECT_EQ(inner->ParentForm(), outer.get());
    EXPECT_EQ(outer->ParentForm(), outer.get());

    // Taken out of the embedded form, the active control is no longer the
    // outer form's (not shown yet: nothing has the focus).
    auto* leaving = new TChangeEdit(outer.get());
    leaving->SetParent(inner);
    outer->SetActiveControl(leaving);
    leaving->SetParent(nullptr);
    EXPECT_EQ(outer->ActiveControl(), nullptr);

    // The user's focus, not the code's SetActiveControl, makes the active control.
    outer->Show();
    SetFocus(first->Handle());
    EXPECT_EQ(outer->ActiveControl(), first);
    SetFocus(nested->Handle());
    EXPECT_EQ(outer->ActiveControl(), nested);
    EXPECT_EQ(inner->ActiveControl(), nullptr);
    nested->SetParent(nullptr);
    EXPECT_NE(outer->ActiveControl(), nested);
    EXPECT_FALSE(nested->HandleAllocated());
}

TEST_F(ControlBaseTest, AParentsFontReachesTheWindowsOfChildrenThatInheritItAndPointsMapThroughWindows)
{
    std::unique_ptr<TForm> form(MakeForm<TForm>(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetBounds(20, 30, 300, 200);
    auto* inheriting = new TChangeEdit(form.get());
    inheriting->SetParent(form.get());
    inheriting->SetBounds(10, 10, 120, 21);
    auto* own = new TChangeEdit(form.get());
    own->SetParent(form.get());
    own->SetBounds(10, 40, 120, 21);
    own->Font().SetName("Arial");
    auto* swatch = new TSwatch(form.get());
    swatch->SetParent(form.get());
    swatch->SetBounds(40, 80, 50, 20);
    form->Show();

    form->Font().SetSize(14);
    auto fontOf = [](TWinControl* c) { return reinterpret_cast<HFONT>(SendMessageW(c->Handle(), WM_GETFONT, 0, 0)); };
    EXPECT_EQ(fontOf(inheriting), form->Font().Handle());
    EXPECT_EQ(fontOf(own), own->Font().Handle());
    EXPECT_NE(fontOf(own), form->Font().Handle());

    // A windowed control maps through its window, a windowless one through its parent.
    POINT formOrigin{0, 0};
    ClientToScreen(form->Handle(), &formOrigin);
    POINT editOrigin{0, 0};
    ClientToScreen(inheriting->Handle(), &editOrigin);
    POINT p = inheriting->ClientToScreen(POINT{1, 2});
    EXPECT_EQ(p.x, editOrigin.x + 1);
    EXPECT_EQ(p.y, editOrigin.y + 2);
    p = swatch->ClientToScreen(POINT{1, 2});
    EXPECT_EQ(p.x, formOrigin.x + 41);
    EXPECT_EQ(p.y, formOrigin.y + 82);
    p = swatch->ScreenToClient(POINT{formOrigin.x + 41, formOrigin.y + 82});
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
}
