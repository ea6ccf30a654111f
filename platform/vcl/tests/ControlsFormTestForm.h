// A form with one of every control, each event logged as "Name.Event", for
// the control tests: user actions sent as window messages, the change-only
// rule, and the screenshot comparison.
#pragma once

#include <vcl/Application.h>
#include <vcl/Buttons.h>
#include <vcl/Hints.h>
#include <vcl/ComCtrls.h>
#include <vcl/ExtCtrls.h>
#include <vcl/FileCtrl.h>
#include <vcl/Forms.h>
#include <vcl/Menus.h>
#include <vcl/Spin.h>
#include <vcl/StdCtrls.h>

#include <string>
#include <vector>

namespace controls_test {

using namespace vcl;

// Holds one instance of each control the tests drive, reached through the public pointer fields
// below. Each tested event appends an entry to log, so a test can compare the whole sequence of
// events with one expected vector. The fields stay null until CreateComponents runs.
class TAllControlsForm : public TForm {
public:
    using TForm::TForm;

    // Holds the entries in the order the events ran, each "Name.Event". Tree events add a space
    // and the node's text. The fixture clears it after showing the form, so entries made while
    // building and showing the form do not count.
    std::vector<std::string> log;

    TMainMenu* MainMenu = nullptr;
    TMenuItem* FileItem = nullptr;
    TMenuItem* NewItem = nullptr;
    TMenuItem* DisabledItem = nullptr;
    TPageControl* Pages = nullptr;
    TTabSheet* Sheet1 = nullptr;
    TTabSheet* Sheet2 = nullptr;
    TGroupBox* Group = nullptr;
    TLabel* Label1 = nullptr;
    TStaticText* Static1 = nullptr;
    TEdit* Edit1 = nullptr;
    TCheckBox* Check1 = nullptr;
    TRadioButton* Radio1 = nullptr;
    TRadioButton* Radio2 = nullptr;
    TComboBox* Combo1 = nullptr;
    TListBox* List1 = nullptr;
    TButton* Button1 = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TSpeedButton* Speed1 = nullptr;
    TShape* Shape1 = nullptr;
    TBevel* Bevel1 = nullptr;
    TSpinEdit* Spin1 = nullptr;
    TProgressBar* Progress1 = nullptr;
    TPanel* Panel1 = nullptr;
    TImage* Image1 = nullptr;
    TMemo* Memo1 = nullptr;
    TTreeView* Tree1 = nullptr;
    TTreeNode* TreeRoot = nullptr;
    TTreeNode* TreeChildA = nullptr;
    TTreeNode* TreeChildB = nullptr;
    TNotebook* Notebook1 = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;
    TFileListBox* Files1 = nullptr;
    TTabControl* Tabs1 = nullptr;

protected:
    template <typename T>
    T* Make(const char* name, TWinControl* parent, int left, int top, int width, int height)
    {
        // Creates the control with the form as its constructor argument. It then sets the name,
        // the parent and the bounds, in that order. Left, top, width and height are in the
        // parent's client coordinates.
        T* control = new T(this);
        control->SetName(name);
        control->SetParent(parent);
        control->SetBounds(left, top, width, height);
        return control;
    }

    // Logs `event` of the component named `name`.
    auto Logger(const char* name, const char* event)
    {
        std::string entry = std::string(name) + "." + event;
        // The lambda takes and ignores any arguments, so this one helper fits handlers of every
        // event signature. It captures the entry string by value, so the handler stays valid after
        // Logger returns.
        return [this, entry](auto&&...) { log.push_back(entry); };
    }

