// The controls on one form, driven by the window messages a user's clicks
// and keys produce: which events run and in what order, the change-only rule
// for values set from code, and what the form looks like on the screen.
#include "ControlsFormTestForm.h"

#include <vcl/MessageDialog.h>

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vcl;
using controls_test::TAllControlsForm;

namespace {

// Builds and shows a fresh form for each test, then tears it down afterwards. Tests act through
// raw window messages so that the control's own message handling runs.
struct ControlsFormTest : ::testing::Test {
    void SetUp() override
    {
        Application->Initialize();
        form.reset(MakeForm<TAllControlsForm>(nullptr));
        form->Show();
        // Handles the messages that showing the form left pending. Clearing the log afterwards
        // gives each test an empty log to start from.
        Application->ProcessMessages();
        form->log.clear();
    }
    // Destroys the form, which is created again in the next test's SetUp.
    void TearDown() override { form.reset(); }

    // The message the parent receives from a native control's notification.
    static void Notify(TWinControl& control, WORD code)
    {
        HWND hwnd = control.Handle();
        // The notification code goes in the high word of wParam and the control's ID in the low
        // word, with the control's window in lParam. This is the form a native control uses to
        // report to its parent. SendMessageW returns only after the handlers have run.
        SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
    }
    // A left click at a point of `hwnd`'s client area. The release is queued
    // first: some native controls wait for it inside their button-down handling.
    static void ClickAt(HWND hwnd, int x, int y)
    {
        PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        // The button-down is sent, so it is handled at once. The queued release is either taken by
        // the control's own wait or delivered by ProcessMessages.
        SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Application->ProcessMessages();
    }
    // A key pressed in `hwnd`.
    static void Key(HWND hwnd, WORD key)
    {
        SendMessageW(hwnd, WM_KEYDOWN, key, 1);
        // Both messages are sent, not posted, so the press and the release have been handled when
        // Key returns.
        SendMessageW(hwnd, WM_KEYUP, key, 0xC0000001);
    }

