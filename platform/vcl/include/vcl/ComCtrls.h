// The common controls.
//   TTabSheet      one page of a TPageControl; hosts the page's controls
//   TPageControl   tabs with one sheet each (ActivePage, OnChanging, OnChange)
//   TTabControl    a row of tabs without sheets (Tabs, TabIndex, OnChanging, OnChange)
//   TProgressBar   Min, Max, Position, Step
//   TTreeNode      one node of a TTreeView: text, data, check state, children
//   TTreeView      a tree of nodes, with check boxes when CheckBoxes is set
//   TImageList     small pictures of one size for list views (system image list)
//   TListItem      one row of a TListView: caption, sub-items, image, state image
//   TListView      a report view: columns and rows
//
// The layer's event rule holds here too: OnChange of a page control and the
// tree's OnChange/OnCheckChange run for user actions and for values set from
// code, the latter only when the value really changes.
#pragma once

#include <vcl/Bitmap.h>
#include <vcl/Controls.h>
#include <vcl/StdCtrls.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <commctrl.h>

namespace vcl {

class TPageControl;

// ---------------------------------------------------------------------------
class TTabSheet : public TCustomControl {
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;

    TPageControl* PageControl() const noexcept { return pageControl_; }
    // Puts the sheet into `control` as its last page (nullptr takes it out).
    void SetPageControl(TPageControl* control);
    // Position among the page control's sheets, -1 outside one.
    int PageIndex() const noexcept;

    // The caption is the tab's text.
    void SetText(std::string_view text) override;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
};

using TTabChangingEvent = rtl::Event<TObject*, bool&>;

// ---------------------------------------------------------------------------
// TPageControl: a user's click on a tab runs OnChanging (which may refuse),
// then switches and runs OnChange. Setting ActivePage (or ActivePageIndex)
// from code switches without asking and runs OnChange when the page changed.
class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;

    int PageCount() const noexcept { return static_cast<int>(sheets_.size()); }
    TTabSheet* Pages(int index) const { return sheets_.at(static_cast<size_t>(index)); }

    TTabSheet* ActivePage() const noexcept { return active_; }
    void SetActivePage(TTabSheet* sheet);
    int ActivePageIndex() const noexcept;
    void SetActivePageIndex(int index);

    TTabChangingEvent OnChanging;
    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle() override;
    bool OnNotify(NMHDR* header, LRESULT& result) override;
    void AdjustClientRect(RECT& rect) override;
    virtual void Change();

private:
    friend class TTabSheet;
    void InsertSheet(TTabSheet* sheet);
    void RemoveSheet(TTabSheet* sheet);
    void SheetCaptionChanged(TTabSheet* sheet);
    void ShowActive();

    std::vector<TTabSheet*> sheets_;
    TTabSheet* active_ = nullptr;
};

// ---------------------------------------------------------------------------
// TTabControl: a user's click on a tab runs OnChanging (which may refuse),
// then OnChange; setting TabIndex from code runs OnChange when it changed.
class TTabControl : public TWinControl, private TControlItems::Host {
public:
    explicit TTabControl(TComponent* owner);

    TControlItems& Tabs() noexcept { return tabs_; }
    // -1: no tab selected.
    int TabIndex() const noexcept { return tabIndex_; }
    void SetTabIndex(int index);

    TTabChangingEvent OnChanging;
    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle() override;
    bool OnNotify(NMHDR* header, LRESULT& result) override;
    void AdjustClientRect(RECT& rect) override;

private:
    void ItemInserted(int index, const std::string& text) override;
    void ItemDeleted(int index) override;
    void ItemsCleared() override;
    void ItemChanged(int index, const std::string& text) override;

    TControlItems tabs_{*this};
    int tabIndex_ = -1;
};

// ---------------------------------------------------------------------------
class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* owner);

    int Min() const noexcept { return min_; }
    int Max() const noexcept { return max_; }
    void SetMin(int value) { SetRange(value, max_); }
    void SetMax(int value) { SetRange(min_, value); }
    void SetRange(int min, int max);
    // Kept between Min and Max.
    int Position() const noexcept { return position_; }
    void SetPosition(int value);
    int Step = 10;
    // Advances by Step (by `delta`).
    void StepIt() { SetPosition(position_ + Step); }
    void StepBy(int delta) { SetPosition(position_ + delta); }
    bool Smooth() const noexcept { return smooth_; }
    void SetSmooth(bool value);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle() override;

