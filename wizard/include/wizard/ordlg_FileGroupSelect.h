// TFileGroupSelectForm: the wizard page "Select components to install".
// Windows build.
//
//   TFileGroupSelectForm   the page: the install's file groups in a tree, a
//                          check box and a size beside each row, the selected
//                          group's destination with Browse and its
//                          description, and the space each drive needs
//   TGroupTreeView         the tree of file groups (each node's Data is its
//                          kit::TFileContainer)
//   TFGSFList              a column of controls kept level with the tree's
//                          visible rows: TIncludeList (check boxes) and
//                          TSizeList (sizes)
//   TIncludeCheckBox       a row's check box: the group's Include
//   TSizeLabel             a row's size
//   TDriveSpaceListView    the drive table
//   IEFileGroupSelectForm  the page's errors
//   IsGroupIncluded, GroupSpaceOf, FillDriveSpace
//
// The page changes the install objects directly: a check mark sets a group's
// Include, a typed or browsed folder becomes the group's whole destination.
// Nothing is undone by Cancel or Previous; each activation rebuilds the page
// from the objects. The page belongs to the first dmBeforeInstall manager
// with Order 50, and asks to be skipped unless the install type allows a
// choice (itAlways, itCustom). Next stays disabled while a group that
// installs files has a destination that is not an absolute path.
//
// Unit ordlg_FileGroupSelect registers the page as a default page; unit
// dlgcmp_TInstallFileGroup takes that entry out again, so a program shows the
// page only when it runs the first unit without the second.
#pragma once

#include <vcl/ComCtrls.h>
#include <vcl/ExtCtrls.h>
#include <vcl/StdCtrls.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kit/cmp_TFileContainer.h"
#include "kit/cmp_TTranslateControls.h"
#include "kit/exceptions_Tarvel.h"
#include "wizard/DialogUnits.h"
#include "wizard/GroupSpace.h"
#include "wizard/WizardPageForm.h"

namespace wizard {

class TFileGroupSelectForm;

class IEFileGroupSelectForm : public kit::IException {
    using kit::IException::IException;
};

// ---------------------------------------------------------------------------
class TGroupTreeView : public vcl::TTreeView {
public:
    TGroupTreeView(rtl::TComponent* Owner, TFileGroupSelectForm& Form);

    TFileGroupSelectForm& Form;

    // Rebuilds the tree from Container (the install at the root, its file
    // groups below, nested as they are); the root is selected and expanded
    // one level. Raises IEFileGroupSelectForm without a container or for one
    // that is not a kit::TFileContainer.
    void FillGroupTree(kit::TInstallContainer* Container);
    // A child node under Node for each file group of Container, recursively.
    void AddGroupNodes(kit::TFileContainer& Container, vcl::TTreeNode* Node);
    // The selected node's group, or nullptr.
    kit::TFileContainer* SelectedGroup() const;
    // Shows the horizontal scroll bar for good and gives the side columns'
    // spacers its height, so that their rows stay level with the tree's.
    void UpdateSpacers();
    // The page is going: the tree stops reporting to it.
    void Detach() noexcept;

protected:
    void CreateParams(vcl::TCreateParams& Params) override;
    void WndProc(vcl::TMessage& Message) override;

private:
    // Both columns follow the rows.
    void UpdateColumns();

    bool detached_ = false;
};

// ---------------------------------------------------------------------------
// A column of controls on Panel, one per visible row of the page's tree. It
// grows on demand and never shrinks: controls beyond the rows are hidden.
class TFGSFList {
public:
    TFGSFList(TFileGroupSelectForm& Form, vcl::TPanel& Panel, vcl::TPanel& Divider);
    virtual ~TFGSFList() = default;
    TFGSFList(const TFGSFList&) = delete;
    TFGSFList& operator=(const TFGSFList&) = delete;

    TFileGroupSelectForm& Form;
    vcl::TPanel& Panel;

    // Places a control beside each visible row of the tree.
    virtual void Update();
    int Count() const noexcept { return static_cast<int>(controls_.size()); }
    // The number of controls shown now.
    int Shown() const noexcept { return shown_; }

protected:
    // A new control, owned by and placed on Panel.
    virtual vcl::TControl* NewControl() = 0;
    // Control shows the row of Group at Row (the row's rectangle in Panel).
    virtual void PlaceControl(vcl::TControl& Control, kit::TFileContainer& Group, const vcl::TRect& Row) = 0;
    // The width a control may take: the panel's, less the divider and 3.
    int ControlWidth() const;
    vcl::TControl* Control(int Index) const { return controls_.at(static_cast<std::size_t>(Index)); }

private:
    vcl::TPanel& divider_;
    std::vector<vcl::TControl*> controls_;  // owned by Panel
    int shown_ = 0;
};

class TIncludeCheckBox : public vcl::TCheckBox {
public:
    TIncludeCheckBox(rtl::TComponent* Owner, TFileGroupSelectForm& Form);

    kit::TFileContainer* Group = nullptr;
    TFileGroupSelectForm& Form;
    bool Updating = false;  // set while the list sets the check mark

