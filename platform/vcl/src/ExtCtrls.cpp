/*
 * Implements panel, bevel, shape, image, notebook and radio group controls. Setters go through
 * AssignChanged, so a repaint or realignment happens only when a value actually changes. Painting
 * draws straight onto the canvas or its GDI handle, insetting a rectangle one frame layer at a
 * time. TNotebook and TRadioGroup create child controls owned by their own owner, or by themselves
 * when they have none, and keep raw pointers in vectors. Removal notices, subscribed to through
 * FreeNotification, drop those pointers when a child is deleted elsewhere; the destructors delete
 * whatever children remain, through DeleteAll.
 */
#include "vcl/ExtCtrls.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vcl {

namespace {

// Deletes the controls a list holds. The list is emptied first, so the
// removal notice each deletion sends finds nothing left to take out.
template <typename T>
void DeleteAll(std::vector<T*>& controls)
{
    // After the move the source vector is valid but unspecified, so clear() is what makes sure it
    // is empty.
    std::vector<T*> doomed = std::move(controls);
    controls.clear();
    for (T* control : doomed)
        delete control;
}

// Draws a 3D frame of `width` pixels inside `r` and shrinks `r` by it.
void Frame3D(HDC dc, RECT& r, COLORREF topLeft, COLORREF bottomRight, int width)
{
    // Each pass draws one ring, left and top in the first colour and right and bottom in the
    // second, then moves in by a pixel. With width 2 on {0,0,10,10}, the rings sit at the edge and
    // at {1,1,9,9}, and r ends as {2,2,8,8}.
    for (int i = 0; i < width; ++i) {
        HPEN light = CreatePen(PS_SOLID, 1, topLeft);
        HPEN dark = CreatePen(PS_SOLID, 1, bottomRight);
        HGDIOBJ old = SelectObject(dc, light);
        MoveToEx(dc, r.left, r.bottom - 1, nullptr);
        LineTo(dc, r.left, r.top);
        LineTo(dc, r.right - 1, r.top);
        SelectObject(dc, dark);
        LineTo(dc, r.right - 1, r.bottom - 1);
        // LineTo leaves out its end point, so ending at left - 1 makes the bottom edge reach the
        // left column.
        LineTo(dc, r.left - 1, r.bottom - 1);
        SelectObject(dc, old);
        DeleteObject(light);
        DeleteObject(dark);
        InflateRect(&r, -1, -1);
    }
}

// bvSpace reserves its width without drawing anything; bvNone leaves r as it is.
void Bevel(HDC dc, RECT& r, TBevelCut cut, int width)
{
    COLORREF highlight = ColorToRef(clBtnHighlight);
    COLORREF shadow = ColorToRef(clBtnShadow);
    switch (cut) {
    case bvRaised:
        Frame3D(dc, r, highlight, shadow, width);
        break;
    case bvLowered:
        Frame3D(dc, r, shadow, highlight, width);
        break;
    case bvSpace:
        InflateRect(&r, -width, -width);
        break;
    case bvNone:
        break;
    }
}

}  // namespace

// =================================================================== TPanel

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 185, 41); }

void TPanel::FrameChanged()
{
    // The frame size changes the client rectangle, so aligned children must be placed again before
    // repainting.
    Realign();
    Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut value)
{
    if (AssignChanged(bevelOuter_, value))
        FrameChanged();
}
void TPanel::SetBevelInner(TBevelCut value)
{
    if (AssignChanged(bevelInner_, value))
        FrameChanged();
}
void TPanel::SetBevelWidth(int value)
{
    // The bevel width is kept at 1 or more and the border width at 0 or more, so the frame never
    // gets a negative inset.
    if (AssignChanged(bevelWidth_, std::max(1, value)))
        FrameChanged();
}
void TPanel::SetBorderWidth(int value)
{
    if (AssignChanged(borderWidth_, std::max(0, value)))
        FrameChanged();
}
void TPanel::SetBorderStyle(TFormBorderStyle value)
{
    if (AssignChanged(borderStyle_, value))
        FrameChanged();
}
void TPanel::SetAlignment(TAlignment value)
{
    if (AssignChanged(alignment_, value))
        Invalidate();
}

