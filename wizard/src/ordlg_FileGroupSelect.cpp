// The component-group page: its layout, its details and its Browse.
#include "wizard/ordlg_FileGroupSelect.h"
#include "NewPanel.h"

#include <rtl/FileUtils.h>
#include <rtl/StrUtils.h>
#include <rtl/Unicode.h>
#include <vcl/Application.h>

#include <memory>
#include <vector>

#include <windows.h>

#include "kit/InstallDriver.h"
#include "kit/TranslateText.h"
#include "kit/cmp_TTranslator.h"
#include "kit/routines_Strings.h"
#include "wizard/FolderPaths.h"
#include "wizard/routines_FileSystem.h"

namespace wizard {

namespace {

// The user's thousands separator (UTF-8); "," when the system has none.
std::string UserThousandSeparator()
{
    wchar_t buffer[8]{};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buffer, 8) <= 0)
        return ",";
    return rtl::WideToUtf8(buffer);
}

kit::TTranslateLabel* NewLabel(rtl::TComponent* Owner, vcl::TWinControl* Parent, const char* Name, vcl::TAlign Align,
                               int Height, const char* Caption, int Glid)
{
    auto* label = new kit::TTranslateLabel(Owner);
    label->SetName(Name);
    label->SetParent(Parent);
    label->SetAutoSize(false);
    label->SetAlign(Align);
    label->SetHeight(Height);
    label->SetCaption(Caption);
    label->GLID = Glid;
    return label;
}

// The panel of a side column: its back panel, the column on a window-coloured
// ground with a black divider on its right, and a hidden spacer at its foot
// for the tree's horizontal scroll bar.
struct TColumnPanels {
    vcl::TPanel* Back;
    vcl::TPanel* Column;
    vcl::TPanel* Divider;
    vcl::TPanel* Spacer;
};

TColumnPanels NewColumn(rtl::TComponent* Owner, vcl::TWinControl* Parent, const char* Back, const char* Column,
                        const char* Divider, const char* Spacer, vcl::TAlign Align, int Width)
{
    TColumnPanels panels{};
    panels.Back = NewPanel(Owner, Parent, Back, Align);
    panels.Back->SetWidth(Width);
    panels.Back->SetBevelOuter(vcl::bvNone);
    // The spacer first: it takes the foot before the column fills the rest.
    panels.Spacer = NewPanel(Owner, panels.Back, Spacer, vcl::alBottom);
    panels.Spacer->SetHeight(22);
    panels.Spacer->SetBevelOuter(vcl::bvNone);
    panels.Spacer->SetVisible(false);
    panels.Column = NewPanel(Owner, panels.Back, Column, vcl::alClient);
    panels.Column->SetBevelOuter(vcl::bvNone);
    panels.Column->SetColor(vcl::clWindow);
    panels.Divider = NewPanel(Owner, panels.Column, Divider, vcl::alRight);
    panels.Divider->SetWidth(3);
    panels.Divider->SetBevelOuter(vcl::bvNone);
    panels.Divider->SetColor(vcl::clBlack);
    return panels;
}

// The drive table's two pictures: a drive (image 0) and the mark of a drive
// without room (image 1).
void AddDrivePictures(vcl::TImageList& Images)
{
    vcl::TBitmap strip;
    strip.SetSize(32, 16);
    vcl::TCanvas& canvas = strip.Canvas();
    canvas.Brush().SetColor(vcl::clFuchsia);
    canvas.FillRect(vcl::Rect(0, 0, 32, 16));
    canvas.Pen().SetColor(vcl::clBlack);
    canvas.Brush().SetColor(vcl::clSilver);  // the drive's case
    canvas.Rectangle(1, 5, 15, 12);
    canvas.Brush().SetColor(vcl::clLime);  // its light
    canvas.Rectangle(11, 8, 13, 10);
    canvas.Pen().SetColor(vcl::TColor(0x000000C0));  // a red disc with a white bar
    canvas.Brush().SetColor(vcl::clRed);
    canvas.Ellipse(17, 1, 31, 15);
    canvas.Brush().SetColor(vcl::clWhite);
    canvas.Pen().SetColor(vcl::clWhite);
    canvas.Rectangle(20, 7, 28, 9);
    Images.AddMasked(strip, vcl::clFuchsia);
}

}  // namespace

