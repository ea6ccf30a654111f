#include "vcl/ComCtrls.h"

#include "NativeWindow.h"
#include "Utf16Text.h"

#include <algorithm>
#include <cstring>

namespace vcl {

namespace {

// The common-control classes must be registered before their first window.
void NeedCommonControls(DWORD classes)
{
    INITCOMMONCONTROLSEX icc{sizeof icc, classes};
    InitCommonControlsEx(&icc);
}

// Inserts (TCM_INSERTITEMW) or renames (TCM_SETITEMW) the tab at `index` of
// a tab strip window.
void SendTabText(HWND hwnd, UINT message, std::size_t index, std::string_view text)
{
    std::wstring wide = utf16::Widen(text);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = wide.data();
    SendMessageW(hwnd, message, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

// The area inside a tab strip's frame and tabs. Before the window exists:
// room for one row of tabs and the frame.
void AdjustTabClientRect(HWND hwnd, RECT& rect)
{
    if (hwnd) {
        SendMessageW(hwnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rect));
        return;
    }
    rect.top += 24;
    InflateRect(&rect, -4, -4);
}

// Re-reads the check boxes after the tree view has toggled one itself.
constexpr UINT kSyncChecks = WM_APP + 0x3101;

}  // namespace

// ================================================================ TTabSheet

TTabSheet::TTabSheet(TComponent* owner) : TCustomControl(owner)
{
    SetParentColor(true);
    SetAlign(alClient);
    SetVisible(false);
}

TTabSheet::~TTabSheet()
{
    if (pageControl_)
        pageControl_->RemoveSheet(this);
}

void TTabSheet::SetPageControl(TPageControl* control)
{
    if (control == pageControl_)
        return;
    if (pageControl_)
        pageControl_->RemoveSheet(this);
    if (control)
        control->InsertSheet(this);
}

int TTabSheet::PageIndex() const noexcept
{
    if (!pageControl_)
        return -1;
    auto& sheets = pageControl_->sheets_;
    auto it = std::find(sheets.begin(), sheets.end(), this);
    return it == sheets.end() ? -1 : static_cast<int>(it - sheets.begin());
}

void TTabSheet::SetText(std::string_view text)
{
    TCustomControl::SetText(text);
    if (pageControl_)
        pageControl_->SheetCaptionChanged(this);
}

// ============================================================= TPageControl

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner)
{
    TabStop = true;
    SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl()
{
    for (TTabSheet* sheet : sheets_)
        sheet->pageControl_ = nullptr;
}

void TPageControl::CreateParams(TCreateParams& params)
{
    NeedCommonControls(ICC_TAB_CLASSES);
    TWinControl::CreateParams(params);
    CreateSubClass(params, WC_TABCONTROLW);
    params.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
}

void TPageControl::CreateWindowHandle()
{
    TWinControl::CreateWindowHandle();
    HWND hwnd = WindowHandle();
    for (size_t i = 0; i < sheets_.size(); ++i)
        SendTabText(hwnd, TCM_INSERTITEMW, i, sheets_[i]->Text());
    SendMessageW(hwnd, TCM_SETCURSEL, static_cast<WPARAM>(ActivePageIndex()), 0);
    Realign();
}

void TPageControl::AdjustClientRect(RECT& rect) { AdjustTabClientRect(WindowHandle(), rect); }

int TPageControl::ActivePageIndex() const noexcept { return active_ ? active_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int index)
{
    if (index >= 0 && index < PageCount())
        SetActivePage(sheets_[static_cast<size_t>(index)]);
}

void TPageControl::SetActivePage(TTabSheet* sheet)
{
    if (sheet && sheet->pageControl_ != this)
        return;
    if (!AssignChanged(active_, sheet))
        return;
    if (HWND hwnd = WindowHandle())
        SendMessageW(hwnd, TCM_SETCURSEL, static_cast<WPARAM>(ActivePageIndex()), 0);
    ShowActive();
    Change();
}

void TPageControl::Change()
{
    if (!Loading())
        OnChange(this);
}

void TPageControl::ShowActive()
{
    if (active_) {
        active_->SetVisible(true);
        active_->BringToFront();
    }
    for (TTabSheet* sheet : sheets_)
        if (sheet != active_)
            sheet->SetVisible(false);
}

void TPageControl::InsertSheet(TTabSheet* sheet)
{
    sheet->pageControl_ = this;
    sheets_.push_back(sheet);
    sheet->SetParent(this);
    if (HWND hwnd = WindowHandle()) {
        SendTabText(hwnd, TCM_INSERTITEMW, sheets_.size() - 1, sheet->Text());
        Realign();
    }
    // The first sheet becomes the active one, quietly: it is the start state.
    if (!active_) {
        active_ = sheet;
        if (HWND hwnd = WindowHandle())
            SendMessageW(hwnd, TCM_SETCURSEL, 0, 0);
    }
    ShowActive();
}

void TPageControl::RemoveSheet(TTabSheet* sheet)
{
    auto it = std::find(sheets_.begin(), sheets_.end(), sheet);
    if (it == sheets_.end())
        return;
    int index = static_cast<int>(it - sheets_.begin());
    sheets_.erase(it);
    sheet->pageControl_ = nullptr;
    if (HWND hwnd = WindowHandle())
        SendMessageW(hwnd, TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
    if (active_ == sheet) {
        active_ = sheets_.empty() ? nullptr : sheets_[static_cast<size_t>(std::min(index, PageCount() - 1))];
        if (HWND hwnd = WindowHandle())
            SendMessageW(hwnd, TCM_SETCURSEL, static_cast<WPARAM>(ActivePageIndex()), 0);
        ShowActive();
    }
    if (!HasState(rtl::csDestroying) && sheet->Parent() == this)
        sheet->SetParent(nullptr);
}

void TPageControl::SheetCaptionChanged(TTabSheet* sheet)
{
    HWND hwnd = WindowHandle();
    int index = sheet->PageIndex();
    if (!hwnd || index < 0)
        return;
    SendTabText(hwnd, TCM_SETITEMW, static_cast<std::size_t>(index), sheet->Text());
    Realign();
}

bool TPageControl::OnNotify(NMHDR* header, LRESULT& result)
{
    switch (header->code) {
    case TCN_SELCHANGING: {
        bool allow = true;
        OnChanging(this, allow);
        result = allow ? FALSE : TRUE;
        return true;
    }
    case TCN_SELCHANGE: {
        int index = static_cast<int>(SendMessageW(WindowHandle(), TCM_GETCURSEL, 0, 0));
        TTabSheet* sheet = index >= 0 && index < PageCount() ? sheets_[static_cast<size_t>(index)] : nullptr;
        if (AssignChanged(active_, sheet)) {
            ShowActive();
            Change();
        }
        result = 0;
        return true;
    }
    default:
        return false;
    }
}

// ============================================================== TTabControl

TTabControl::TTabControl(TComponent* owner) : TWinControl(owner)
{
    TabStop = true;
    SetBounds(0, 0, 289, 193);
}

void TTabControl::CreateParams(TCreateParams& params)
{
    NeedCommonControls(ICC_TAB_CLASSES);
    TWinControl::CreateParams(params);
    CreateSubClass(params, WC_TABCONTROLW);
    params.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
}

void TTabControl::CreateWindowHandle()
{
    TWinControl::CreateWindowHandle();
    for (int i = 0; i < tabs_.Count(); ++i)
        SendTabText(WindowHandle(), TCM_INSERTITEMW, static_cast<std::size_t>(i), tabs_[i]);
    SendMessageW(WindowHandle(), TCM_SETCURSEL, static_cast<WPARAM>(tabIndex_), 0);
    Realign();
}

void TTabControl::AdjustClientRect(RECT& rect) { AdjustTabClientRect(WindowHandle(), rect); }

void TTabControl::SetTabIndex(int index)
{
    if (index < -1 || index >= tabs_.Count())
        index = -1;
    if (!AssignChanged(tabIndex_, index))
        return;
    if (HWND hwnd = WindowHandle())
        SendMessageW(hwnd, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (!Loading())
        OnChange(this);
}

bool TTabControl::OnNotify(NMHDR* header, LRESULT& result)
{
    switch (header->code) {
    case TCN_SELCHANGING: {
        bool allow = true;
        OnChanging(this, allow);
        result = allow ? FALSE : TRUE;
        return true;
    }
    case TCN_SELCHANGE: {
        int index = static_cast<int>(SendMessageW(WindowHandle(), TCM_GETCURSEL, 0, 0));
        if (AssignChanged(tabIndex_, index))
            OnChange(this);
        result = 0;
        return true;
    }
    default:
        return false;
    }
}

void TTabControl::ItemInserted(int index, const std::string& text)
{
    if (HWND hwnd = WindowHandle()) {
        SendTabText(hwnd, TCM_INSERTITEMW, static_cast<std::size_t>(index), text);
        Realign();
    }
    if (tabIndex_ >= index)
        ++tabIndex_;
}

void TTabControl::ItemDeleted(int index)
{
    if (HWND hwnd = WindowHandle())
        SendMessageW(hwnd, TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
    if (tabIndex_ == index)
        tabIndex_ = -1;
    else if (tabIndex_ > index)
        --tabIndex_;
}

void TTabControl::ItemChanged(int index, const std::string& text)
{
    if (HWND hwnd = WindowHandle()) {
        SendTabText(hwnd, TCM_SETITEMW, static_cast<std::size_t>(index), text);
    }
}

void TTabControl::ItemsCleared()
{
    tabIndex_ = -1;
    if (HWND hwnd = WindowHandle())
        SendMessageW(hwnd, TCM_DELETEALLITEMS, 0, 0);
}

// ============================================================= TProgressBar

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 150, 16); }

void TProgressBar::CreateParams(TCreateParams& params)
{
    NeedCommonControls(ICC_PROGRESS_CLASS);
    TWinControl::CreateParams(params);
    CreateSubClass(params, PROGRESS_CLASSW);
    if (smooth_)
        params.Style |= PBS_SMOOTH;
}

void TProgressBar::CreateWindowHandle()
{
    TWinControl::CreateWindowHandle();
    SendMessageW(WindowHandle(), PBM_SETRANGE32, static_cast<WPARAM>(min_), static_cast<LPARAM>(max_));
    SendMessageW(WindowHandle(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

void TProgressBar::SetRange(int min, int max)
{
    if (max < min)
        max = min;
    min_ = min;
    max_ = max;
    if (HWND hwnd = WindowHandle())
        SendMessageW(hwnd, PBM_SETRANGE32, static_cast<WPARAM>(min_), static_cast<LPARAM>(max_));
    SetPosition(position_);
}

void TProgressBar::SetPosition(int value)
{
    position_ = std::clamp(value, min_, max_);
    if (HWND hwnd = WindowHandle())
        SendMessageW(hwnd, PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

void TProgressBar::SetSmooth(bool value)
{
    if (AssignChanged(smooth_, value) && HandleAllocated())
        DestroyHandle();
}

// ================================================================ TTreeNode

TTreeNode::TTreeNode(TTreeView& tree, TTreeNode* parent, std::string text)
    : tree_(tree), parent_(parent), text_(std::move(text))
{}

void TTreeNode::SetText(std::string_view text)
{
    text_ = std::string(text);
    if (HWND hwnd = tree_.WindowHandle(); hwnd && item_) {
        std::wstring wide = utf16::Widen(text_);
        TVITEMW item{};
        item.mask = TVIF_TEXT;
        item.hItem = item_;
        item.pszText = wide.data();
        SendMessageW(hwnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
}

void TTreeNode::SetChecked(bool value)
{
    if (!AssignChanged(checked_, value))
        return;
    tree_.ApplyCheck(*this);
    tree_.NodeChecked(*this);
}

int TTreeNode::Index() const noexcept
{
    const auto& siblings = parent_ ? parent_->children_ : tree_.roots_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

int TTreeNode::Level() const noexcept
{
    int level = 0;
    for (TTreeNode* p = parent_; p; p = p->parent_)
        ++level;
    return level;
}

bool TTreeNode::Expanded() const noexcept
{
    if (HWND hwnd = tree_.WindowHandle(); hwnd && item_)
        return (SendMessageW(hwnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item_), TVIS_EXPANDED) & TVIS_EXPANDED) !=
               0;
    return expanded_;
}

void TTreeNode::Expand(bool recurse)
{
    bool was = Expanded();
    expanded_ = true;
    if (HWND hwnd = tree_.WindowHandle(); hwnd && item_) {
        TNotifyGuard quiet(tree_);
        SendMessageW(hwnd, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item_));
    }
    if (!was && Expanded() && !tree_.Loading())
        tree_.OnExpanded(&tree_, this);
    if (recurse)
        for (auto& child : children_)
            child->Expand(true);
}

void TTreeNode::Collapse(bool recurse)
{
    bool was = Expanded();
    expanded_ = false;
    if (HWND hwnd = tree_.WindowHandle(); hwnd && item_) {
        TNotifyGuard quiet(tree_);
        SendMessageW(hwnd, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(item_));
    }
    if (was && !Expanded() && !tree_.Loading())
        tree_.OnCollapsed(&tree_, this);
    if (recurse)
        for (auto& child : children_)
            child->Collapse(true);
}

bool TTreeNode::Selected() const noexcept { return tree_.selected_ == this; }

bool TTreeNode::IsVisible() const noexcept
{
    for (TTreeNode* p = parent_; p; p = p->parent_)
        if (!p->Expanded())
            return false;
    return true;
}

TRect TTreeNode::DisplayRect(bool textOnly) const
{
    HWND hwnd = tree_.WindowHandle();
    if (!hwnd || !item_)
        return {};
    // TVM_GETITEMRECT takes the item in the rectangle's first bytes.
    RECT r{};
    std::memcpy(&r, &item_, sizeof item_);
    if (!SendMessageW(hwnd, TVM_GETITEMRECT, textOnly ? TRUE : FALSE, reinterpret_cast<LPARAM>(&r)))
        return {};
    return TRect::FromRECT(r);
}

void TTreeNode::Delete() { tree_.RemoveNode(*this); }

// ================================================================ TTreeView

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner)
{
    TabStop = true;
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
}

TTreeView::~TTreeView() = default;

void TTreeView::CreateParams(TCreateParams& params)
{
    NeedCommonControls(ICC_TREEVIEW_CLASSES);
    TWinControl::CreateParams(params);
    CreateSubClass(params, WC_TREEVIEWW);
    params.Style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
    if (!hideSelection_)
        params.Style |= TVS_SHOWSELALWAYS;
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TTreeView::CreateWindowHandle()
{
    TWinControl::CreateWindowHandle();
    HWND hwnd = WindowHandle();
    // The check-box style must be added after creation for the tree view to
    // build its state images.
    if (checkBoxes_)
        native::SetStyleBits(hwnd, TVS_CHECKBOXES, true);
    TNotifyGuard quiet(*this);
    for (auto& root : roots_)
        InsertItems(*root);
    if (selected_)
        SendMessageW(hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(selected_->item_));
}

void TTreeView::DestroyWnd()
{
    for (auto& root : roots_)
        ForgetItems(*root, true);
    TWinControl::DestroyWnd();
}

void TTreeView::ForgetItems(TTreeNode& node, bool keepState)
{
    if (keepState)
        node.expanded_ = node.Expanded();
    node.item_ = nullptr;
    for (auto& child : node.children_)
        ForgetItems(*child, keepState);
}

void TTreeView::InsertItem(TTreeNode& node)
{
    HWND hwnd = WindowHandle();
    if (!hwnd)
        return;
    std::wstring text = utf16::Widen(node.text_);
    TVINSERTSTRUCTW insert{};
    insert.hParent = node.parent_ ? node.parent_->item_ : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = text.data();
    insert.item.lParam = reinterpret_cast<LPARAM>(&node);
    node.item_ = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    ApplyCheck(node);
}

void TTreeView::InsertItems(TTreeNode& node)
{
    InsertItem(node);
    for (auto& child : node.children_)
        InsertItems(*child);
    if (node.expanded_ && node.item_)
        SendMessageW(WindowHandle(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(node.item_));
}

void TTreeView::ApplyCheck(TTreeNode& node)
{
    HWND hwnd = WindowHandle();
    if (!hwnd || !node.item_ || !checkBoxes_)
        return;
    TVITEMW item{};
    item.mask = TVIF_STATE;
    item.hItem = node.item_;
    item.stateMask = TVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(node.checked_ ? 2 : 1);
    SendMessageW(hwnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

TTreeNode* TTreeView::Append(TTreeNode* parent, std::string_view text)
{
    auto& list = parent ? parent->children_ : roots_;
    list.push_back(std::make_unique<TTreeNode>(*this, parent, std::string(text)));
    TTreeNode* node = list.back().get();
    InsertItem(*node);
    return node;
}

TTreeNode* TTreeView::AddChild(TTreeNode* parent, std::string_view text) { return Append(parent, text); }

TTreeNode* TTreeView::Add(TTreeNode* sibling, std::string_view text)
{
    return Append(sibling ? sibling->parent_ : nullptr, text);
}

std::vector<TTreeNode*> TTreeView::AllNodes() const
{
    std::vector<TTreeNode*> nodes;
    auto walk = [&](auto& self, const std::vector<std::unique_ptr<TTreeNode>>& list) -> void {
        for (const auto& node : list) {
            nodes.push_back(node.get());
            self(self, node->children_);
        }
    };
    walk(walk, roots_);
    return nodes;
}

void TTreeView::RemoveNode(TTreeNode& node)
{
    // The selection moves away from a deleted node without an event: the
    // program deleted it.
    for (TTreeNode* p = selected_; p; p = p->parent_)
        if (p == &node) {
            selected_ = nullptr;
            break;
        }
    if (HWND hwnd = WindowHandle(); hwnd && node.item_) {
        TNotifyGuard quiet(*this);
        SendMessageW(hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(node.item_));
    }
    auto& list = node.parent_ ? node.parent_->children_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &node; });
    if (it != list.end())
        list.erase(it);
}

void TTreeView::Clear()
{
    selected_ = nullptr;
    if (HWND hwnd = WindowHandle()) {
        TNotifyGuard quiet(*this);
        SendMessageW(hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    }
    roots_.clear();
}

void TTreeView::BeginUpdate()
{
    if (updateCount_++ == 0)
        if (HWND hwnd = WindowHandle())
            SendMessageW(hwnd, WM_SETREDRAW, FALSE, 0);
}

void TTreeView::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0)
        if (HWND hwnd = WindowHandle()) {
            SendMessageW(hwnd, WM_SETREDRAW, TRUE, 0);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
}

void TTreeView::SetSelected(TTreeNode* node)
{
    if (!AssignChanged(selected_, node))
        return;
    if (HWND hwnd = WindowHandle()) {
        TNotifyGuard quiet(*this);
        SendMessageW(hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node ? node->item_ : nullptr));
    }
    if (!Loading())
        OnChange(this, node);
}

void TTreeView::SetCheckBoxes(bool value)
{
    if (AssignChanged(checkBoxes_, value) && HandleAllocated())
        DestroyHandle();
}

void TTreeView::SetHideSelection(bool value)
{
    if (!AssignChanged(hideSelection_, value))
        return;
    if (HWND hwnd = WindowHandle()) {
        native::SetStyleBits(hwnd, TVS_SHOWSELALWAYS, !value);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

TTreeNode* TTreeView::GetNodeAt(int x, int y) const
{
    HWND hwnd = WindowHandle();
    if (!hwnd)
        return nullptr;
    TVHITTESTINFO hit{};
    hit.pt = POINT{x, y};
    SendMessageW(hwnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (!hit.hItem || !(hit.flags & TVHT_ONITEM))
        return nullptr;
    return FindNode(hit.hItem);
}

TTreeNode* TTreeView::FindNode(HTREEITEM item) const
{
    HWND hwnd = WindowHandle();
    if (!hwnd || !item)
        return nullptr;
    TVITEMW tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    if (!SendMessageW(hwnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv)))
        return nullptr;
    return reinterpret_cast<TTreeNode*>(tv.lParam);
}

void TTreeView::NodeChecked(TTreeNode& node)
{
    if (!Loading())
        OnCheckChange(this, &node);
}

void TTreeView::SyncChecks()
{
    HWND hwnd = WindowHandle();
    if (!hwnd || !checkBoxes_)
        return;
    for (TTreeNode* node : AllNodes()) {
        if (!node->item_)
            continue;
        UINT state = static_cast<UINT>(
            SendMessageW(hwnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(node->item_), TVIS_STATEIMAGEMASK));
        bool checked = (state >> 12) == 2;
        if (AssignChanged(node->checked_, checked))
            NodeChecked(*node);
    }
}

bool TTreeView::OnNotify(NMHDR* header, LRESULT& result)
{
    switch (header->code) {
    case TVN_SELCHANGEDW: {
        auto* info = reinterpret_cast<NMTREEVIEWW*>(header);
        TTreeNode* node = FindNode(info->itemNew.hItem);
        if (!NotificationsSuppressed() && AssignChanged(selected_, node))
            OnChange(this, node);
        result = 0;
        return true;
    }
    case TVN_DELETEITEMW:
        result = 0;
        return true;
    case TVN_ITEMEXPANDEDW: {
        auto* info = reinterpret_cast<NMTREEVIEWW*>(header);
        TTreeNode* node = NotificationsSuppressed() ? nullptr : FindNode(info->itemNew.hItem);
        if (node) {
            node->expanded_ = info->action == TVE_EXPAND;
            if (info->action == TVE_EXPAND)
                OnExpanded(this, node);
            else if (info->action == TVE_COLLAPSE)
                OnCollapsed(this, node);
        }
        result = 0;
        return true;
    }
    case NM_CLICK:
    case TVN_KEYDOWN:
        // The tree view toggles a check box after this notification; look
        // at the states once it has.
        if (checkBoxes_)
            PostMessageW(WindowHandle(), kSyncChecks, 0, 0);
        if (header->code == NM_CLICK)
            Click();
        result = 0;
        return true;
    default:
        return false;
    }
}

void TTreeView::WndProc(TMessage& message)
{
    if (message.Msg == kSyncChecks) {
        SyncChecks();
        message.Result = 0;
        return;
    }
    TWinControl::WndProc(message);
}

// =============================================================== TImageList

TImageList::TImageList(TComponent* owner, int width, int height) : TComponent(owner), width_(width), height_(height)
{
    list_ = ImageList_Create(width_, height_, ILC_COLOR24 | ILC_MASK, 4, 4);
}

TImageList::~TImageList()
{
    if (list_)
        ImageList_Destroy(list_);
}

int TImageList::Count() const noexcept { return list_ ? ImageList_GetImageCount(list_) : 0; }

int TImageList::AddMasked(const TBitmap& bitmap, TColor maskColor)
{
    if (!list_ || bitmap.Empty())
        return -1;
    // The list takes a copy; the bitmap must not be selected into a DC then.
    TBitmap copy;
    copy.Assign(bitmap);
    copy.SetPixelFormat(pf24bit);
    return ImageList_AddMasked(list_, copy.Handle(), ColorToRef(maskColor));
}

void TImageList::Clear()
{
    if (list_)
        ImageList_RemoveAll(list_);
}

// ================================================================ TListItem

void TListItem::SetCaption(std::string_view caption)
{
    caption_ = std::string(caption);
    Refresh();
}

void TListItem::AddSubItem(std::string_view text)
{
    subItems_.emplace_back(text);
    Refresh();
}

void TListItem::SetSubItem(int index, std::string_view text)
{
    if (index < 0)
        return;
    if (static_cast<size_t>(index) >= subItems_.size())
        subItems_.resize(static_cast<size_t>(index) + 1);
    subItems_[static_cast<size_t>(index)] = std::string(text);
    Refresh();
}

void TListItem::SetImageIndex(int index)
{
    imageIndex_ = index;
    Refresh();
}

void TListItem::SetStateIndex(int index)
{
    stateIndex_ = index;
    Refresh();
}

int TListItem::Index() const noexcept
{
    for (size_t i = 0; i < view_.items_.size(); ++i)
        if (view_.items_[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

void TListItem::Refresh() { view_.UpdateRow(*this); }

// ================================================================ TListView

TListView::TListView(TComponent* owner) : TWinControl(owner)
{
    TabStop = true;
    SetColor(clWindow);
    SetBounds(0, 0, 250, 150);
}

TListView::~TListView() = default;

void TListView::CreateParams(TCreateParams& params)
{
    NeedCommonControls(ICC_LISTVIEW_CLASSES);
    TWinControl::CreateParams(params);
    CreateSubClass(params, WC_LISTVIEWW);
    params.Style |= LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | LVS_SHAREIMAGELISTS;
    if (!columnClick_)
        params.Style |= LVS_NOSORTHEADER;
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TListView::CreateWindowHandle()
{
    TWinControl::CreateWindowHandle();
    HWND hwnd = WindowHandle();
    if (smallImages_)
        SendMessageW(hwnd, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(smallImages_->Handle()));
    if (stateImages_)
        SendMessageW(hwnd, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(stateImages_->Handle()));
    for (int i = 0; i < ColumnCount(); ++i)
        InsertColumn(i);
    for (int i = 0; i < ItemCount(); ++i)
        InsertRow(i);
}

void TListView::Notification(TComponent* component, rtl::TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != rtl::TOperation::opRemove)
        return;
    if (component == smallImages_)
        SetSmallImages(nullptr);
    if (component == stateImages_)
        SetStateImages(nullptr);
}

void TListView::InsertColumn(int index)
{
    const TListColumn& column = columns_[static_cast<size_t>(index)];
    std::wstring text = utf16::Widen(column.Caption);
    LVCOLUMNW lvc{};
    lvc.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    lvc.pszText = text.data();
    lvc.cx = column.Width;
    lvc.iSubItem = index;
    SendMessageW(WindowHandle(), LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&lvc));
}

void TListView::AddColumn(std::string_view caption, int width)
{
    columns_.push_back(TListColumn{std::string(caption), width});
    if (HandleAllocated()) {
        InsertColumn(ColumnCount() - 1);
        // Sub-items given before their column existed show now.
        for (const auto& row : items_)
            UpdateRow(*row);
    }
}

void TListView::SetColumnCaption(int index, std::string_view caption)
{
    TListColumn& column = columns_.at(static_cast<size_t>(index));
    column.Caption = std::string(caption);
    if (HandleAllocated()) {
        std::wstring text = utf16::Widen(column.Caption);
        LVCOLUMNW lvc{};
        lvc.mask = LVCF_TEXT;
        lvc.pszText = text.data();
        SendMessageW(WindowHandle(), LVM_SETCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&lvc));
    }
}

void TListView::SetColumnClick(bool value)
{
    if (!AssignChanged(columnClick_, value))
        return;
    if (HWND hwnd = WindowHandle()) {
        native::SetStyleBits(hwnd, LVS_NOSORTHEADER, !value);
        if (HWND header = reinterpret_cast<HWND>(SendMessageW(hwnd, LVM_GETHEADER, 0, 0)))
            native::SetStyleBits(header, HDS_BUTTONS, value);
    }
}

void TListView::InsertRow(int index)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(WindowHandle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    UpdateRow(*items_[static_cast<size_t>(index)]);
}

void TListView::UpdateRow(const TListItem& row)
{
    HWND hwnd = WindowHandle();
    int index = row.Index();
    if (!hwnd || index < 0)
        return;
    std::wstring caption = utf16::Widen(row.caption_);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
    item.iItem = index;
    item.pszText = caption.data();
    item.iImage = row.imageIndex_;
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(row.stateIndex_ >= 0 ? row.stateIndex_ + 1 : 0);
    SendMessageW(hwnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (size_t i = 0; i < row.subItems_.size(); ++i) {
        std::wstring text = utf16::Widen(row.subItems_[i]);
        LVITEMW sub{};
        sub.mask = LVIF_TEXT;
        sub.iItem = index;
        sub.iSubItem = static_cast<int>(i) + 1;
        sub.pszText = text.data();
        SendMessageW(hwnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&sub));
    }
}

TListItem* TListView::AddItem(std::string_view caption)
{
    items_.push_back(std::make_unique<TListItem>(*this, std::string(caption)));
    if (HandleAllocated())
        InsertRow(ItemCount() - 1);
    return items_.back().get();
}

void TListView::DeleteItem(int index)
{
    if (index < 0 || index >= ItemCount())
        return;
    if (HWND hwnd = WindowHandle())
        SendMessageW(hwnd, LVM_DELETEITEM, static_cast<WPARAM>(index), 0);
    items_.erase(items_.begin() + index);
}

void TListView::Clear()
{
    if (HWND hwnd = WindowHandle())
        SendMessageW(hwnd, LVM_DELETEALLITEMS, 0, 0);
    items_.clear();
}

void TListView::BeginUpdate()
{
    if (updateCount_++ == 0)
        if (HWND hwnd = WindowHandle())
            SendMessageW(hwnd, WM_SETREDRAW, FALSE, 0);
}

void TListView::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0)
        if (HWND hwnd = WindowHandle()) {
            SendMessageW(hwnd, WM_SETREDRAW, TRUE, 0);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
}

void TListView::SetSmallImages(TImageList* images)
{
    if (smallImages_ && smallImages_ != stateImages_)
        RemoveFreeNotification(smallImages_);
    smallImages_ = images;
    if (images)
        FreeNotification(images);
    if (HWND hwnd = WindowHandle())
        SendMessageW(hwnd, LVM_SETIMAGELIST, LVSIL_SMALL,
                     reinterpret_cast<LPARAM>(images ? images->Handle() : nullptr));
}

void TListView::SetStateImages(TImageList* images)
{
    if (stateImages_ && stateImages_ != smallImages_)
        RemoveFreeNotification(stateImages_);
    stateImages_ = images;
    if (images)
        FreeNotification(images);
    if (HWND hwnd = WindowHandle())
        SendMessageW(hwnd, LVM_SETIMAGELIST, LVSIL_STATE,
                     reinterpret_cast<LPARAM>(images ? images->Handle() : nullptr));
}

int TListView::ItemIndex() const
{
    if (HWND hwnd = WindowHandle())
        return static_cast<int>(SendMessageW(hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    return -1;
}

}  // namespace vcl