private:
    int min_ = 0, max_ = 100, position_ = 0;
    bool smooth_ = false;
};

// ---------------------------------------------------------------------------
class TTreeView;

// A node. Nodes belong to their tree; a node is valid until it (or an
// ancestor) is deleted or the tree is cleared.
class TTreeNode {
public:
    TTreeNode(TTreeView& tree, TTreeNode* parent, std::string text);
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    const std::string& Text() const noexcept { return text_; }
    void SetText(std::string_view text);
    // Free for the program's use (not owned).
    void* Data = nullptr;

    // The check box (trees with CheckBoxes).
    bool Checked() const noexcept { return checked_; }
    void SetChecked(bool value);

    TTreeNode* Parent() const noexcept { return parent_; }
    int Count() const noexcept { return static_cast<int>(children_.size()); }
    TTreeNode* Item(int index) const { return children_.at(static_cast<size_t>(index)).get(); }
    // Position among its siblings.
    int Index() const noexcept;
    int Level() const noexcept;
    bool HasChildren() const noexcept { return !children_.empty(); }

    bool Expanded() const noexcept;
    void Expand(bool recurse = false);
    void Collapse(bool recurse = false);
    bool Selected() const noexcept;
    // True when all ancestors are expanded (the node is in the visible list).
    bool IsVisible() const noexcept;
    // The node's rectangle in the tree's client area (only the text with
    // `textOnly`); empty when the tree has no window or the node is hidden.
    TRect DisplayRect(bool textOnly) const;
    HTREEITEM ItemId() const noexcept { return item_; }

    // Removes the node and its children from the tree; the node is freed.
    void Delete();

private:
    friend class TTreeView;
    TTreeView& tree_;
    TTreeNode* parent_;
    std::string text_;
    bool checked_ = false;
    bool expanded_ = false;  // kept while there is no window
    HTREEITEM item_ = nullptr;
    std::vector<std::unique_ptr<TTreeNode>> children_;
};

using TTVChangedEvent = rtl::Event<TObject*, TTreeNode*>;

// TTreeView: OnChange runs when the selected node changes, OnCheckChange when
// a node's check box changes (a click or Space on it, or SetChecked).
class TTreeView : public TWinControl {
public:
    explicit TTreeView(TComponent* owner);
    ~TTreeView() override;

    // --- nodes
    // Appends a node at the top level (`parent` nullptr) or under `parent`.
    TTreeNode* AddChild(TTreeNode* parent, std::string_view text);
    // Appends a node after the last sibling of `sibling` (top level for nullptr).
    TTreeNode* Add(TTreeNode* sibling, std::string_view text);
    int TopCount() const noexcept { return static_cast<int>(roots_.size()); }
    TTreeNode* TopItem(int index) const { return roots_.at(static_cast<size_t>(index)).get(); }
    // Every node, depth first (parents before children).
    std::vector<TTreeNode*> AllNodes() const;
    void Clear();
    // Many changes without repainting in between.
    void BeginUpdate();
    void EndUpdate();

    TTreeNode* Selected() const noexcept { return selected_; }
    void SetSelected(TTreeNode* node);

    bool CheckBoxes() const noexcept { return checkBoxes_; }
    void SetCheckBoxes(bool value);

    // The node at a point of the client area, or nullptr.
    TTreeNode* GetNodeAt(int x, int y) const;

    // Keep showing the selected row when the tree loses the focus (false) or not.
    bool HideSelection() const noexcept { return hideSelection_; }
    void SetHideSelection(bool value);

