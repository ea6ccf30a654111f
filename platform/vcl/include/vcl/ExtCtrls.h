// More controls: panels, bevels, shapes, images, notebooks and radio groups.
//   TPanel        a container with bevels, border and an optional caption
//   TBevel        a windowless sunken or raised box or line
//   TShape        a windowless filled shape (Brush, Pen)
//   TImage        a windowless picture: at its size, centred or stretched
//   TNotebook     stacked pages of which one shows (PageIndex)
//   TRadioGroup   a group box with one radio button per item (ItemIndex)
#pragma once

#include <vcl/Controls.h>
#include <vcl/Forms.h>
#include <vcl/Graphics.h>
#include <vcl/Picture.h>
#include <vcl/StdCtrls.h>

#include <memory>
#include <string>
#include <vector>

namespace vcl {

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// ---------------------------------------------------------------------------
// TPanel: BevelOuter (raised by default), BevelInner, BevelWidth and
// BorderWidth frame the inside, where aligned children go. The caption is
// centred; an empty caption shows nothing.
class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* owner);

    TBevelCut BevelOuter() const noexcept { return bevelOuter_; }
    void SetBevelOuter(TBevelCut value);
    TBevelCut BevelInner() const noexcept { return bevelInner_; }
    void SetBevelInner(TBevelCut value);
    int BevelWidth() const noexcept { return bevelWidth_; }
    void SetBevelWidth(int value);
    int BorderWidth() const noexcept { return borderWidth_; }
    void SetBorderWidth(int value);
    // bsSingle draws a one-pixel black line around everything; bsNone does not.
    TFormBorderStyle BorderStyle() const noexcept { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle value);
    TAlignment Alignment() const noexcept { return alignment_; }
    void SetAlignment(TAlignment value);

    void SetText(std::string_view text) override;

protected:
    void Paint(TCanvas& canvas) override;
    void AdjustClientRect(RECT& rect) override;

private:
    void FrameChanged();
    int FrameSize() const noexcept;

    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TFormBorderStyle borderStyle_ = bsNone;
    TAlignment alignment_ = taCenter;
};

// ---------------------------------------------------------------------------
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* owner);

    TBevelShape Shape() const noexcept { return shape_; }
    void SetShape(TBevelShape value);
    TBevelStyle Style() const noexcept { return style_; }
    void SetStyle(TBevelStyle value);

protected:
    void Paint(TCanvas& canvas) override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

// ---------------------------------------------------------------------------
enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// TShape: filled with Brush and outlined with Pen; changing either repaints.
class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* owner);

    TShapeType Shape() const noexcept { return shape_; }
    void SetShape(TShapeType value);
    TBrush& Brush() noexcept { return brush_; }
    TPen& Pen() noexcept { return pen_; }

protected:
    void Paint(TCanvas& canvas) override;

private:
    TShapeType shape_ = stRectangle;
    TBrush brush_;
    TPen pen_;
};

// ---------------------------------------------------------------------------
// TImage: shows Picture at its own size in the top-left corner, or centred
// (Center), or filling the control (Stretch), optionally keeping its aspect
// (Proportional: scaled down to fit, never up). Changing the picture repaints.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);

    TPicture& Picture() noexcept { return picture_; }
    bool Center() const noexcept { return center_; }
    void SetCenter(bool value);
    bool Stretch() const noexcept { return stretch_; }
    void SetStretch(bool value);
    bool Proportional() const noexcept { return proportional_; }
    void SetProportional(bool value);

    // Where the picture lands inside the control (empty without a picture).
    TRect DestRect() const;

protected:
    void Paint(TCanvas& canvas) override;

private:
    TPicture picture_;
    bool center_ = false;
    bool stretch_ = false;
    bool proportional_ = false;
};

// ---------------------------------------------------------------------------
// One page of a TNotebook; controls placed on it show with the page.
class TPage : public TCustomControl {
public:
    explicit TPage(TComponent* owner);
};

// TNotebook: a stack of pages filling the control, of which the page at
// PageIndex is visible. OnPageChanged follows every change of the page.
class TNotebook : public TCustomControl {
public:
    explicit TNotebook(TComponent* owner);
    ~TNotebook() override;

    // Adds a page named `caption` and returns it (owned by the notebook's owner).
    TPage* AddPage(std::string_view caption);
    int PageCount() const noexcept { return static_cast<int>(pages_.size()); }
    TPage* Pages(int index) const { return pages_.at(static_cast<size_t>(index)); }
    // The captions of the pages, in order.
    std::vector<std::string> PageNames() const;

    int PageIndex() const noexcept { return pageIndex_; }
    void SetPageIndex(int index);
    // The caption of the active page; setting a name that no page has does nothing.
    std::string ActivePage() const;
    void SetActivePage(std::string_view caption);

    TNotifyEvent OnPageChanged;

protected:
    void Notification(TComponent* component, rtl::TOperation operation) override;

private:
    void ShowActive();

    std::vector<TPage*> pages_;
    int pageIndex_ = -1;
};

// ---------------------------------------------------------------------------
// TRadioGroup: a group box with one radio button per item, in Columns.
// OnClick runs when ItemIndex changes (a click on another button, or code).
class TRadioGroup : public TGroupBox, private TControlItems::Host {
public:
    explicit TRadioGroup(TComponent* owner);
    ~TRadioGroup() override;

    TControlItems& Items() noexcept { return items_; }
    int ItemIndex() const noexcept { return itemIndex_; }
    void SetItemIndex(int index);
    int Columns() const noexcept { return columns_; }
    void SetColumns(int value);
    // The button that shows item `index` (for tests and keyboard focus).
    TRadioButton* Button(int index) const { return buttons_.at(static_cast<size_t>(index)); }

    void SetBounds(int left, int top, int width, int height) override;

protected:
    void Notification(TComponent* component, rtl::TOperation operation) override;

private:
    void ItemInserted(int index, const std::string& text) override;
    void ItemDeleted(int index) override;
    void ItemsCleared() override;
    void ItemChanged(int index, const std::string& text) override;
    void Rebuild();
    void ArrangeButtons();
    void ButtonClicked(TRadioButton* button);

    TControlItems items_{*this};
    std::vector<TRadioButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool updating_ = false;
};

}  // namespace vcl
