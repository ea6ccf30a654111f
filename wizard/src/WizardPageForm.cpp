// The common layout and behaviour of the kit's wizard pages.
#include "wizard/WizardPageForm.h"
#include "NewPanel.h"

#include "wizard/FormPictures.h"

namespace wizard {

namespace {

// Builds one bottom-bar button owned by Owner and parented to Parent; only Left and Width change
// between buttons, and Glid is stored in GLID unchanged.
kit::TTranslateBitBtn* NewButton(rtl::TComponent* Owner, vcl::TWinControl* Parent, const char* Name,
                                 const char* Caption, int Glid, int Left, int Width)
{
    auto* button = new kit::TTranslateBitBtn(Owner);
    button->SetName(Name);
    button->SetParent(Parent);
    // Top 15 and height 33 put the button between 15 and 48 in the 52-high bottom panel, below its
    // 9-high bevel line.
    button->SetBounds(Left, 15, Width, 33);
    button->SetCaption(Caption);
    button->GLID = Glid;
    button->TabStop = true;
    return button;
}

}  // namespace

// ===========================================================================
// TWizardPageForm

TWizardPageForm::TWizardPageForm(rtl::TComponent* Owner, TManagerType ManagerType, int PageOrder)
    : TBaseInstallForm(Owner)
{
    // Null when no manager of that type belongs to the current install; BuildPages drops a page
    // that has no dialog unless DM equals the manager being run.
    DM = FindDialogManager(ManagerType);
    // The sort key of BuildPages; a page that has a dialog takes the dialog's Order instead.
    Order = PageOrder;
}

void TWizardPageForm::CreatePageLayout(const TWizardPageDesign& Design)
{
    SetCaption(Design.Caption);
    SetBorderStyle(vcl::bsDialog);
    SetBorderIcons(vcl::biSystemMenu);
    Position = vcl::poScreenCenter;
    Font().SetName("Arial");
    Font().SetHeight(-11);
    Font().SetColor(vcl::clBlack);
    SetClientSize(Design.ClientWidth, 368);
    if (Design.StayOnTop)
        SetFormStyle(vcl::fsStayOnTop);

    Panel1 = NewPanel(this, this, "Panel1", vcl::alClient);

    Panel3 = NewPanel(this, Panel1, "Panel3", vcl::alBottom);
    Panel3->SetHeight(52);
    Panel3->SetBevelOuter(vcl::bvNone);
    Bevel1 = new vcl::TBevel(this);
    Bevel1->SetName("Bevel1");
    Bevel1->SetParent(Panel3);
    Bevel1->SetAlign(vcl::alTop);
    Bevel1->SetHeight(9);
    Bevel1->SetShape(vcl::bsBottomLine);
    // Welcome layout: Previous spans 208 to 283, Next 288 to 363 and Cancel 368 to 457, with no
    // Finish button; the other layout moves Previous and Next right to 304 and 384.
    if (Design.WelcomeButtons) {
        BackBtn = NewButton(this, Panel3, "BackBtn", "< Previous", 4, 208, 75);
        ProceedBtn = NewButton(this, Panel3, "ProceedBtn", "Next >", 5, 288, 75);
        ProceedBtn->SetDefault(true);
        CancelBtn = NewButton(this, Panel3, "CancelBtn", "Cancel", 6, 368, 89);
        CancelBtn->Cancel = true;
        DrawCancelGlyph(CancelBtn->Glyph());
        CancelBtn->NumGlyphs = 2;
        // Cancel gets no ModalResult here; its click runs CancelInstall.
        CancelBtn->OnClick = [this](rtl::TObject*) { CancelInstall(); };
    } else {
        BackBtn = NewButton(this, Panel3, "BackBtn", "< Previous", 4, 304, 75);
        ProceedBtn = NewButton(this, Panel3, "ProceedBtn", "Next >", 5, 384, 75);
        // Created after Next, Finish lies over it at the same place.
        FinishBtn = NewButton(this, Panel3, "FinishBtn", "Finish", 72, 384, 75);
        // Finish steps forward like Next; PrepareForm shows only one of the two.
        FinishBtn->OnClick = [this](rtl::TObject*) { NextPage(); };
    }
    BackBtn->OnClick = [this](rtl::TObject*) { PreviousPage(); };
    ProceedBtn->OnClick = [this](rtl::TObject*) { NextPage(); };

    Panel2 = NewPanel(this, Panel1, "Panel2", vcl::alLeft);
    Panel2->SetWidth(136);
    Panel2->SetHeight(314);
    Panel2->SetBevelOuter(vcl::bvNone);
    ThemeBitmap = new vcl::TImage(this);
    ThemeBitmap->SetName("ThemeBitmap");
    ThemeBitmap->SetParent(Panel2);
    ThemeBitmap->SetAlign(vcl::alClient);
    ThemeBitmap->SetCenter(true);

    Panel4 = NewPanel(this, Panel1, "Panel4", vcl::alClient);
    Panel4->SetBevelOuter(vcl::bvNone);
    Panel4->SetBorderWidth(Design.WelcomeButtons ? 8 : 5);

    // Loads the default theme only when no picture has been set, so a theme assigned earlier is
    // kept.
    OnCreate = [this](rtl::TObject*) {
        if (ThemeBitmap->Picture().Empty())
            LoadDefaultTheme(&ThemeBitmap->Picture());
    };
}

// Each label is top-aligned in Panel4 with word wrap, so successive calls stack their text down
// the page in call order.
kit::TTranslateLabel* TWizardPageForm::AddText(const char* Name, const char* Caption, int Glid)
{
    auto* label = new kit::TTranslateLabel(this);
    label->SetName(Name);
    label->SetParent(Panel4);
    label->SetAlign(vcl::alTop);
    label->SetWordWrap(true);
    label->SetCaption(Caption);
    label->GLID = Glid;
    return label;
}

kit::TTranslateLabel* TWizardPageForm::AddSpacer(const char* Name, int Height)
{
    kit::TTranslateLabel* spacer = AddText(Name, "", 0);
    // AutoSize goes off first, or the empty caption would size the label and override Height.
    spacer->SetAutoSize(false);
    spacer->SetHeight(Height);
    return spacer;
}

void TWizardPageForm::PrepareForm()
{
    TBaseInstallForm::PrepareForm();
    // Back shows on every page but the first.
    BackBtn->SetVisible(!IsFirstPage());
    // Only the non-welcome layout has FinishBtn: there Next and Finish share one place and exactly
    // one is shown, Finish on the last page.
    if (FinishBtn) {
        ProceedBtn->SetVisible(!IsLastPage());
        FinishBtn->SetVisible(!ProceedBtn->Visible());
    }
    if (Visible()) {
        // Focus goes to whichever forward button is shown, Finish or Next, and only once the form
        // is visible.
        kit::TTranslateBitBtn* target = FinishBtn && FinishBtn->Visible() ? FinishBtn : ProceedBtn;
        // A hidden button cannot take the focus: then nothing moves it.
        if (target->CanFocus())
            target->SetFocus();
    }
}

void TWizardPageForm::CreateParams(vcl::TCreateParams& Params)
{
    TBaseInstallForm::CreateParams(Params);
    // Inside a wizard the page is a plain child: only its window is on top.
    if (Parent())
        Params.ExStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
}

// ===========================================================================
// TWizardPageDlg

TWizardPageDlg::TWizardPageDlg(rtl::TComponent* Owner, TFormClass<TBaseInstallForm> PageClass, TManagerType ManagerType,
                               kit::TNotificationCode StandAloneCode)
    : TBaseInstallDlg(Owner), standAloneCode_(StandAloneCode)
{
    // A fixed Order of 10 for every page dialog; BuildPages copies it onto the page it makes.
    Order = 10;
    entry_ = RegisterInstallForm(PageClass, this);
    // Preset only stores the pointer: unlike SetDialogManager it does not add this dialog to the
    // manager's list.
    PresetDialogManager(FindDialogManager(ManagerType));
}

TWizardPageDlg::~TWizardPageDlg() { entry_.Reset(); }

// Null when there is no form or the form is not a TWizardPageForm.
TWizardPageForm* TWizardPageDlg::Page() const noexcept { return dynamic_cast<TWizardPageForm*>(Form()); }

void TWizardPageDlg::AssignDialogProperties()
{
    TBaseInstallDlg::AssignDialogProperties();
    TWizardPageForm* page = Page();
    if (!page)
        return;
    page->BackBtn->SetVisible(false);
    // Stand-alone, Next and Finish close the page with OK. Inside a wizard
    // they only move the wizard on: a modal result there would close the
    // whole wizard.
    if (!page->OwnerContainer()) {
        page->ProceedBtn->ModalResult = vcl::mrOk;
        if (page->FinishBtn)
            page->FinishBtn->ModalResult = vcl::mrOk;
    }
    ApplyThemeBitmap(&page->ThemeBitmap->Picture());
}

void TWizardPageDlg::Notify(kit::TInstallContainer*, kit::TNotificationCode Code, rtl::TObject*)
{
    // Runs the page as its own modal dialog only when no manager holds it and the code is the one
    // given at construction.
    if (!DialogManager() && Code == standAloneCode_)
        RunDialog();
}

}  // namespace wizard