    // The group's Include follows the mark; the sizes, the details and the
    // drive table follow the group.
    void Click() override;
};

class TIncludeList : public TFGSFList {
public:
    using TFGSFList::TFGSFList;
    TIncludeCheckBox* Item(int Index) const { return static_cast<TIncludeCheckBox*>(Control(Index)); }

protected:
    vcl::TControl* NewControl() override;
    void PlaceControl(vcl::TControl& Control, kit::TFileContainer& Group, const vcl::TRect& Row) override;
};

class TSizeLabel : public vcl::TLabel {
public:
    using vcl::TLabel::TLabel;
    kit::TFileContainer* FileContainer = nullptr;
};

class TSizeList : public TFGSFList {
public:
    using TFGSFList::TFGSFList;
    TSizeLabel* Item(int Index) const { return static_cast<TSizeLabel*>(Control(Index)); }

protected:
    vcl::TControl* NewControl() override;
    void PlaceControl(vcl::TControl& Control, kit::TFileContainer& Group, const vcl::TRect& Row) override;
};

class TDriveSpaceListView : public vcl::TListView {
public:
    TDriveSpaceListView(rtl::TComponent* Owner, TFileGroupSelectForm& Form);
    TFileGroupSelectForm& Form;
};

// ---------------------------------------------------------------------------
class TFileGroupSelectForm : public TWizardPageForm {
public:
    // DM := FindDialogManager(dmBeforeInstall), Container := the current
    // install's driver, Order := 50.
    explicit TFileGroupSelectForm(rtl::TComponent* Owner);
    ~TFileGroupSelectForm() override;

    // The common layout gives Panel1, the button bar Panel3 with BackBtn,
    // ProceedBtn and CancelBtn, the theme panel Panel2 with ThemeBitmap and
    // the page's area Panel4; the page's own controls follow.
    kit::TTranslateLabel* TopDescriptionLabel = nullptr;
    kit::TTranslateLabel* Label5 = nullptr;
    vcl::TPanel* pnlGroups = nullptr;
    vcl::TPanel* pnlIncludeBack = nullptr;
    vcl::TPanel* pnlInclude = nullptr;
    vcl::TPanel* pnIncludeRightDivider = nullptr;
    vcl::TPanel* pnlIncludeSpacer = nullptr;
    vcl::TPanel* pnlSizeBack = nullptr;
    vcl::TPanel* pnlSize = nullptr;
    vcl::TPanel* pnlSizeRightDivider = nullptr;
    vcl::TPanel* pnlSizeSpacer = nullptr;
    vcl::TPanel* Panel6 = nullptr;
    kit::TTranslateLabel* GroupDescLabel = nullptr;
    vcl::TPanel* pnlDescriptionMemo = nullptr;
    vcl::TMemo* DescriptionMemo = nullptr;
    vcl::TPanel* Panel7 = nullptr;
    vcl::TGroupBox* DirectoryGroupBox = nullptr;
    vcl::TEdit* DirectoryLabel = nullptr;
    kit::TTranslateBitBtn* BrowseBtn = nullptr;
    vcl::TPanel* pnlDriveSpace = nullptr;
    kit::TTranslateLabel* Label6 = nullptr;
    vcl::TImageList* ilDriveSpace = nullptr;

    std::unique_ptr<TIncludeList> IncludeList;
    std::unique_ptr<TSizeList> SizeList;
    TDriveSpaceListView* DriveList = nullptr;  // owned by pnlDriveSpace
    TGroupTreeView* GroupTree = nullptr;       // owned by pnlGroups
    bool Updating = false;                     // set while the page fills DirectoryLabel

    // How the page writes byte counts: the user's thousands separator unless
    // a program sets another one.
    std::string ThousandSeparator;
    // The free bytes of a drive; the system's answer unless a program sets
    // another query.
    TFreeSpaceQuery FreeSpace;

    // Fills the page from the install each time it is activated.
    void PrepareForm() override;
    // True without a container, and when its install type is neither
    // itAlways nor itCustom.
    bool SkipPage() const override;
    // The selected group's destination, Browse and description.
    void ShowGroupDetails();

    // "1,234 Bytes" (the unit translated).
    std::string BytesText(std::int64_t Bytes) const;

protected:
    void CreateComponents() override;

private:
    void DirectoryLabelChange();
    void BrowseBtnClick();
    // Next waits for absolute destinations.
    void UpdateProceed();
    friend class TIncludeCheckBox;
    friend class TGroupTreeView;
    // The drive table anew, then Next's state.
    void RefreshDrives();
};

// The inclusion test of the install run: the group's Include, and its install
// type choosing it.
bool IsGroupIncluded(const kit::TInstallContainer& Container);

// The group tree below Container as the drive table counts it: destinations,
// inclusion and the bytes of each group's own included files, in 64 bits.
TGroupSpace GroupSpaceOf(const kit::TFileContainer& Container);

// Fills ListView with a row per drive the included groups of Container use:
// the drive, the bytes required and available, and the warning mark when the
// drive has no room to spare; the table's area takes the height of its rows.
// Raises IEFileGroupSelectForm without a container or for one that is not a
// kit::TFileContainer.
void FillDriveSpace(TDriveSpaceListView& ListView, kit::TInstallContainer* Container);

// The free bytes the system reports for drive Letter, -1 when it cannot be read.
std::int64_t SystemFreeSpace(char Letter);

namespace ordlg_FileGroupSelect {
// Registers TFileGroupSelectForm as a default page and keeps the entry.
void Initialize(TDialogUnits& Units);
}  // namespace ordlg_FileGroupSelect

}  // namespace wizard