// ===========================================================================

TFileGroupSelectForm::TFileGroupSelectForm(rtl::TComponent* Owner)
    : TWizardPageForm(Owner, dmBeforeInstall, 50), ThousandSeparator(UserThousandSeparator()),
      FreeSpace(&SystemFreeSpace)
{
    Container = kit::CurrentInstall ? &kit::CurrentInstall->DriverObject() : nullptr;
}

TFileGroupSelectForm::~TFileGroupSelectForm()
{
    // The tree's window may still report while the controls go.
    if (GroupTree)
        GroupTree->Detach();
    // The columns' controls belong to their panels; the lists only point at them.
    IncludeList.reset();
    SizeList.reset();
}

void TFileGroupSelectForm::CreateComponents()
{
    TWizardPageForm::CreateComponents();
    CreatePageLayout({"Select components to install", 470, false, true});
    Panel4->SetBorderWidth(5);

    TopDescriptionLabel = NewLabel(this, Panel4, "TopDescriptionLabel", vcl::alTop, 42,
                                   "Select the components you want to install, clear the components you do not want "
                                   "to install. Double click on a group to see all of its subgroups.",
                                   28);
    TopDescriptionLabel->SetWordWrap(true);
    TopDescriptionLabel->SetTransparent(true);
    Label5 = NewLabel(this, Panel4, "Label5", vcl::alTop, 7, "", 0);

    pnlGroups = NewPanel(this, Panel4, "pnlGroups", vcl::alTop);
    pnlGroups->SetHeight(107);
    pnlGroups->SetBevelOuter(vcl::bvNone);
    pnlGroups->SetBorderStyle(vcl::bsSingle);
    const TColumnPanels include = NewColumn(this, pnlGroups, "pnlIncludeBack", "pnlInclude", "pnIncludeRightDivider",
                                            "pnlIncludeSpacer", vcl::alLeft, 20);
    pnlIncludeBack = include.Back;
    pnlInclude = include.Column;
    pnIncludeRightDivider = include.Divider;
    pnlIncludeSpacer = include.Spacer;
    const TColumnPanels size =
        NewColumn(this, pnlGroups, "pnlSizeBack", "pnlSize", "pnlSizeRightDivider", "pnlSizeSpacer", vcl::alRight, 93);
    pnlSizeBack = size.Back;
    pnlSize = size.Column;
    pnlSizeRightDivider = size.Divider;
    pnlSizeSpacer = size.Spacer;

    Panel6 = NewPanel(this, Panel4, "Panel6", vcl::alTop);
    Panel6->SetHeight(18);
    Panel6->SetBevelOuter(vcl::bvNone);
    GroupDescLabel = NewLabel(this, Panel6, "GroupDescLabel", vcl::alBottom, 15, "Description", 29);
    GroupDescLabel->SetVisible(false);

    // Bottom up: the spacer at the foot, the drive table, the destination.
    Label6 = NewLabel(this, Panel4, "Label6", vcl::alBottom, 7, "", 0);
    pnlDriveSpace = NewPanel(this, Panel4, "pnlDriveSpace", vcl::alBottom);
    pnlDriveSpace->SetHeight(45);
    pnlDriveSpace->SetBevelOuter(vcl::bvNone);
    pnlDriveSpace->SetBorderWidth(1);
    Panel7 = NewPanel(this, Panel4, "Panel7", vcl::alBottom);
    Panel7->SetHeight(42);
    Panel7->SetBevelOuter(vcl::bvNone);
    DirectoryGroupBox = new vcl::TGroupBox(this);
    DirectoryGroupBox->SetName("DirectoryGroupBox");
    DirectoryGroupBox->SetParent(Panel7);
    DirectoryGroupBox->SetAlign(vcl::alClient);
    DirectoryGroupBox->SetText("Destination Directory");
    DirectoryLabel = new vcl::TEdit(this);
    DirectoryLabel->SetName("DirectoryLabel");
    DirectoryLabel->SetParent(DirectoryGroupBox);
    DirectoryLabel->SetBounds(8, 13, 209, 22);
    DirectoryLabel->SetCharCase(vcl::ecLowerCase);
    DirectoryLabel->TabStop = true;
    DirectoryLabel->OnChange = [this](rtl::TObject*) { DirectoryLabelChange(); };
    BrowseBtn = new kit::TTranslateBitBtn(this);
    BrowseBtn->SetName("BrowseBtn");
    BrowseBtn->SetParent(DirectoryGroupBox);
    BrowseBtn->SetBounds(224, 12, 89, 25);
    BrowseBtn->SetCaption("&Browse...");
    BrowseBtn->GLID = 48;
    BrowseBtn->TabStop = true;
    BrowseBtn->OnClick = [this](rtl::TObject*) { BrowseBtnClick(); };

    pnlDescriptionMemo = NewPanel(this, Panel4, "pnlDescriptionMemo", vcl::alClient);
    pnlDescriptionMemo->SetBevelOuter(vcl::bvNone);
    pnlDescriptionMemo->SetVisible(false);
    DescriptionMemo = new vcl::TMemo(this);
    DescriptionMemo->SetName("DescriptionMemo");
    DescriptionMemo->SetParent(pnlDescriptionMemo);
    DescriptionMemo->SetAlign(vcl::alClient);
    DescriptionMemo->SetColor(vcl::clBtnFace);
    DescriptionMemo->SetReadOnly(true);
    DescriptionMemo->SetScrollBars(vcl::ssVertical);
    DescriptionMemo->SetVisible(false);

    ilDriveSpace = new vcl::TImageList(this);
    ilDriveSpace->SetName("ilDriveSpace");
    AddDrivePictures(*ilDriveSpace);

    // The controls of the page's own classes.
    GroupTree = new TGroupTreeView(pnlGroups, *this);
    GroupTree->SetName("GroupTree");
    GroupTree->SetParent(pnlGroups);
    GroupTree->SetAlign(vcl::alClient);
    GroupTree->SetHideSelection(false);

    DriveList = new TDriveSpaceListView(pnlDriveSpace, *this);
    DriveList->SetName("DriveList");
    DriveList->SetParent(pnlDriveSpace);
    DriveList->SetAlign(vcl::alClient);
    DriveList->SetSmallImages(ilDriveSpace);
    DriveList->SetStateImages(ilDriveSpace);
    DriveList->SetColumnClick(false);
    DriveList->AddColumn("", 50);
    DriveList->AddColumn(kit::TranslateText("Space Required:"), 120);
    DriveList->AddColumn(kit::TranslateText("Space Available:"), 120);

    IncludeList = std::make_unique<TIncludeList>(*this, *pnlInclude, *pnIncludeRightDivider);
    SizeList = std::make_unique<TSizeList>(*this, *pnlSize, *pnlSizeRightDivider);
}