    TMessageDialogScript dialogs;  // no real message box may block the screen
    // Declared after dialogs, so dialogs is destroyed after the form.
    std::unique_ptr<TAllControlsForm> form;
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(ControlsFormTest, UserActionsRaiseTheirEventsInOrder)
{
    TAllControlsForm& f = *form;

    // Check1 starts checked, so this click turns it off.
    SendMessageW(f.Check1->Handle(), BM_CLICK, 0, 0);
    EXPECT_FALSE(f.Check1->Checked());

    SendMessageW(f.Radio2->Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(f.Radio2->Checked());
    EXPECT_FALSE(f.Radio1->Checked());
    // Checks the native window as well as the wrapper's Checked, since both must agree.
    EXPECT_EQ(SendMessageW(f.Radio1->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);

    ClickAt(f.Edit1->Handle(), 5, 5);
    SendMessageW(f.Edit1->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Sunset"));
    // The caret goes after the sixth character, the end of "Sunset", so the typed '!' is appended.
    // WM_SETTEXT and the typed character each log one Edit1.OnChange, which is why the expected
    // log holds two.
    SendMessageW(f.Edit1->Handle(), EM_SETSEL, 6, 6);
    SendMessageW(f.Edit1->Handle(), WM_CHAR, L'!', 1);
    EXPECT_EQ(f.Edit1->Text(), "Sunset!");

    SendMessageW(f.Combo1->Handle(), CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL changes the selection without notifying, so Notify supplies the CBN_SELCHANGE
    // that a user's choice would produce.
    Notify(*f.Combo1, CBN_SELCHANGE);
    EXPECT_EQ(f.Combo1->ItemIndex(), 1);
    EXPECT_EQ(f.Combo1->Text(), "Fit to screen");

    SendMessageW(f.List1->Handle(), LB_SETCURSEL, 2, 0);
    // LBN_SELCHANGE comes out as List1.OnClick, and LBN_DBLCLK comes out as List1.OnDblClick.
    Notify(*f.List1, LBN_SELCHANGE);
    EXPECT_EQ(f.List1->ItemIndex(), 2);
    Notify(*f.List1, LBN_DBLCLK);

    SendMessageW(f.Button1->Handle(), BM_CLICK, 0, 0);
    SendMessageW(f.BitBtn1->Handle(), BM_CLICK, 0, 0);
    // Clicks 10 pixels inside Speed1's top-left corner, on Sheet1's window. Only Speed1.OnClick is
    // expected, not OnDblClick.
    ClickAt(f.Sheet1->Handle(), f.Speed1->Left() + 10, f.Speed1->Top() + 10);

    // The Up key in the spin edit's text steps the value.
    Key(f.Spin1->EditHandle(), VK_UP);
    // The spin edit started at 5.
    EXPECT_EQ(f.Spin1->Value(), 6);

    SendMessageW(f.RadioGroup1->Button(1)->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(f.RadioGroup1->ItemIndex(), 1);

    // A click on the second tab: the native control asks, then switches.
    RECT tab{};
    SendMessageW(f.Pages->Handle(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
    // TCM_GETITEMRECT gives the second tab's rectangle in Pages' client coordinates, and the click
    // lands at its centre. The log shows OnChanging before OnChange.
    ClickAt(f.Pages->Handle(), (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    EXPECT_EQ(f.Pages->ActivePage(), f.Sheet2);
    EXPECT_TRUE(f.Sheet2->Visible());
    EXPECT_FALSE(f.Sheet1->Visible());

    // The tab control on that page, clicked the same way.
    SendMessageW(f.Tabs1->Handle(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
    // The same rectangle variable is reused for Tabs1. Tabs1 is on Sheet2 and is clicked only
    // after the page switch has shown that sheet.
    ClickAt(f.Tabs1->Handle(), (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    EXPECT_EQ(f.Tabs1->TabIndex(), 1);

    // Menu: a chosen item, and its shortcut.
    SendMessageW(f.Handle(), WM_COMMAND, MAKEWPARAM(f.NewItem->Command(), 0), 0);
    // The expected log holds NewItem.OnClick twice: once from the command and once from this
    // shortcut check. The disabled item's check adds nothing. That gives 19 entries in all.
    EXPECT_TRUE(f.MainMenu->IsShortCut('N', ssCtrl));
    EXPECT_FALSE(f.MainMenu->IsShortCut('D', ssCtrl)) << "a disabled item has no shortcut";

    EXPECT_EQ(f.log,
              (Log{
                  "Check1.OnClick",   "Radio2.OnClick", "Edit1.OnClick",       "Edit1.OnChange",   "Edit1.OnChange",
                  "Combo1.OnChange",  "List1.OnClick",  "List1.OnDblClick",    "Button1.OnClick",  "BitBtn1.OnClick",
                  "Speed1.OnClick",   "Spin1.OnChange", "RadioGroup1.OnClick", "Pages.OnChanging", "Pages.OnChange",
                  "Tabs1.OnChanging", "Tabs1.OnChange", "NewItem.OnClick",     "NewItem.OnClick",
              }));
}

TEST_F(ControlsFormTest, RefusedTabChangeKeepsThePage)
{
    // Pages->OnChanging now answers no.
    form->allowPageChange = false;
    RECT tab{};
    SendMessageW(form->Pages->Handle(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
    ClickAt(form->Pages->Handle(), (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    EXPECT_EQ(form->Pages->ActivePage(), form->Sheet1);
    // The native tab selection must stay on index 0 as well. The log holds only the request, with
    // no OnChange.
    EXPECT_EQ(SendMessageW(form->Pages->Handle(), TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(form->log, Log{"Pages.OnChanging"});
}

// Setting a value from code raises the control's event exactly when the value
// changes: once for a new value, never for the value it already has.
TEST_F(ControlsFormTest, CodeSetValuesRaiseEventsOnlyOnChange)
{
    TAllControlsForm& f = *form;
    // One control value per row. setCurrent and setNew must each set a value outright, so calling
    // them twice gives the same state.
    struct Row {
        const char* what;
        std::function<void()> setCurrent;  // the value the control has now
        std::function<void()> setNew;
        std::string event;
        std::function<bool()> shows;  // the window shows the new value
    };
    const Row rows[] = {
        {"CheckBox.Checked", [&] { f.Check1->SetChecked(true); }, [&] { f.Check1->SetChecked(false); },
         "Check1.OnClick", [&] { return SendMessageW(f.Check1->Handle(), BM_GETCHECK, 0, 0) == BST_UNCHECKED; }},
        {"RadioButton.Checked", [&] { f.Radio1->SetChecked(true); }, [&] { f.Radio2->SetChecked(true); },
         "Radio2.OnClick",
         [&] { return !f.Radio1->Checked() && SendMessageW(f.Radio2->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }},
        {"Edit.Text", [&] { f.Edit1->SetText("Enter your title here !"); }, [&] { f.Edit1->SetText("Ocean"); },
         "Edit1.OnChange", [&] { return GetWindowTextLengthW(f.Edit1->Handle()) == 5; }},
        {"Memo.Text", [&] { f.Memo1->SetText("First line\r\nSecond line"); }, [&] { f.Memo1->SetText("One"); },
         "Memo1.OnChange", [&] { return f.Memo1->Lines().Count() == 1; }},
        {"ComboBox.Text", [&] { f.Combo1->SetText("Original"); }, [&] { f.Combo1->SetText("Fit to screen"); },
         "Combo1.OnChange", [&] { return SendMessageW(f.Combo1->Handle(), CB_GETCURSEL, 0, 0) == 1; }},
        {"ComboBox.ItemIndex", [&] { f.Combo1->SetItemIndex(1); }, [&] { f.Combo1->SetItemIndex(0); },
         "Combo1.OnChange", [&] { return f.Combo1->Text() == "Original"; }},
        {"ListBox.ItemIndex", [&] { f.List1->SetItemIndex(-1); }, [&] { f.List1->SetItemIndex(1); }, "List1.OnClick",
         [&] { return SendMessageW(f.List1->Handle(), LB_GETCURSEL, 0, 0) == 1; }},
        {"PageControl.ActivePage", [&] { f.Pages->SetActivePage(f.Sheet1); }, [&] { f.Pages->SetActivePageIndex(1); },
         "Pages.OnChange",
         [&] { return SendMessageW(f.Pages->Handle(), TCM_GETCURSEL, 0, 0) == 1 && f.Sheet2->Visible(); }},
        {"TabControl.TabIndex", [&] { f.Tabs1->SetTabIndex(0); }, [&] { f.Tabs1->SetTabIndex(1); }, "Tabs1.OnChange",
         [&] { return SendMessageW(f.Tabs1->Handle(), TCM_GETCURSEL, 0, 0) == 1; }},
        {"SpinEdit.Value", [&] { f.Spin1->SetValue(5); }, [&] { f.Spin1->SetValue(9); }, "Spin1.OnChange",
         [&] { return f.Spin1->Text() == "9"; }},
        {"Notebook.PageIndex", [&] { f.Notebook1->SetPageIndex(0); }, [&] { f.Notebook1->SetActivePage("Sounds"); },
         "Notebook1.OnPageChanged",
         [&] { return f.Notebook1->Pages(1)->Visible() && !f.Notebook1->Pages(0)->Visible(); }},
        {"RadioGroup.ItemIndex", [&] { f.RadioGroup1->SetItemIndex(0); }, [&] { f.RadioGroup1->SetItemIndex(1); },
         "RadioGroup1.OnClick",
         [&] { return f.RadioGroup1->Button(1)->Checked() && !f.RadioGroup1->Button(0)->Checked(); }},
        {"TreeNode.Checked", [&] { f.TreeRoot->SetChecked(true); }, [&] { f.TreeChildA->SetChecked(true); },
         "Tree1.OnCheckChange Help",
         [&] {
             UINT state =
                 static_cast<UINT>(SendMessageW(f.Tree1->Handle(), TVM_GETITEMSTATE,
                                                reinterpret_cast<WPARAM>(f.TreeChildA->ItemId()), TVIS_STATEIMAGEMASK));
             // The state image index is in bits 12 to 15 of the item state. In a check-box tree
             // view, index 2 is the checked box.
             return (state >> 12) == 2;
         }},
        {"TreeView.Selected", [&] { f.Tree1->SetSelected(nullptr); }, [&] { f.Tree1->SetSelected(f.TreeChildB); },
         "Tree1.OnChange Samples", [&] { return f.TreeChildB->Selected(); }},
    };
    // All rows share one form, so each row leaves its new value for the rows after it. For
    // example, the ComboBox.Text row leaves item 1 selected, so the ComboBox.ItemIndex row uses
    // SetItemIndex(1) as its current value and goes back to item 0.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        f.log.clear();
        row.setCurrent();
        // Delivers any posted notifications before the log is checked.
        Application->ProcessMessages();
        EXPECT_EQ(f.log, Log{}) << "setting the current value raised an event";
        row.setNew();
        Application->ProcessMessages();
        EXPECT_EQ(f.log, Log{row.event});
        EXPECT_TRUE(row.shows());
        f.log.clear();
        row.setNew();
        Application->ProcessMessages();
        EXPECT_EQ(f.log, Log{}) << "setting the same value again raised an event";
    }
}

TEST_F(ControlsFormTest, TreeViewCheckBoxClickedByTheUser)
{
    TAllControlsForm& f = *form;
    // Tree1 is on Sheet2, so that page is shown before its items are hit-tested.
    f.Pages->SetActivePage(f.Sheet2);
    Application->ProcessMessages();
    f.log.clear();
    HWND tree = f.Tree1->Handle();
    // The check box is left of the node's text: find it by hit-testing.
    TRect text = f.TreeChildB->DisplayRect(true);
    ASSERT_FALSE(text.IsEmpty());
    int y = (text.Top + text.Bottom) / 2;
    int boxX = -1;
    // Walks left one pixel at a time from just left of the text. It stops at the first pixel the
    // tree reports as the state icon, or at x = 0.
    for (int x = text.Left - 1; x >= 0 && boxX < 0; --x) {
        TVHITTESTINFO hit{};
        hit.pt = POINT{x, y};
        SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.flags & TVHT_ONITEMSTATEICON)
            boxX = x;
    }
    ASSERT_GE(boxX, 0) << "no check box beside the node";
    ClickAt(tree, boxX, y);
    Application->ProcessMessages();
    EXPECT_TRUE(f.TreeChildB->Checked());
    // The click must raise exactly one check event for Samples.
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "Tree1.OnCheckChange Samples"), 1);
}

TEST_F(ControlsFormTest, SpinEditTakesTypedNumbersWithinItsBounds)
{
    TAllControlsForm& f = *form;
    HWND edit = f.Spin1->EditHandle();
    // No bounds (MinValue = MaxValue = 0): a typed negative value stands.
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"-3"));
    EXPECT_EQ(f.Spin1->Value(), -3);
    f.Spin1->SetMinValue(0);
    EXPECT_EQ(f.Spin1->Value(), -3) << "MaxValue 0 with MinValue 0 still means no bounds";
    f.Spin1->SetMaxValue(10);
    // With bounds of 0 to 10, the stored -3 is clamped to 0.
    EXPECT_EQ(f.Spin1->Value(), 0);
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"15"));
    // Typed text above the maximum is clamped to 10.
    EXPECT_EQ(f.Spin1->Value(), 10);
    Key(edit, VK_DOWN);
    EXPECT_EQ(f.Spin1->Value(), 9);
    EXPECT_EQ(f.Spin1->Text(), "9");
}

TEST_F(ControlsFormTest, MenuShowsCaptionsWithShortcutsAndIgnoresDisabledItems)
{
    TAllControlsForm& f = *form;
    HMENU bar = GetMenu(f.Handle());
    ASSERT_NE(bar, nullptr);
    wchar_t text[64]{};
    GetMenuStringW(bar, 0, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"   &File   ");
    HMENU popup = GetSubMenu(bar, 0);
    GetMenuStringW(popup, 0, text, 64, MF_BYPOSITION);
    // The popup item shows its caption, then a tab, then its shortcut as text.
    EXPECT_STREQ(text, L"&New\tCtrl+N");
    // Position 1 is the disabled item.
    EXPECT_EQ(GetMenuState(popup, 1, MF_BYPOSITION) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(f.FileItem->ShortCut(), 16454);
    EXPECT_EQ(ShortCutToText(ShortCut(VK_DELETE, ssShift)), "Shift+Del");

    SendMessageW(f.Handle(), WM_COMMAND, MAKEWPARAM(f.DisabledItem->Command(), 0), 0);
    // A command for a disabled item runs no handler.
    EXPECT_EQ(f.log, Log{});
    // Enabling it shows in the menu bar at once.
    f.DisabledItem->SetEnabled(true);
    EXPECT_EQ(GetMenuState(GetSubMenu(GetMenu(f.Handle()), 0), 1, MF_BYPOSITION) & MF_GRAYED, 0u);
    // The shortcut check now runs OnClick, which is the log entry expected below.
    EXPECT_TRUE(f.MainMenu->IsShortCut('D', ssCtrl));
    EXPECT_EQ(f.log, Log{"DisabledItem.OnClick"});
}

TEST_F(ControlsFormTest, HintsReachTheTooltip)
{
    // Showing the form registered its hints.
    TAllControlsForm& f = *form;
    HWND tip = HintWindowOf(*f.Speed1);
    ASSERT_NE(tip, nullptr);
    // The fixture shows the form, which registers the two tools.
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2) << "the speed button and the static text";
    UpdateHints(f);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2) << "a second pass adds no tool";
    auto toolText = [&](HWND window, UINT_PTR id, bool byWindow) {
        wchar_t buffer[128]{};
        TTTOOLINFOW info{};
        info.cbSize = sizeof info;
        info.hwnd = window;
        info.uId = id;
        // A tool with a window is keyed by its own window handle with TTF_IDISHWND set. A tool
        // without one is keyed by its parent's window and an ID. TTM_GETTEXTW gets the buffer size
        // in wParam.
        info.uFlags = byWindow ? TTF_IDISHWND : 0;
        info.lpszText = buffer;
        SendMessageW(tip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&info));
        return std::wstring(buffer);
    };
    // Speed1's tool is keyed by Sheet1's window and the control's address.
    EXPECT_EQ(toolText(f.Sheet1->Handle(), reinterpret_cast<UINT_PTR>(f.Speed1), false), L"Add(Insert)");
    EXPECT_EQ(toolText(f.Group->Handle(), reinterpret_cast<UINT_PTR>(f.Static1->Handle()), true),
              L"check Transition to your screen saver.");
    // Turning ShowHint off takes the tool away.
    f.Speed1->ShowHint = false;
    // Re-registering with ShowHint off removes the tool, so one tool remains.
    RegisterHint(*f.Speed1);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
}

TEST_F(ControlsFormTest, LabelShowsDoubledAmpersandAsOne)
{
    // "&&" is drawn as one "&" and "&x" underlines x, so these pairs measure alike.
    struct Case {
        const char* caption;
        bool showAccel;
        const char* sameAs;
    };
    const Case cases[] = {
        {"Size && Intervals", true, "Size & Intervals"},
        {"&Label", true, "Label"},
        {"to &preview", true, "to preview"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Both labels are stack objects with no owner. They are parented to Group so they measure
        // in its font, and are detached again before the iteration ends.
        TLabel shown(nullptr), plain(nullptr);
        shown.SetParent(form->Group);
        plain.SetParent(form->Group);
        shown.SetShowAccelChar(c.showAccel);
        plain.SetShowAccelChar(false);
        shown.SetText(c.caption);
        plain.SetText(c.sameAs);
        EXPECT_EQ(shown.Width(), plain.Width());
        EXPECT_GT(shown.Width(), 0);
        shown.SetParent(nullptr);
        plain.SetParent(nullptr);
    }
    // Without ShowAccelChar the ampersands are text.
    TLabel raw(nullptr), wider(nullptr);
    raw.SetParent(form->Group);
    wider.SetParent(form->Group);
    raw.SetShowAccelChar(false);
    raw.SetText("A && B");
    wider.SetText("A & B");
    // With the ampersand drawn twice, raw is wider.
    EXPECT_GT(raw.Width(), wider.Width());
    raw.SetParent(nullptr);
    wider.SetParent(nullptr);
}

TEST_F(ControlsFormTest, WordWrapLabelKeepsItsWidthAndGrows)
{
    TLabel label(nullptr);
    label.SetParent(form->Sheet2);
    label.SetWordWrap(true);
    label.SetBounds(0, 0, 120, 10);
    label.SetText("It is strongly recommended that you exit all Windows programs before running this setup.");
    EXPECT_EQ(label.Width(), 120);
    // The height must exceed 38 pixels (3 * 13 - 1).
    EXPECT_GT(label.Height(), 3 * 13 - 1);
    label.SetParent(nullptr);
}

TEST_F(ControlsFormTest, ImagePlacesItsPicture)
{
    TAllControlsForm& f = *form;
    // 40 x 30 picture in a 120 x 80 control.
    struct Case {
        bool center, stretch, proportional;
        TRect expected;
    };
    // The expected rectangles for a centred 40 x 30 picture in 120 x 80 are left (120 - 40) / 2 =
    // 40 and top (80 - 30) / 2 = 25.
    const Case cases[] = {
        {false, false, false, Bounds(0, 0, 40, 30)},
        {true, false, false, Bounds(40, 25, 40, 30)},
        {false, true, false, Bounds(0, 0, 120, 80)},
        {true, false, true, Bounds(40, 25, 40, 30)},  // never scaled up
    };
    // Each case sets all three flags, so a case does not depend on the one before it.
    for (const Case& c : cases) {
        f.Image1->SetCenter(c.center);
        f.Image1->SetStretch(c.stretch);
        f.Image1->SetProportional(c.proportional);
        EXPECT_EQ(f.Image1->DestRect(), c.expected);
    }
    // A picture larger than the control is scaled down with its aspect kept.
    f.Image1->Picture().Bitmap().SetSize(240, 60);
    f.Image1->SetCenter(true);
    f.Image1->SetStretch(false);
    f.Image1->SetProportional(true);
    // 240 x 60 in 120 x 80 scales by 120 / 240 = 0.5 to 120 x 30, and centring gives top (80 - 30)
    // / 2 = 25.
    EXPECT_EQ(f.Image1->DestRect(), Bounds(0, 25, 120, 30));
}

TEST_F(ControlsFormTest, FileListBoxListsTheFolderByMask)
{
    namespace fs = std::filesystem;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The folder name includes the process ID, so separate test processes use separate folders.
    fs::path folder = fs::path(temp) / ("vcl_files_" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(folder / "sub");
    for (const char* name : {"b.jpg", "A.BMP", "c.txt", "d.jpeg"})
        std::ofstream(folder / name) << "x";
    TFileListBox& files = *form->Files1;
    // The mask matches b.jpg and A.BMP but not d.jpeg or c.txt.
    files.SetMask("*.jpg;*.bmp");
    files.SetDirectory(folder.string());
    EXPECT_EQ(std::vector<std::string>(files.Items().begin(), files.Items().end()),
              (std::vector<std::string>{"A.BMP", "b.jpg"}));
    EXPECT_EQ(SendMessageW(files.Handle(), LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(files.FilePath(1), folder.string() + "\\b.jpg");
    files.SetMask("*.*");
    files.SetFileType(ftNormal | ftDirectory);
    // Listing all normal files plus directories gives the four files and "[sub]", 5 items in all.
    EXPECT_EQ(files.Items().Count(), 5);
    EXPECT_NE(files.Items().IndexOf("[sub]"), -1);
    fs::remove(folder / "b.jpg");
    // The list is read again only on Update; after it, the removed file is gone.
    files.Update();
    EXPECT_EQ(files.Items().IndexOf("b.jpg"), -1);
    files.SetDirectory(folder.string() + "\\missing");
    EXPECT_EQ(files.Items().Count(), 0);
    std::error_code ec;
    // The error_code overload keeps cleanup from throwing.
    fs::remove_all(folder, ec);
}

TEST_F(ControlsFormTest, ListItemsStayInStepWithTheWindow)
{
    TListBox& list = *form->List1;
    list.SetItemIndex(1);
    form->log.clear();
    list.Items().Insert(0, "C:\\first.jpg");
    // The item at 1 moves to 2 when one item is inserted before it.
    EXPECT_EQ(list.ItemIndex(), 2) << "the selection follows its item";
    list.Items().Delete(2);
    // Deleting the selected item leaves no selection. The count is 3 + 1 - 1 = 3.
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(SendMessageW(list.Handle(), LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(form->log, Log{}) << "editing the items is not a selection by the user";
    // An index past the end throws in place of being ignored.
    EXPECT_THROW(list.Items().Delete(7), rtl::EStringListError);
    // Replacing the selected item's text keeps it selected.
    list.SetItemIndex(1);
    form->log.clear();
    list.Items().SetStrings(1, "C:\\renamed.jpg");
    EXPECT_EQ(list.ItemIndex(), 1);
    EXPECT_EQ(SendMessageW(list.Handle(), LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(form->log, Log{});
    // The items survive a new window.
    list.DestroyHandle();
    EXPECT_EQ(SendMessageW(list.Handle(), LB_GETCOUNT, 0, 0), 3);
}

TEST_F(ControlsFormTest, TopAlignedWrappingLabelsStackInsideThePanelBorder)
{
    // The wizard pages' text area: a panel without bevel, a 5-pixel border,
    // and word-wrapping labels aligned to the top.
    TPanel* area = new TPanel(form.get());
    area->SetParent(form->Sheet2);
    area->SetBevelOuter(bvNone);
    area->SetBorderWidth(5);
    area->SetBounds(0, 0, 200, 250);
    TLabel* first = new TLabel(form.get());
    first->SetParent(area);
    first->SetWordWrap(true);
    first->SetAlign(alTop);
    first->SetText("This program will install the software on your computer.");
    TLabel* second = new TLabel(form.get());
    second->SetParent(area);
    second->SetWordWrap(true);
    second->SetAlign(alTop);
    second->SetText("Click Next to continue with the installation.");
    // Lets the alignment run before the positions are read.
    Application->ProcessMessages();
    EXPECT_EQ(first->Left(), 5);
    EXPECT_EQ(first->Top(), 5);
    // The 200-pixel panel less a 5-pixel border on each side leaves 190.
    EXPECT_EQ(first->Width(), 190);
    EXPECT_GT(first->Height(), 20) << "the text needs more than one line at this width";
    // The second label starts right below the first.
    EXPECT_EQ(second->Top(), first->Top() + first->Height());
    EXPECT_EQ(second->Width(), 190);
}

TEST_F(ControlsFormTest, TreeViewReportsExpandAndCollapse)
{
    TAllControlsForm& f = *form;
    std::vector<std::string> events;
    f.Tree1->OnExpanded = [&](rtl::TObject*, TTreeNode* node) { events.push_back("expanded " + node->Text()); };
    f.Tree1->OnCollapsed = [&](rtl::TObject*, TTreeNode* node) { events.push_back("collapsed " + node->Text()); };
    // By the user: Left on the selected, expanded root closes it, Right opens it.
    f.Tree1->SetSelected(f.TreeRoot);
    // Left collapses the selected, expanded root and Right expands it again. Both are logged as
    // the first two events.
    Key(f.Tree1->Handle(), VK_LEFT);
    EXPECT_FALSE(f.TreeRoot->Expanded());
    EXPECT_FALSE(f.TreeChildA->IsVisible());
    Key(f.Tree1->Handle(), VK_RIGHT);
    EXPECT_TRUE(f.TreeRoot->Expanded());
    EXPECT_TRUE(f.TreeChildA->IsVisible());
    // By code: once per real change.
    f.TreeRoot->Collapse();
    // A second Collapse is no change, so it adds no event.
    f.TreeRoot->Collapse();
    f.TreeRoot->Expand();
    EXPECT_EQ(events, (Log{"collapsed Program files", "expanded Program files", "collapsed Program files",
                           "expanded Program files"}));
    EXPECT_EQ(f.TreeChildB->Index(), 1);
    EXPECT_EQ(f.TreeChildB->Level(), 1);
    EXPECT_EQ(f.TreeChildB->Parent(), f.TreeRoot);
    f.TreeChildA->Delete();
    EXPECT_EQ(f.TreeRoot->Count(), 1);
    // Deleting Help moves Samples from index 1 to index 0.
    EXPECT_EQ(f.TreeChildB->Index(), 0);
    EXPECT_EQ(f.Tree1->AllNodes().size(), 2u);
}

TEST_F(ControlsFormTest, ListViewShowsColumnsRowsAndStateImages)
{
    TImageList images(form.get());
    TBitmap strip(32, 16, pf24bit);
    strip.Canvas().Brush().SetColor(clFuchsia);
    strip.Canvas().FillRect(Rect(0, 0, 32, 16));
    EXPECT_EQ(images.AddMasked(strip, clFuchsia), 0);
    // The 32-pixel strip is cut into two images, indices 0 and 1.
    EXPECT_EQ(images.Count(), 2);

    TListView* view = new TListView(form.get());
    view->SetParent(form->Sheet2);
    view->SetBounds(7, 230, 300, 60);
    // With column clicks off, the header is built without buttons and without sorting, which is
    // checked below.
    view->SetColumnClick(false);
    view->AddColumn("", 50);
    view->AddColumn("Space Required:", 120);
    view->SetSmallImages(&images);
    view->SetStateImages(&images);
    TListItem* row = view->AddItem("C:");
    row->AddSubItem("1,024 Bytes");
    row->AddSubItem("512 Bytes");
    row->SetImageIndex(0);
    row->SetStateIndex(1);
    view->AddColumn("Space Available:", 120);  // after the window exists

    HWND hwnd = view->Handle();
    HWND header = reinterpret_cast<HWND>(SendMessageW(hwnd, LVM_GETHEADER, 0, 0));
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(hwnd, LVM_GETCOLUMNWIDTH, 1, 0), 120);
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & LVS_NOSORTHEADER);
    EXPECT_FALSE(GetWindowLongW(header, GWL_STYLE) & HDS_BUTTONS);
    EXPECT_EQ(SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0), 1);
    auto cell = [&](int sub) {
        wchar_t buffer[64]{};
        LVITEMW item{};
        item.iSubItem = sub;
        item.pszText = buffer;
        item.cchTextMax = 64;
        SendMessageW(hwnd, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
        return std::wstring(buffer);
    };
    EXPECT_EQ(cell(0), L"C:");
    // Sub-item 2 is the second sub-item, "512 Bytes".
    EXPECT_EQ(cell(2), L"512 Bytes");
    UINT state = static_cast<UINT>(SendMessageW(hwnd, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK));
    // The state bits hold the state index plus one, so index 1 gives 2.
    EXPECT_EQ(state >> 12, 2u) << "state index 1 is the second picture";
    row->SetStateIndex(-1);
    state = static_cast<UINT>(SendMessageW(hwnd, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK));
    // State index -1 clears the state image, leaving 0.
    EXPECT_EQ(state >> 12, 0u);
    view->Clear();
    EXPECT_EQ(SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ControlsFormTest, BitBtnKindClosesAModalFormByClickAndByEnter)
{
    struct TPageForm : TForm {
        using TForm::TForm;
        TBitBtn* Proceed = nullptr;
        TBitBtn* CancelBtn = nullptr;
        TEdit* Path = nullptr;
        void CreateComponents() override
        {
            SetClientSize(413, 178);
            SetBorderStyle(bsDialog);
            Path = new TEdit(this);
            Path->SetParent(this);
            Path->SetBounds(72, 99, 241, 22);
            Proceed = new TBitBtn(this);
            Proceed->SetParent(this);
            Proceed->SetBounds(216, 144, 89, 25);
            Proceed->SetKind(bkOK);
            Proceed->SetText("Proceed");
            CancelBtn = new TBitBtn(this);
            CancelBtn->SetParent(this);
            CancelBtn->SetBounds(312, 144, 89, 25);
            CancelBtn->SetKind(bkCancel);
        }
    };
    std::unique_ptr<TPageForm> page(MakeForm<TPageForm>(nullptr));
    // bkOK gives the button its modal result and makes it the default. bkCancel sets its caption
    // and makes it the cancel button.
    EXPECT_EQ(page->Proceed->ModalResult, mrOk);
    EXPECT_TRUE(page->Proceed->Default());
    EXPECT_EQ(page->CancelBtn->Text(), "Cancel");
    EXPECT_TRUE(page->CancelBtn->Cancel);

    // The click is posted, so it runs inside the modal loop once the form is showing. ShowModal
    // then returns the button's result.
    page->OnShow = [&](rtl::TObject*) { PostMessageW(page->Proceed->Handle(), BM_CLICK, 0, 0); };
    EXPECT_EQ(page->ShowModal(), mrOk);
    // Still drawn by the button itself after the dialog manager's style changes.
    EXPECT_EQ(GetWindowLongW(page->Proceed->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);

    page->OnShow = [&](rtl::TObject*) {
        page->Path->SetFocus();
        // Return in the edit goes to the default button, so the result is mrOk. Each ShowModal
        // runs with the OnShow set just before it.
        PostMessageW(page->Path->Handle(), WM_KEYDOWN, VK_RETURN, 1);
    };
    EXPECT_EQ(page->ShowModal(), mrOk);
    page->OnShow = [&](rtl::TObject*) { PostMessageW(page->Path->Handle(), WM_KEYDOWN, VK_ESCAPE, 1); };
    // Escape goes to the cancel button.
    EXPECT_EQ(page->ShowModal(), mrCancel);
}

TEST_F(ControlsFormTest, LowerCaseEditKeepsItsTextInLowerCase)
{
    TEdit& edit = *form->Edit1;
    edit.SetCharCase(ecLowerCase);
    // Switching to lower case converts the text already there.
    EXPECT_EQ(edit.Text(), "enter your title here !");
    edit.SetText("C:\\Program Files");
    EXPECT_EQ(edit.Text(), "c:\\program files");
    SendMessageW(edit.Handle(), EM_SETSEL, 0, -1);
    SendMessageW(edit.Handle(), WM_CHAR, L'X', 1);
    // Everything is selected, so the typed character replaces the whole text and is lowered.
    EXPECT_EQ(edit.Text(), "x");
}

TEST_F(ControlsFormTest, SpeedButtonsOfAGroupStayDownOneAtATime)
{
    TWinControl* sheet = form->Sheet1;
    auto make = [&](int left) {
        auto* button = new TSpeedButton(form.get());
        button->SetParent(sheet);
        button->SetBounds(left, 200, 25, 25);
        button->GroupIndex = 1;
        return button;
    };
    TSpeedButton* first = make(10);
    TSpeedButton* second = make(40);
    int clicks = 0;
    second->OnClick = [&](rtl::TObject*) { ++clicks; };
    // (20, 210) falls inside the first button, which spans 10 to 35 and 200 to 225. (50, 210)
    // falls inside the second, which spans 40 to 65.
    ClickAt(sheet->Handle(), 20, 210);
    EXPECT_TRUE(first->Down());
    ClickAt(sheet->Handle(), 50, 210);
    EXPECT_TRUE(second->Down());
    EXPECT_FALSE(first->Down());
    // Only the second button counts clicks, so the first click does not touch the count.
    EXPECT_EQ(clicks, 1);
    // A disabled button takes no click.
    second->SetEnabled(false);
    ClickAt(sheet->Handle(), 50, 210);
    EXPECT_EQ(clicks, 1);
    // Without AllowAllUp a second click leaves it down.
    ClickAt(sheet->Handle(), 20, 210);
    // The first button stays down after two clicks, because a group member without AllowAllUp
    // cannot be released by clicking it again.
    ClickAt(sheet->Handle(), 20, 210);
    EXPECT_TRUE(first->Down());
}

TEST_F(ControlsFormTest, ComboBoxListKeepsItsRowsAfterAResize)
{
    TComboBox& combo = *form->Combo1;
    combo.SetBounds(430, 8, 120, 22);
    RECT dropped{};
    // The dropped-down rectangle must be tall enough for DropDownCount rows and as wide as the
    // resized combo.
    SendMessageW(combo.Handle(), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    int itemHeight = static_cast<int>(SendMessageW(combo.Handle(), CB_GETITEMHEIGHT, 0, 0));
    EXPECT_GE(dropped.bottom - dropped.top, combo.DropDownCount * itemHeight);
    EXPECT_EQ(dropped.right - dropped.left, 120);
    EXPECT_LT(combo.Height(), 30) << "the control's own height is the closed box";
}