void TPanel::SetText(std::string_view text)
{
    TCustomControl::SetText(text);
    Invalidate();
}

int TPanel::FrameSize() const noexcept
{
    // These are the same layers that Paint insets. For example, bsSingle with border 2 and both
    // bevels of width 1 gives 1 + 2 + 1 + 1 = 5.
    int size = borderWidth_ + (borderStyle_ == bsSingle ? 1 : 0);
    if (bevelOuter_ != bvNone)
        size += bevelWidth_;
    if (bevelInner_ != bvNone)
        size += bevelWidth_;
    return size;
}

void TPanel::AdjustClientRect(RECT& rect)
{
    int inset = FrameSize();
    // Aligned children therefore sit inside the whole frame.
    InflateRect(&rect, -inset, -inset);
}

void TPanel::Paint(TCanvas& canvas)
{
    HDC dc = canvas.Handle();
    RECT r{0, 0, Width(), Height()};
    // The order is a one-pixel black line, the outer bevel, the border gap and then the inner
    // bevel; the caption goes in whatever space is left.
    if (borderStyle_ == bsSingle) {
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&r, -1, -1);
    }
    Bevel(dc, r, bevelOuter_, bevelWidth_);
    InflateRect(&r, -borderWidth_, -borderWidth_);
    Bevel(dc, r, bevelInner_, bevelWidth_);
    std::string caption = Text();
    if (caption.empty())
        return;
    // A clear brush leaves the panel's background showing behind the text.
    canvas.Brush().SetStyle(bsClear);
    if (!Enabled())
        canvas.Font().SetColor(clGrayText);
    TRect textRect = TRect::FromRECT(r);
    // The text is on a single line and centred vertically; the alignment picks only the horizontal
    // placement.
    UINT flags = DT_SINGLELINE | DT_VCENTER |
                 (alignment_ == taCenter         ? DT_CENTER
                  : alignment_ == taRightJustify ? DT_RIGHT
                                                 : DT_LEFT);
    canvas.DrawText(textRect, caption, flags);
}

// =================================================================== TBevel

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 50, 50); }

void TBevel::SetShape(TBevelShape value)
{
    if (AssignChanged(shape_, value))
        Invalidate();
}
void TBevel::SetStyle(TBevelStyle value)
{
    if (AssignChanged(style_, value))
        Invalidate();
}

void TBevel::Paint(TCanvas& canvas)
{
    // bsLowered swaps the colours, so the shadow is on the top and left edges.
    TColor first = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor second = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    int w = Width(), h = Height();
    auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
        canvas.Pen().SetColor(color);
        canvas.Pen().SetWidth(1);
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    };
    switch (shape_) {
    case bsBox:
        line(first, 0, h - 1, 0, 0);
        line(first, 0, 0, w - 1, 0);
        line(second, w - 1, 0, w - 1, h - 1);
        // It ends at -1 because LineTo leaves out the end point, so the bottom line reaches column
        // 0.
        line(second, w - 1, h - 1, -1, h - 1);
        break;
    case bsFrame:
        // An etched frame: two boxes offset by one pixel.
        canvas.Brush().SetStyle(bsClear);
        canvas.Pen().SetColor(first);
        // A clear brush keeps the second rectangle from covering the first. Rectangle stops short
        // of its right and bottom edges, so the two outlines land one pixel apart.
        canvas.Rectangle(0, 0, w - 1, h - 1);
        canvas.Pen().SetColor(second);
        canvas.Rectangle(1, 1, w, h);
        break;
    case bsTopLine:
        // Each line shape draws two one-pixel lines next to each other, first colour then second,
        // along the named edge.
        line(first, 0, 0, w, 0);
        line(second, 0, 1, w, 1);
        break;
    case bsBottomLine:
        line(first, 0, h - 2, w, h - 2);
        line(second, 0, h - 1, w, h - 1);
        break;
    case bsLeftLine:
        line(first, 0, 0, 0, h);
        line(second, 1, 0, 1, h);
        break;
    case bsRightLine:
        line(first, w - 2, 0, w - 2, h);
        line(second, w - 1, 0, w - 1, h);
        break;
    case bsSpacer:
        break;
    }
}