bool TFileGroupSelectForm::SkipPage() const
{
    if (!Container)
        return true;
    const kit::TInstallType type = Container->SelectedInstallType();
    return type != kit::itAlways && type != kit::itCustom;
}

void TFileGroupSelectForm::PrepareForm()
{
    // Back, and the focus on Next once everything below is in place.
    TWizardPageForm::PrepareForm();
    GroupTree->FillGroupTree(Container);
    IncludeList->Update();
    SizeList->Update();
    RefreshDrives();
    ShowGroupDetails();
    if (Visible() && ProceedBtn->CanFocus())
        ProceedBtn->SetFocus();
}

std::string TFileGroupSelectForm::BytesText(std::int64_t Bytes) const
{
    return FormatByteCount(Bytes, ThousandSeparator) + " " + kit::TranslateText("Bytes");
}

void TFileGroupSelectForm::ShowGroupDetails()
{
    kit::TFileContainer* group = GroupTree->SelectedGroup();
    if (!group)
        return;
    Updating = true;
    DirectoryLabel->SetText(group->GetDestPath());
    BrowseBtn->SetEnabled(group->AllowChangeDir());
    const rtl::TStringList& lines = group->Description();
    const bool hasLines = lines.Count() > 0;
    pnlDescriptionMemo->SetVisible(hasLines);
    DescriptionMemo->SetVisible(hasLines);
    GroupDescLabel->SetVisible(hasLines);
    if (hasLines) {
        const kit::TTranslator* translator = kit::CurrentTranslator();
        DescriptionMemo->SetLines(translator ? translator->TranslateMemo(kit::trlEnglish, lines) : lines);
        vcl::Application->ProcessMessages();
    }
    GroupTree->Invalidate();
    Updating = false;
    UpdateProceed();
}

