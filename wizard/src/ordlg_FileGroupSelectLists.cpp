// The component-group page's tree, its side columns and its drive table.
#include "wizard/ordlg_FileGroupSelect.h"

#include <rtl/Unicode.h>

#include <windows.h>

#include "kit/TranslateText.h"
#include "kit/cmp_TInstallFile.h"

namespace wizard {

namespace {

// Message raised when the page is given no container at all.
constexpr const char* BlankContainer = "Cannot show the install file groups dialog for blank container property";
// Format text for a container of another kind; %s receives the Name of the control being filled.
constexpr const char* NotAFileContainer = "Container is not a TFileContainer for %s";

// The container as a file container; raises the page's errors for none or
// another kind, naming Control.
kit::TFileContainer& FileContainerOf(kit::TInstallContainer* Container, const vcl::TControl& Control)
{
    // A null container fails here, before the cast, so callers always get a reference they can
    // use.
    if (!Container)
        throw IEFileGroupSelectForm(BlankContainer);
    // dynamic_cast gives null for any container that is not a TFileContainer, and that null
    // becomes the second error.
    auto* files = dynamic_cast<kit::TFileContainer*>(Container);
    if (!files)
        throw IEFileGroupSelectForm(kit::fmt, NotAFileContainer, {Control.Name()});
    return *files;
}

// The keys after which rows may have scrolled: PageUp, PageDown, the arrows.
bool MovesRows(WPARAM Key) noexcept { return Key == VK_PRIOR || Key == VK_NEXT || (Key >= VK_LEFT && Key <= VK_DOWN); }

}  // namespace

// Inclusion of a group is read through this one function by GroupSpaceOf and by the include check
// boxes alike.
bool IsGroupIncluded(const kit::TInstallContainer& Container) { return Container.IsIncluded(); }

// Builds a TGroupSpace tree that mirrors the container: each node holds the group's destination
// path, its inclusion flag, the byte sum and count of its own included files, and one child per
// nested file container. Example: files of 100 and 50 bytes with only the first included give
// OwnSize 100 and OwnFiles 1.
TGroupSpace GroupSpaceOf(const kit::TFileContainer& Container)
{
    TGroupSpace space;
    space.DestPath = Container.GetDestPath();
    space.Included = IsGroupIncluded(Container);
    for (int i = 0; i < Container.FileChildCount(); ++i) {
        const kit::TCustomInstallFile* file = Container.FileChild(i);
        // Only each file's own flag is checked here; the group's own flag is kept apart in
        // Included.
        if (!file->IsIncluded())
            continue;
        space.OwnSize += file->FileSize();
        ++space.OwnFiles;
    }
    // Nested containers that are not file containers get no node, as in AddGroupNodes; recursion
    // goes as deep as the nesting.
    for (int i = 0; i < Container.ContainerCount(); ++i)
        if (const auto* group = dynamic_cast<const kit::TFileContainer*>(Container.GetContainer(i)))
            space.Groups.push_back(GroupSpaceOf(*group));
    return space;
}

// Bytes available to the caller on the drive with this letter, or UnreadableDriveSpace when the
// query fails or the count does not fit an int64.
std::int64_t SystemFreeSpace(char Letter)
{
    const wchar_t root[] = {static_cast<wchar_t>(Letter), L':', L'\\', 0};
    // A drive without a medium is a drive that cannot be read, not a question
    // to the user.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    ULARGE_INTEGER available{};
    // Only the caller's available count is asked for; the total and free counts are passed as
    // null.
    const BOOL ok = GetDiskFreeSpaceExW(root, &available, nullptr, nullptr);
    SetErrorMode(oldMode);
    // A count above INT64_MAX would turn negative in the cast, so it is reported as unreadable
    // like a failed query.
    if (!ok || available.QuadPart > static_cast<ULONGLONG>(INT64_MAX))
        return UnreadableDriveSpace;
    return static_cast<std::int64_t>(available.QuadPart);
}

// Rebuilds the drive table from scratch: the space tree of the root container and the form's
// FreeSpace go to CollectDriveSpace, and each entry it returns becomes one row with the drive
// letter, the bytes required and the bytes available.
void FillDriveSpace(TDriveSpaceListView& ListView, kit::TInstallContainer* Container)
{
    kit::TFileContainer& root = FileContainerOf(Container, ListView);
    TFileGroupSelectForm& form = ListView.Form;
    const std::vector<TDriveSpace> table = CollectDriveSpace(GroupSpaceOf(root), form.FreeSpace);
    // BeginUpdate must be matched by EndUpdate on every path, so the catch ends the update before
    // rethrowing.
    ListView.BeginUpdate();
    try {
        ListView.Clear();
        for (const TDriveSpace& drive : table) {
            vcl::TListItem* row = ListView.AddItem(std::string(1, drive.Drive));
            row->AddSubItem(form.BytesText(drive.Required));
            row->AddSubItem(form.BytesText(drive.Available));
            row->SetImageIndex(0);
            // State image 1 marks a drive NeedsSpaceWarning reports; -1 shows no state image.
            row->SetStateIndex(NeedsSpaceWarning(drive) ? 1 : -1);
        }
    } catch (...) {
        ListView.EndUpdate();
        throw;
    }
    ListView.EndUpdate();
    // The panel's height follows the row count and is set after the update ends, also for an empty
    // table.
    form.pnlDriveSpace->SetHeight(DriveSpacePanelHeight(static_cast<int>(table.size())));
}

// ===========================================================================
// TGroupTreeView

TGroupTreeView::TGroupTreeView(rtl::TComponent* Owner, TFileGroupSelectForm& Form) : vcl::TTreeView(Owner), Form(Form)
{
    // A click refreshes the details for whatever group is now selected.
    OnClick = [this](rtl::TObject*) { this->Form.ShowGroupDetails(); };
    // The keyboard moves the selection too.
    OnChange = [this](rtl::TObject*, vcl::TTreeNode*) { this->Form.ShowGroupDetails(); };
    // Expanding or collapsing changes which rows are visible, so the side columns are placed again
    // and the spacers sized.
    OnExpanded = [this](rtl::TObject*, vcl::TTreeNode*) {
        UpdateColumns();
        UpdateSpacers();
    };
    // Collapse shares the expand handler.
    OnCollapsed = OnExpanded;
}

void TGroupTreeView::CreateParams(vcl::TCreateParams& Params)
{
    vcl::TTreeView::CreateParams(Params);
    // No border: the group area's frame is the tree's, and the side columns
    // sit level with its rows.
    Params.ExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
    // Node texts cannot be edited in place.
    Params.Style &= ~static_cast<DWORD>(TVS_EDITLABELS);
}

// Clears all four handlers and sets detached_, so after this neither the tree's events nor its
// WndProc reach Form.
void TGroupTreeView::Detach() noexcept
{
    detached_ = true;
    OnClick.Clear();
    OnChange.Clear();
    OnExpanded.Clear();
    OnCollapsed.Clear();
}

void TGroupTreeView::WndProc(vcl::TMessage& Message)
{
    // The base handler runs first, so the tree has already scrolled when the columns are placed
    // again.
    vcl::TTreeView::WndProc(Message);
    // Once detached, messages get only the base handling.
    if (detached_)
        return;
    // The rows have moved by the time the tree has handled these.
    switch (Message.Msg) {
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
        UpdateColumns();
        break;
    // Any key may move the selection, so every key refreshes the details; only the keys MovesRows
    // names also place the columns again.
    case WM_KEYDOWN:
        if (MovesRows(Message.WParam))
            UpdateColumns();
        Form.ShowGroupDetails();
        break;
    default:
        break;
    }
}

// A column not yet created is skipped.
void TGroupTreeView::UpdateColumns()
{
    if (Form.IncludeList)
        Form.IncludeList->Update();
    if (Form.SizeList)
        Form.SizeList->Update();
}

// Clears the tree and rebuilds it from the root container, storing each container in its node's
// Data so SelectedGroup and the side columns can map rows back to groups; the root node ends
// expanded and selected.
void TGroupTreeView::FillGroupTree(kit::TInstallContainer* Container)
{
    // Checked before anything is cleared, so a bad container leaves the tree as it was.
    kit::TFileContainer& root = FileContainerOf(Container, *this);
    // The rows' places come from the tree's window: it must exist.
    HandleNeeded();
    vcl::TTreeNode* rootNode = nullptr;
    BeginUpdate();
    try {
        Clear();
        rootNode = AddChild(nullptr, kit::TranslateText(root.GroupName()));
        rootNode->Data = &root;
        AddGroupNodes(root, rootNode);
        SetSelected(rootNode);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    // Expansion comes after EndUpdate; its OnExpanded handler places the columns and sizes the
    // spacers.
    rootNode->Expand(false);
    UpdateSpacers();
    SetSelected(rootNode);
}

// Depth-first: each file container becomes a child node in container order, followed by its own
// subtree; other containers and everything below them are skipped.
void TGroupTreeView::AddGroupNodes(kit::TFileContainer& Container, vcl::TTreeNode* Node)
{
    for (int i = 0; i < Container.ContainerCount(); ++i) {
        auto* group = dynamic_cast<kit::TFileContainer*>(Container.GetContainer(i));
        if (!group)
            continue;
        vcl::TTreeNode* child = AddChild(Node, kit::TranslateText(group->GroupName()));
        child->Data = group;
        AddGroupNodes(*group, child);
    }
}

// Null when nothing is selected; otherwise the container the fill methods stored in the node's
// Data.
kit::TFileContainer* TGroupTreeView::SelectedGroup() const
{
    vcl::TTreeNode* node = Selected();
    return node ? static_cast<kit::TFileContainer*>(node->Data) : nullptr;
}

// Shows the horizontal scroll bar and gives both spacer panels its height, so each side column
// keeps as much room below its rows as the tree's bar takes.
void TGroupTreeView::UpdateSpacers()
{
    // Without a window there is no bar to show, but the spacers are still sized and shown.
    if (HWND tree = WindowHandle())
        ShowScrollBar(tree, SB_HORZ, TRUE);
    const int height = GetSystemMetrics(SM_CYHSCROLL);
    for (vcl::TPanel* spacer : {Form.pnlIncludeSpacer, Form.pnlSizeSpacer}) {
        spacer->SetHeight(height);
        spacer->SetVisible(true);
    }
}

// ===========================================================================
// The side columns

TFGSFList::TFGSFList(TFileGroupSelectForm& Form, vcl::TPanel& Panel, vcl::TPanel& Divider)
    : Form(Form), Panel(Panel), divider_(Divider)
{}

// Room for a column's control: the panel less the divider and a 3-pixel margin; a panel 80 wide
// with a divider of 2 gives 75.
int TFGSFList::ControlWidth() const { return Panel.Width() - divider_.Width() - 3; }

// Walks every node in order and gives each visible row inside the tree's height one control beside
// it, reusing controls by index and creating more when needed; controls past the last placed row
// are hidden, and shown_ keeps how many are in use.
void TFGSFList::Update()
{
    TGroupTreeView& tree = *Form.GroupTree;
    // DisplayRect needs the tree's window.
    tree.HandleNeeded();
    int i = 0;
    for (vcl::TTreeNode* node : tree.AllNodes()) {
        if (!node->IsVisible())
            continue;
        const vcl::TRect row = node->DisplayRect(false);
        // Rows without a rectangle or scrolled above the top are skipped; the first row below the
        // bottom ends the walk, since later rows lie lower still.
        if (row.IsEmpty() || row.Top < 0)
            continue;
        if (row.Top > tree.Height())
            break;
        // Controls only grow: i is at most Count here, so one new control fills the gap.
        if (i >= Count())
            controls_.push_back(NewControl());
        // Each column's own PlaceControl fills and positions the control from the row's group.
        PlaceControl(*Control(i), *static_cast<kit::TFileContainer*>(node->Data), row);
        ++i;
    }
    shown_ = i;
    for (; i < Count(); ++i)
        Control(i)->SetVisible(false);
}

TIncludeCheckBox::TIncludeCheckBox(rtl::TComponent* Owner, TFileGroupSelectForm& Form)
    : vcl::TCheckBox(Owner), Form(Form)
{}

// After the base click, a user's change sets the group's inclusion and then refreshes the size
// column, the details and the drive table, which all depend on it.
void TIncludeCheckBox::Click()
{
    vcl::TCheckBox::Click();
    // Updating is on while PlaceControl presets the check, so that preset is not written back; a
    // box never placed has no Group.
    if (Updating || !Group)
        return;
    Group->SetInclude(Checked());
    Form.SizeList->Update();
    Form.ShowGroupDetails();
    Form.RefreshDrives();
}

vcl::TControl* TIncludeList::NewControl()
{
    // Owned and parented by the column's panel, so the panel frees it.
    auto* box = new TIncludeCheckBox(&Panel, Form);
    box->SetParent(&Panel);
    return box;
}

void TIncludeList::PlaceControl(vcl::TControl& Control, kit::TFileContainer& Group, const vcl::TRect& Row)
{
    auto& box = static_cast<TIncludeCheckBox&>(Control);
    // No caption: the tree's row beside the box carries the name.
    box.SetText("");
    box.SetBounds(3, Row.Top, ControlWidth(), Row.Height());
    box.Group = &Group;
    // Updating brackets SetChecked so Click ignores this preset.
    box.Updating = true;
    box.SetChecked(IsGroupIncluded(Group));
    box.Updating = false;
    // The install's own row has AllowChoice off: the whole installation
    // cannot be left out.
    box.SetEnabled(Group.AllowChoice());
    box.SetVisible(true);
}

vcl::TControl* TSizeList::NewControl()
{
    auto* label = new TSizeLabel(&Panel);
    label->SetParent(&Panel);
    // Fixed size with right-aligned text, so sizes line up along the column's right edge over the
    // panel's background.
    label->SetAutoSize(false);
    label->SetAlignment(vcl::taRightJustify);
    label->SetTransparent(true);
    return label;
}

void TSizeList::PlaceControl(vcl::TControl& Control, kit::TFileContainer& Group, const vcl::TRect& Row)
{
    auto& label = static_cast<TSizeLabel&>(Control);
    label.SetBounds(1, Row.Top, ControlWidth(), Row.Height());
    label.FileContainer = &Group;
    // The caption is the formatted total of a space tree built afresh from the group at each
    // placement.
    label.SetCaption(Form.BytesText(TotalGroupSize(GroupSpaceOf(Group))));
    label.SetVisible(true);
}

TDriveSpaceListView::TDriveSpaceListView(rtl::TComponent* Owner, TFileGroupSelectForm& Form)
    : vcl::TListView(Owner), Form(Form)
{}

}  // namespace wizard