// =================================================================== TShape

TShape::TShape(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 65, 65);
    // Editing the shape's pen or brush repaints it.
    brush_.OnChange = [this](rtl::TObject*) { Invalidate(); };
    pen_.OnChange = [this](rtl::TObject*) { Invalidate(); };
}

void TShape::SetShape(TShapeType value)
{
    if (AssignChanged(shape_, value))
        Invalidate();
}

void TShape::Paint(TCanvas& canvas)
{
    canvas.Pen().Assign(pen_);
    canvas.Brush().Assign(brush_);
    int penWidth = pen_.Width();
    // Half the pen width is inset so a thick outline stays inside the control. With pen width 3 on
    // 65x65, x = y = 1 and w = h = 63.
    int x = penWidth / 2, y = penWidth / 2;
    int w = Width() - penWidth + 1, h = Height() - penWidth + 1;
    // A zero pen width would otherwise make w one larger than the control; after this it equals
    // the extent a width-1 pen gets.
    if (penWidth == 0) {
        --w;
        --h;
    }
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        // Square types use the shorter side, centred. For example, w = 100 and h = 60 give side 60
        // and x moved right by 20.
        int side = std::min(w, h);
        x += (w - side) / 2;
        y += (h - side) / 2;
        w = h = side;
    }
    switch (shape_) {
    case stRectangle:
    case stSquare:
        canvas.Rectangle(x, y, x + w, y + h);
        break;
    case stRoundRect:
    case stRoundSquare: {
        // The corner ellipse is a quarter of the shorter side.
        int corner = std::min(w, h) / 4;
        canvas.RoundRect(x, y, x + w, y + h, corner, corner);
        break;
    }
    case stEllipse:
    case stCircle:
        canvas.Ellipse(x, y, x + w, y + h);
        break;
    }
}

// =================================================================== TImage

TImage::TImage(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 105, 105);
    // Loading or changing the picture repaints the image.
    picture_.OnChange = [this](rtl::TObject*) { Invalidate(); };
}

void TImage::SetCenter(bool value)
{
    if (AssignChanged(center_, value))
        Invalidate();
}
void TImage::SetStretch(bool value)
{
    if (AssignChanged(stretch_, value))
        Invalidate();
}
void TImage::SetProportional(bool value)
{
    if (AssignChanged(proportional_, value))
        Invalidate();
}

TRect TImage::DestRect() const
{
    int pw = picture_.Width(), ph = picture_.Height();
    // An empty rectangle means nothing is drawn.
    if (picture_.Empty() || pw <= 0 || ph <= 0)
        return {};
    int w = pw, h = ph;
    if (stretch_) {
        w = Width();
        h = Height();
    }
    // This scales only a picture larger than the control, and it overrides Stretch in that case.
    // Comparing the cross products picks the side that limits the fit. For example, a 100x50
    // control with a 200x200 picture gives 20000 > 10000, so h = 50 and w = 200 * 50 / 200 = 50.
    if (proportional_ && (pw > Width() || ph > Height())) {
        // Scaled down to fit, the aspect kept.
        if (static_cast<long long>(Width()) * ph <= static_cast<long long>(Height()) * pw) {
            w = Width();
            h = static_cast<int>(static_cast<long long>(ph) * Width() / pw);
        } else {
            h = Height();
            w = static_cast<int>(static_cast<long long>(pw) * Height() / ph);
        }
    }
    int x = 0, y = 0;
    if (center_) {
        // The offsets become negative when the picture is larger than the control, which centres
        // it and crops both sides.
        x = (Width() - w) / 2;
        y = (Height() - h) / 2;
    }
    return Bounds(x, y, w, h);
}