void TFileGroupSelectForm::DirectoryLabelChange()
{
    kit::TFileContainer* group = GroupTree ? GroupTree->SelectedGroup() : nullptr;
    if (Updating || !group)
        return;
    group->SetDestDirType(nullptr);
    group->SetDestDir(DirectoryLabel->Text());
    // The drive table waits; Next does not.
    UpdateProceed();
}

void TFileGroupSelectForm::UpdateProceed()
{
    auto* root = dynamic_cast<kit::TFileContainer*>(Container);
    kit::TFileContainer* group = GroupTree->SelectedGroup();
    bool absolute = root && HasAbsoluteDestinations(GroupSpaceOf(*root));
    // The folder shown is the one the user is working on: it must be usable
    // too, even for a group that holds no files of its own yet.
    if (group && IsGroupIncluded(*group) && !IsAbsoluteFolderPath(DirectoryLabel->Text()))
        absolute = false;
    ProceedBtn->SetEnabled(absolute);
}

void TFileGroupSelectForm::RefreshDrives()
{
    FillDriveSpace(*DriveList, Container);
    UpdateProceed();
}

void TFileGroupSelectForm::BrowseBtnClick()
{
    kit::TFileContainer* group = GroupTree->SelectedGroup();
    if (!group)
        return;
    const std::string destination = group->GetDestPath();
    // The browser opens on the destination; a missing one is made for it and
    // every folder made here that is still empty afterwards goes again,
    // deepest first, however the browser ends. Only an absolute path is
    // made: a relative one would land in whatever folder is current.
    std::vector<std::string> created;
    const std::string trimmed = rtl::Trim(destination);
    if (!trimmed.empty() && !rtl::DirectoryExists(trimmed) && IsAbsoluteFolderPath(trimmed)) {
        created = rtl::MissingFolders(trimmed);
        rtl::ForceDirectories(trimmed);
    }
    struct TRemoveCreated {
        const std::vector<std::string>& folders;
        ~TRemoveCreated()
        {
            for (const std::string& folder : folders)
                RemoveDirectoryW(rtl::Utf8ToWide(folder).c_str());
        }
    } removeCreated{created};
    {
        auto browser = std::make_unique<TOpenFolderDialog>(nullptr);
        browser->Directory = destination;
        if (browser->Execute()) {
            group->SetDestDirType(nullptr);
            group->SetDestDir(kit::StripBackslash(browser->Directory));
        }
    }
    ShowGroupDetails();
    RefreshDrives();
}

namespace ordlg_FileGroupSelect {

void Initialize(TDialogUnits& Units)
{
    Units.KeepDefault("ordlg_FileGroupSelect", std::make_unique<TBIFRegistration>(RegisterInstallForm(
                                                   FormClassOf<TBaseInstallForm, TFileGroupSelectForm>(), nullptr)));
}

}  // namespace ordlg_FileGroupSelect

}  // namespace wizard