    // Builds the menu first, then the page control and its two sheets, then each sheet's controls.
    // Most controls get their starting value before their handler is attached, so that value logs
    // nothing.
    void CreateComponents() override
    {
        SetCaption("Every control");
        SetBorderStyle(bsSingle);
        Position = poDesigned;
        SetBounds(20, 20, 100, 100);
        // SetBounds only places the window at 20, 20. SetClientSize then makes the area inside the
        // border 617 x 329, which the page control below fills from 6 pixels down.
        SetClientSize(617, 329);

        MainMenu = new TMainMenu(this);
        FileItem = new TMenuItem(this);
        FileItem->SetCaption("   &File   ");
        FileItem->SetShortCut(16454);
        FileItem->OnClick = Logger("FileItem", "OnClick");
        // FileItem sits on the menu bar. NewItem and DisabledItem are added to it in order, so
        // they form its popup at positions 0 and 1. The menu test reads them by those positions.
        MainMenu->Items().Add(FileItem);
        NewItem = new TMenuItem(this);
        NewItem->SetCaption("&New");
        NewItem->SetShortCut(ShortCut('N', ssCtrl));
        NewItem->OnClick = Logger("NewItem", "OnClick");
        FileItem->Add(NewItem);
        DisabledItem = new TMenuItem(this);
        DisabledItem->SetCaption("&Disabled");
        // The item starts disabled. The tests check that neither its command nor its shortcut runs
        // OnClick until it is enabled.
        DisabledItem->SetEnabled(false);
        DisabledItem->SetShortCut(ShortCut('D', ssCtrl));
        DisabledItem->OnClick = Logger("DisabledItem", "OnClick");
        FileItem->Add(DisabledItem);
        SetMenu(MainMenu);

        Pages = Make<TPageControl>("Pages", this, 0, 6, 617, 321);
        // Logs the request, then lets the switch go ahead only while allowPageChange is true. The
        // field is read when the event runs, so a test can flip it after the form is built.
        Pages->OnChanging = [this](rtl::TObject*, bool& allow) {
            log.push_back("Pages.OnChanging");
            allow = allowPageChange;
        };
        Pages->OnChange = Logger("Pages", "OnChange");
        // Each sheet is joined to Pages by SetPageControl. The order of these calls makes Sheet1
        // page index 0 and Sheet2 page index 1.
        Sheet1 = new TTabSheet(this);
        Sheet1->SetName("Sheet1");
        Sheet1->SetText("   Controls   ");
        Sheet1->SetPageControl(Pages);
        Sheet2 = new TTabSheet(this);
        Sheet2->SetName("Sheet2");
        Sheet2->SetText("   More   ");
        Sheet2->SetPageControl(Pages);

        Group = Make<TGroupBox>("Group", Sheet1, 7, 2, 250, 66);
        // With accelerator characters shown, "&&" is drawn as one "&". The label test measures
        // this.
        Group->SetText("   Size && Intervals   ");
        Label1 = Make<TLabel>("Label1", Group, 12, 20, 0, 0);
        Label1->SetText("&Label with && sign");
        Static1 = Make<TStaticText>("Static1", Group, 12, 42, 0, 0);
        Static1->SetText("Static text");
        Static1->SetHint("check Transition to your screen saver.");
        // Static1 and Speed1 are the only controls with ShowHint set, so showing the form
        // registers exactly two tooltip tools.
        Static1->ShowHint = true;

        Edit1 = Make<TEdit>("Edit1", Sheet1, 270, 8, 150, 22);
        Edit1->SetText("Enter your title here !");
        Edit1->OnChange = Logger("Edit1", "OnChange");
        Edit1->OnClick = Logger("Edit1", "OnClick");
        Check1 = Make<TCheckBox>("Check1", Sheet1, 270, 38, 97, 16);
        Check1->SetText("Preview");
        Check1->SetChecked(true);
        Check1->OnClick = Logger("Check1", "OnClick");
        Radio1 = Make<TRadioButton>("Radio1", Sheet1, 270, 60, 90, 17);
        Radio1->SetText("Normalize");
        Radio1->SetChecked(true);
        Radio1->OnClick = Logger("Radio1", "OnClick");
        Radio2 = Make<TRadioButton>("Radio2", Sheet1, 370, 60, 90, 17);
        Radio2->SetText("Randomize");
        Radio2->OnClick = Logger("Radio2", "OnClick");

        Combo1 = Make<TComboBox>("Combo1", Sheet1, 430, 8, 85, 22);
        Combo1->Items().Add("Original");
        Combo1->Items().Add("Fit to screen");
        // "Original" is the text of item 0, so the combo starts on the first item. The change-only
        // test treats this as its current value.
        Combo1->SetText("Original");
        Combo1->OnChange = Logger("Combo1", "OnChange");
        List1 = Make<TListBox>("List1", Sheet1, 7, 80, 250, 90);
        List1->Items().Add("C:\\Pictures\\one.jpg");
        List1->Items().Add("C:\\Pictures\\two.bmp");
        List1->Items().Add("C:\\Pictures\\three.gif");
        // A change of selection in List1 is reported through OnClick. The tests expect
        // "List1.OnClick" after a selection change.
        List1->OnClick = Logger("List1", "OnClick");
        List1->OnDblClick = Logger("List1", "OnDblClick");

        Button1 = Make<TButton>("Button1", Sheet1, 509, 258, 89, 27);
        Button1->SetText("&Cancel");
        Button1->OnClick = Logger("Button1", "OnClick");
        BitBtn1 = Make<TBitBtn>("BitBtn1", Sheet1, 400, 258, 89, 27);
        BitBtn1->SetText("&Next");
        BitBtn1->Layout = blGlyphRight;
        // The glyph is sized before painting because PaintArrow fills a fixed 16 x 16 area.
        BitBtn1->Glyph().SetSize(16, 16);
        PaintArrow(BitBtn1->Glyph());
        BitBtn1->OnClick = Logger("BitBtn1", "OnClick");
        // The tests click Speed1 through Sheet1's window at Speed1's position, and its tooltip
        // tool is keyed by Sheet1.
        Speed1 = Make<TSpeedButton>("Speed1", Sheet1, 270, 90, 114, 25);
        Speed1->SetText("Insert Images");
        Speed1->SetFlat(true);
        Speed1->SetHint("Add(Insert)");
        Speed1->ShowHint = true;
        Speed1->OnClick = Logger("Speed1", "OnClick");
        Speed1->OnDblClick = Logger("Speed1", "OnDblClick");

        Shape1 = Make<TShape>("Shape1", Sheet1, 400, 92, 20, 20);
        Shape1->Brush().SetColor(clBlack);
        Bevel1 = Make<TBevel>("Bevel1", Sheet1, 7, 248, 595, 2);
        Bevel1->SetShape(bsTopLine);

        Spin1 = Make<TSpinEdit>("Spin1", Sheet1, 440, 92, 63, 23);
        // The spin edit starts at 5. One Up key takes it to 6, and the change-only test sets 5 as
        // its current value.
        Spin1->SetValue(5);
        Spin1->OnChange = Logger("Spin1", "OnChange");
        Progress1 = Make<TProgressBar>("Progress1", Sheet1, 270, 130, 330, 20);
        Progress1->SetPosition(40);

        Panel1 = Make<TPanel>("Panel1", Sheet1, 270, 160, 194, 80);
        Panel1->SetBevelOuter(bvLowered);
        Panel1->SetText("Panel");
        Image1 = Make<TImage>("Image1", Sheet1, 480, 160, 120, 80);
        Image1->SetCenter(true);
        // The 40 x 30 size is what the image-placement test's expected rectangles are computed
        // from.
        Image1->Picture().Bitmap().SetSize(40, 30);
        PaintChecker(Image1->Picture().Bitmap());

        Memo1 = Make<TMemo>("Memo1", Sheet2, 7, 7, 200, 90);
        // The CR LF pair separates two lines, so the memo starts with two lines.
        Memo1->SetText("First line\r\nSecond line");
        Memo1->SetScrollBars(ssVertical);
        Memo1->OnChange = Logger("Memo1", "OnChange");
        Tree1 = Make<TTreeView>("Tree1", Sheet2, 220, 7, 180, 140);
        Tree1->SetCheckBoxes(true);
        // A null parent adds a top-level node. The two children go under TreeRoot in order, so
        // Help has index 0 and Samples has index 1.
        TreeRoot = Tree1->AddChild(nullptr, "Program files");
        TreeChildA = Tree1->AddChild(TreeRoot, "Help");
        TreeChildB = Tree1->AddChild(TreeRoot, "Samples");
        // The root is checked and expanded before the tree handlers are attached, so neither step
        // logs an entry.
        TreeRoot->SetChecked(true);
        TreeRoot->Expand();
        Tree1->OnChange = [this](rtl::TObject*, TTreeNode* node) {
            // The handler may be given a null node; it then logs "-" in place of the node's text.
            log.push_back("Tree1.OnChange " + (node ? node->Text() : std::string("-")));
        };
        Tree1->OnCheckChange = [this](rtl::TObject*, TTreeNode* node) {
            log.push_back("Tree1.OnCheckChange " + node->Text());
        };
        Notebook1 = Make<TNotebook>("Notebook1", Sheet2, 410, 7, 190, 60);
        Notebook1->AddPage("Images");
        Notebook1->AddPage("Sounds");
        Notebook1->OnPageChanged = Logger("Notebook1", "OnPageChanged");
        RadioGroup1 = Make<TRadioGroup>("RadioGroup1", Sheet2, 7, 150, 200, 73);
        RadioGroup1->SetText("Reboot");
        RadioGroup1->Items().Add("Yes, restart Windows now");
        RadioGroup1->Items().Add("No, do not restart Windows");
        // Item 0 is selected before OnClick is attached, so the starting choice logs nothing.
        RadioGroup1->SetItemIndex(0);
        RadioGroup1->OnClick = Logger("RadioGroup1", "OnClick");
        Files1 = Make<TFileListBox>("Files1", Sheet2, 410, 80, 190, 100);
        Tabs1 = Make<TTabControl>("Tabs1", Sheet2, 220, 160, 180, 60);
        Tabs1->Tabs().Add("Welcome");
        Tabs1->Tabs().Add("Finish");
        Tabs1->SetTabIndex(0);
        // Tabs1 starts on "Welcome". Both its changing and changed events are logged, so a user
        // switch adds two entries.
        Tabs1->OnChanging = Logger("Tabs1", "OnChanging");
        Tabs1->OnChange = Logger("Tabs1", "OnChange");
    }

public:
    // Pages->OnChanging reads this field each time a page switch is requested. Setting it to false
    // makes the control refuse the switch.
    bool allowPageChange = true;