void TImage::Paint(TCanvas& canvas)
{
    if (picture_.Empty())
        return;
    canvas.StretchDraw(DestRect(), *picture_.Graphic());
}

// ==================================================================== TPage

TPage::TPage(TComponent* owner) : TCustomControl(owner)
{
    // The page fills the notebook's client area and takes its colour.
    SetParentColor(true);
    SetAlign(alClient);
}

// ================================================================ TNotebook

TNotebook::TNotebook(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 150, 150); }

TNotebook::~TNotebook()
{
    // Pages still alive (the notebook goes first) go with it.
    DeleteAll(pages_);
}

void TNotebook::Notification(TComponent* component, rtl::TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation != rtl::TOperation::opRemove)
        return;
    // A removal of an unrelated component is ignored.
    auto it = std::find(pages_.begin(), pages_.end(), component);
    if (it == pages_.end())
        return;
    int index = static_cast<int>(it - pages_.begin());
    pages_.erase(it);
    // pageIndex_ keeps pointing at the same page. With active page 2, removing page 1 makes it 1.
    // Removing the active page leaves -1; no page is then shown and OnPageChanged does not fire.
    if (pageIndex_ == index)
        pageIndex_ = -1;
    else if (pageIndex_ > index)
        --pageIndex_;
}

TPage* TNotebook::AddPage(std::string_view caption)
{
    // Pages belong to the notebook's owner, like the controls placed on
    // them, so they are built and loaded with the form.
    auto* page = new TPage(Owner() ? Owner() : this);
    page->SetText(caption);
    page->SetVisible(false);
    page->SetParent(this);
    if (page->Owner() != this)
        FreeNotification(page);
    pages_.push_back(page);
    if (pageIndex_ < 0)
        SetPageIndex(0);
    return page;
}

std::vector<std::string> TNotebook::PageNames() const
{
    std::vector<std::string> names;
    for (TPage* page : pages_)
        names.push_back(page->Text());
    return names;
}

void TNotebook::SetPageIndex(int index)
{
    // An out-of-range index is ignored. The event fires only on a real change, and not while
    // loading.
    if (index < 0 || index >= PageCount())
        return;
    if (!AssignChanged(pageIndex_, index))
        return;
    ShowActive();
    if (!Loading())
        OnPageChanged(this);
}

std::string TNotebook::ActivePage() const
{
    // Empty when no page is active.
    return pageIndex_ >= 0 ? pages_[static_cast<size_t>(pageIndex_)]->Text() : std::string();
}

void TNotebook::SetActivePage(std::string_view caption)
{
    // The first page whose caption matches wins; when none matches, the active page stays as it
    // is.
    for (int i = 0; i < PageCount(); ++i)
        if (pages_[static_cast<size_t>(i)]->Text() == caption) {
            SetPageIndex(i);
            return;
        }
}

void TNotebook::ShowActive()
{
    // Show the new page before hiding the old one, so nothing flickers through.
    if (pageIndex_ >= 0)
        pages_[static_cast<size_t>(pageIndex_)]->SetVisible(true);
    // Every other page is hidden, so exactly one page is visible whenever pageIndex_ is 0 or more.
    for (int i = 0; i < PageCount(); ++i)
        if (i != pageIndex_)
            pages_[static_cast<size_t>(i)]->SetVisible(false);
}

// ============================================================== TRadioGroup

TRadioGroup::TRadioGroup(TComponent* owner) : TGroupBox(owner) {}

TRadioGroup::~TRadioGroup() { DeleteAll(buttons_); }

void TRadioGroup::Notification(TComponent* component, rtl::TOperation operation)
{
    TGroupBox::Notification(component, operation);
    if (operation == rtl::TOperation::opRemove)
        std::erase(buttons_, component);
}