    TTVChangedEvent OnChange;
    TTVChangedEvent OnCheckChange;
    // A node was expanded or collapsed (by the user or by code).
    TTVChangedEvent OnExpanded;
    TTVChangedEvent OnCollapsed;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle() override;
    void DestroyWnd() override;
    bool OnNotify(NMHDR* header, LRESULT& result) override;
    void WndProc(TMessage& message) override;

private:
    friend class TTreeNode;
    TTreeNode* Append(TTreeNode* parent, std::string_view text);
    void InsertItem(TTreeNode& node);
    void InsertItems(TTreeNode& node);
    void RemoveNode(TTreeNode& node);
    void ForgetItems(TTreeNode& node, bool keepState);
    TTreeNode* FindNode(HTREEITEM item) const;
    void ApplyCheck(TTreeNode& node);
    void SyncChecks();
    void NodeChecked(TTreeNode& node);

    std::vector<std::unique_ptr<TTreeNode>> roots_;
    TTreeNode* selected_ = nullptr;
    bool checkBoxes_ = false;
    bool hideSelection_ = true;
    int updateCount_ = 0;
};

// ---------------------------------------------------------------------------
// TImageList: pictures of Width x Height pixels. AddMasked takes a bitmap
// holding one or more pictures side by side; `maskColor` is transparent.
class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* owner, int width = 16, int height = 16);
    ~TImageList() override;

    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    int Count() const noexcept;
    // Returns the index of the first picture added, -1 on failure.
    int AddMasked(const TBitmap& bitmap, TColor maskColor);
    void Clear();
    HIMAGELIST Handle() const noexcept { return list_; }

private:
    int width_, height_;
    HIMAGELIST list_ = nullptr;
};

class TListView;

// One row. Changes show at once.
class TListItem {
public:
    TListItem(TListView& view, std::string caption) : view_(view), caption_(std::move(caption)) {}
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;

    const std::string& Caption() const noexcept { return caption_; }
    void SetCaption(std::string_view caption);
    // The texts of the columns after the first.
    const std::vector<std::string>& SubItems() const noexcept { return subItems_; }
    void AddSubItem(std::string_view text);
    void SetSubItem(int index, std::string_view text);
    int ImageIndex() const noexcept { return imageIndex_; }
    void SetImageIndex(int index);
    // Index into the state images; -1 shows none.
    int StateIndex() const noexcept { return stateIndex_; }
    void SetStateIndex(int index);
    int Index() const noexcept;
    void* Data = nullptr;

private:
    friend class TListView;
    void Refresh();

    TListView& view_;
    std::string caption_;
    std::vector<std::string> subItems_;
    int imageIndex_ = -1;
    int stateIndex_ = -1;
};

struct TListColumn {
    std::string Caption;
    int Width = 50;
};

// TListView: the report view (a header with columns, one row per item).
// Rows cannot be edited by the user.
class TListView : public TWinControl {
public:
    explicit TListView(TComponent* owner);
    ~TListView() override;

    // --- columns (set before or after the window exists)
    void AddColumn(std::string_view caption, int width);
    int ColumnCount() const noexcept { return static_cast<int>(columns_.size()); }
    const TListColumn& Column(int index) const { return columns_.at(static_cast<size_t>(index)); }
    // Changes the header text of column `index`.
    void SetColumnCaption(int index, std::string_view caption);
    // Whether the column headers act as buttons (false: plain captions).
    bool ColumnClick() const noexcept { return columnClick_; }
    void SetColumnClick(bool value);

    // --- rows
    TListItem* AddItem(std::string_view caption);
    int ItemCount() const noexcept { return static_cast<int>(items_.size()); }
    TListItem* Item(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    void DeleteItem(int index);
    void Clear();
    void BeginUpdate();
    void EndUpdate();

    // --- pictures (not owned)
    void SetSmallImages(TImageList* images);
    void SetStateImages(TImageList* images);

    // -1: none.
    int ItemIndex() const;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle() override;
    void Notification(TComponent* component, rtl::TOperation operation) override;

private:
    friend class TListItem;
    void InsertColumn(int index);
    void InsertRow(int index);
    void UpdateRow(const TListItem& item);

    std::vector<TListColumn> columns_;
    std::vector<std::unique_ptr<TListItem>> items_;
    TImageList* smallImages_ = nullptr;
    TImageList* stateImages_ = nullptr;
    int updateCount_ = 0;
    bool columnClick_ = true;
};

}  // namespace vcl