    // A right-pointing triangle on a magenta (transparent) ground.
    static void PaintArrow(TBitmap& bitmap)
    {
        TCanvas& c = bitmap.Canvas();
        c.Brush().SetColor(clFuchsia);
        // Fills the whole 16 x 16 glyph first. The triangle then has its tip at (12, 8) and its
        // base on x = 4, running from y = 3 to y = 13.
        c.FillRect(Rect(0, 0, 16, 16));
        c.Brush().SetColor(clGreen);
        c.Pen().SetColor(clGreen);
        const TPoint points[] = {{4, 3}, {12, 8}, {4, 13}};
        c.Polygon(points);
    }

    // A red and blue checkerboard of 10-pixel squares.
    static void PaintChecker(TBitmap& bitmap)
    {
        TCanvas& c = bitmap.Canvas();
        for (int y = 0; y < bitmap.Height(); y += 10)
            for (int x = 0; x < bitmap.Width(); x += 10) {
                // x and y step by 10, so (x + y) / 10 is the column plus the row of the square. An
                // odd sum gives blue and an even sum gives red: (0, 0) is red, (10, 0) is blue and
                // (10, 10) is red again. A 40 x 30 bitmap gets 4 x 3 = 12 squares.
                c.Brush().SetColor(((x + y) / 10) % 2 ? clBlue : clRed);
                c.FillRect(Bounds(x, y, 10, 10));
            }
    }
};

}  // namespace controls_test