void TRadioGroup::SetItemIndex(int index)
{
    // Any out-of-range value becomes -1, meaning no button is checked.
    if (index < -1 || index >= items_.Count())
        index = -1;
    if (!AssignChanged(itemIndex_, index))
        return;
    // updating_ makes ButtonClicked ignore the OnClick events that SetChecked causes here.
    updating_ = true;
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->SetChecked(static_cast<int>(i) == index);
    updating_ = false;
    // Click fires only on a real change, and not while loading.
    if (!Loading())
        Click();
}

void TRadioGroup::SetColumns(int value)
{
    // The column count is held between 1 and 16; each change lays the buttons out again.
    if (AssignChanged(columns_, std::clamp(value, 1, 16)))
        ArrangeButtons();
}

void TRadioGroup::SetBounds(int left, int top, int width, int height)
{
    TGroupBox::SetBounds(left, top, width, height);
    // The buttons are laid out again after every resize.
    ArrangeButtons();
}

// Any insertion, deletion or clear rebuilds all the buttons; a text change touches only one.
void TRadioGroup::ItemInserted(int, const std::string&) { Rebuild(); }
void TRadioGroup::ItemDeleted(int) { Rebuild(); }
void TRadioGroup::ItemsCleared() { Rebuild(); }
void TRadioGroup::ItemChanged(int index, const std::string& text)
{
    // at() throws if no button exists for the index.
    buttons_.at(static_cast<size_t>(index))->SetText(text);
}

void TRadioGroup::Rebuild()
{
    // The old buttons go first. An item index past the new count falls back to -1.
    DeleteAll(buttons_);
    if (itemIndex_ >= items_.Count())
        itemIndex_ = -1;
    for (int i = 0; i < items_.Count(); ++i) {
        auto* button = new TRadioButton(Owner() ? Owner() : this);
        button->SetText(items_[i]);
        button->SetParent(this);
        if (button->Owner() != this)
            FreeNotification(button);
        // Setting the checked state under updating_ keeps it from raising Click.
        updating_ = true;
        button->SetChecked(i == itemIndex_);
        updating_ = false;
        // The lambda captures the button pointer, so the handler knows which button fired.
        button->OnClick = [this, button](rtl::TObject*) { ButtonClicked(button); };
        buttons_.push_back(button);
    }
    ArrangeButtons();
}

void TRadioGroup::ArrangeButtons()
{
    if (buttons_.empty())
        return;
    // The layout fills columns first. For example, 5 buttons in 2 columns give 3 rows: buttons 0-2
    // in the first column and 3-4 in the second.
    int rows = (static_cast<int>(buttons_.size()) + columns_ - 1) / columns_;
    int fontHeight = EffectiveFont().Height();
    // Room is left at the top for the caption. The font height may be negative, so its magnitude
    // is used.
    int top = (fontHeight < 0 ? -fontHeight : fontHeight) + 4;
    int usable = std::max(0, Height() - top - 4);
    int rowHeight = rows > 0 ? usable / rows : 0;
    int colWidth = std::max(0, (Width() - 10) / columns_);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        int col = static_cast<int>(i) / rows;
        int row = static_cast<int>(i) % rows;
        // A button is at most 17 pixels high, centred in its row, and at least 1 pixel high even
        // when rows are squeezed.
        int buttonHeight = std::min(rowHeight, 17);
        buttons_[i]->SetBounds(8 + col * colWidth, top + row * rowHeight + (rowHeight - buttonHeight) / 2, colWidth - 2,
                               std::max(buttonHeight, 1));
    }
}

void TRadioGroup::ButtonClicked(TRadioButton* button)
{
    if (updating_)
        return;
    auto it = std::find(buttons_.begin(), buttons_.end(), button);
    // Only a checked button selects; clicks made during updating_ have already been ignored.
    if (it != buttons_.end() && button->Checked())
        SetItemIndex(static_cast<int>(it - buttons_.begin()));
}

}  // namespace vcl
