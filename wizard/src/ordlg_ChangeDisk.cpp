// The next-disk form.
#include "wizard/ordlg_ChangeDisk.h"

#include <memory>

#include "kit/TranslateText.h"
#include "wizard/DialogUnits.h"
#include "wizard/FormPictures.h"
#include "wizard/dlgcmp_TBaseDlg.h"
#include "wizard/routines_FileSystem.h"

namespace wizard {

// The change-disk dialog manager is looked up once, at construction.
TChangeDiskForm::TChangeDiskForm(rtl::TComponent* Owner) : TBaseChangeDiskForm(Owner)
{
    DM = FindDialogManager(dmChangeDisk);
}

namespace {

// The label is owned by Owner, so it is freed with the form; GLID is stored as given.
kit::TTranslateLabel* NewLabel(rtl::TComponent* Owner, vcl::TWinControl* Parent, const char* Name, int Left, int Top,
                               const char* Caption, int Glid)
{
    auto* label = new kit::TTranslateLabel(Owner);
    label->SetName(Name);
    label->SetParent(Parent);
    label->SetLeft(Left);
    label->SetTop(Top);
    label->SetCaption(Caption);
    label->GLID = Glid;
    return label;
}

// The button joins the tab order; its caption and GLID are left to the caller.
kit::TTranslateBitBtn* NewButton(rtl::TComponent* Owner, vcl::TWinControl* Parent, const char* Name, int Left, int Top,
                                 int Width, int Height)
{
    auto* button = new kit::TTranslateBitBtn(Owner);
    button->SetName(Name);
    button->SetParent(Parent);
    button->SetBounds(Left, Top, Width, Height);
    button->TabStop = true;
    return button;
}

}  // namespace

void TChangeDiskForm::CreateComponents()
{
    TBaseChangeDiskForm::CreateComponents();
    // A dialog border with no border icons leaves no title-bar buttons, so the form is left
    // through its own buttons.
    SetBorderStyle(vcl::bsDialog);
    SetBorderIcons(0);
    SetCaption("Setup needs the next disk");
    SetClientSize(413, 178);
    Position = vcl::poScreenCenter;
    Font().SetName("Arial");
    // A negative font height gives the character height in pixels, here 11.
    Font().SetHeight(-11);
    Font().SetColor(vcl::clBlack);

    Panel1 = new vcl::TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetAlign(vcl::alClient);

    // The design caption holds a raw %d; FormShow replaces it with the disk number. Auto size is
    // turned off so the text wraps within the fixed 329 by 17 pixels.
    PromptDiskLabel = NewLabel(this, Panel1, "PromptDiskLabel", 72, 8, "Please insert disk number %d", 45);
    PromptDiskLabel->SetAutoSize(false);
    PromptDiskLabel->SetWidth(329);
    PromptDiskLabel->SetHeight(17);
    PromptDiskLabel->SetWordWrap(true);
    Label2 = NewLabel(this, Panel1, "Label2", 72, 32,
                      "If the files on this disk can be found in another location, for example, in another drive, "
                      "enter its full path or click the Browse button to select its path.",
                      46);
    Label2->SetAutoSize(false);
    Label2->SetWidth(329);
    Label2->SetHeight(41);
    Label2->SetWordWrap(true);
    Label4 = NewLabel(this, Panel1, "Label4", 72, 80, "Path:", 47);

    // The edit is read-only, so the path changes only through Browse.
    PathEdit = new vcl::TEdit(this);
    PathEdit->SetName("PathEdit");
    PathEdit->SetParent(Panel1);
    PathEdit->SetBounds(72, 99, 241, 22);
    PathEdit->SetReadOnly(true);
    PathEdit->TabStop = true;

    BrowseBtn = NewButton(this, Panel1, "BrowseBtn", 320, 96, 81, 25);
    BrowseBtn->SetCaption("&Browse...");
    BrowseBtn->GLID = 48;
    BrowseBtn->OnClick = [this](rtl::TObject*) { BrowseBtnClick(); };

    Bevel1 = new vcl::TBevel(this);
    Bevel1->SetName("Bevel1");
    Bevel1->SetParent(Panel1);
    // The bevel draws a line from y 129 to 136, between the prompt area and the buttons at y 144.
    Bevel1->SetBounds(0, 129, 417, 7);
    Bevel1->SetShape(vcl::bsBottomLine);

    ThemeBitmap = new vcl::TImage(this);
    ThemeBitmap->SetName("ThemeBitmap");
    ThemeBitmap->SetParent(Panel1);
    ThemeBitmap->SetBounds(8, 8, 57, 113);
    ThemeBitmap->SetCenter(true);
    DrawDiskPicture(ThemeBitmap->Picture());

    InstallBtn = NewButton(this, Panel1, "InstallBtn", 216, 144, 89, 25);
    // The kind is set before the caption, so "Proceed" is the caption that stays.
    InstallBtn->SetKind(vcl::bkOK);
    InstallBtn->SetCaption("Proceed");
    InstallBtn->GLID = 49;

    CancelBtn = NewButton(this, Panel1, "CancelBtn", 312, 144, 89, 25);
    // Cancel = true lets the Esc key trigger this button, which calls CancelChangeDisk.
    CancelBtn->Cancel = true;
    CancelBtn->SetCaption("Cancel");
    CancelBtn->GLID = 6;
    DrawCancelGlyph(CancelBtn->Glyph());
    // A NumGlyphs of 2 makes the button split its glyph bitmap into two images.
    CancelBtn->NumGlyphs = 2;
    CancelBtn->OnClick = [this](rtl::TObject*) { CancelChangeDisk(); };

    // The texts are refreshed each time the form is shown, not once at creation.
    OnShow = [this](rtl::TObject*) { FormShow(); };
}

void TChangeDiskForm::FormShow()
{
    // Without DiskParameter the label keeps its raw %d caption and the path stays empty. With
    // NewDisk 3, the label reads the translated "Please insert disk number 3".
    if (DiskParameter) {
        PromptDiskLabel->SetCaption(kit::FormatTranslated("Please insert disk number %d", {DiskParameter->NewDisk}));
        PathEdit->SetText(DiskParameter->Path);
    }
    // The focus goes to Proceed, so pressing Enter continues.
    SetActiveControl(InstallBtn);
}

void TChangeDiskForm::BrowseBtnClick()
{
    // unique_ptr frees the browser on every way out of the method.
    auto browser = std::make_unique<TOpenFolderDialog>(nullptr);
    browser->ShowCreateButton = false;
    browser->ShowPathEdit = false;
    // Without DiskParameter the browser is created but never shown.
    if (DiskParameter) {
        // The browser opens on the folder the install would read now.
        browser->Directory = DiskParameter->Path;
        // The path is replaced only when the browser is confirmed; the edit is refreshed either
        // way.
        if (browser->Execute())
            DiskParameter->Path = browser->Directory;
        PathEdit->SetText(DiskParameter->Path);
    }
}

namespace ordlg_ChangeDisk {

void Initialize(TDialogUnits& Units)
{
    Units.KeepDefault("ordlg_ChangeDisk", std::make_unique<TBCDFRegistration>(RegisterChangeDiskForm(
                                              FormClassOf<TBaseChangeDiskForm, TChangeDiskForm>())));
}

}  // namespace ordlg_ChangeDisk

namespace dlgcmp_TChangeDiskDlg {

// This drops the default that ordlg_ChangeDisk::Initialize keeps under the same unit name.
void Initialize(TDialogUnits& Units) { Units.DropDefault("ordlg_ChangeDisk"); }

}  // namespace dlgcmp_TChangeDiskDlg

}  // namespace wizard
