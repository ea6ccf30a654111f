// Buttons with pictures, and hints.
//   TBitBtn        a push button with a glyph beside its caption; Kind presets
//                  caption, ModalResult, Default and Cancel
//   TSpeedButton   a windowless tool button (Flat, Down, GroupIndex) with a
//                  glyph; its hint shows once the mouse has been over it
//
// Glyphs: a bitmap holding NumGlyphs pictures side by side (up, disabled,
// pressed, down); the colour of its bottom-left pixel is transparent.
#pragma once

#include <vcl/Bitmap.h>
#include <vcl/Controls.h>
#include <vcl/Hints.h>

#include <string>

namespace vcl {

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

// The glyph and caption layout shared by both buttons.
class TButtonGlyph {
public:
    TBitmap& Glyph() noexcept { return glyph_; }
    const TBitmap& Glyph() const noexcept { return glyph_; }
    int NumGlyphs = 1;
    TButtonLayout Layout = blGlyphLeft;
    // Distance of the glyph from the edge it sits at; -1 centres glyph and text.
    int Margin = -1;
    int Spacing = 4;

    // Draws glyph `state` (0 up, 1 disabled, 2 pressed, 3 down; a missing
    // picture falls back to the first) and the caption into `r`. `font` is
    // selected by the caller; the text colour is set here.
    void Draw(HDC dc, RECT r, std::string_view caption, int state, bool enabled, bool showAccel) const;

private:
    TBitmap glyph_;
};

// ---------------------------------------------------------------------------
class TBitBtn : public TCustomButton, public TButtonGlyph {
public:
    explicit TBitBtn(TComponent* owner);

    TBitBtnKind Kind() const noexcept { return kind_; }
    // Sets ModalResult, Default/Cancel and, when the caption is empty, the
    // kind's caption. bkClose closes the form when clicked.
    void SetKind(TBitBtnKind kind);
    // Repaints after the glyph or layout changed.
    void GlyphChanged() { Invalidate(); }

    void Click() override;

protected:
    void CreateParams(TCreateParams& params) override;
    bool OnDrawItem(DRAWITEMSTRUCT* item) override;
    void WndProc(TMessage& message) override;

private:
    TBitBtnKind kind_ = bkCustom;
};

// ---------------------------------------------------------------------------
// TSpeedButton: clicked with the mouse (OnClick, OnDblClick). With a
// GroupIndex it stays down when clicked and the other buttons of the group
// beside it come up (AllowAllUp lets a second click raise it again).
class TSpeedButton : public TGraphicControl, public TButtonGlyph {
public:
    explicit TSpeedButton(TComponent* owner);

    bool Flat() const noexcept { return flat_; }
    void SetFlat(bool value);
    bool Down() const noexcept { return down_; }
    void SetDown(bool value);
    int GroupIndex = 0;
    bool AllowAllUp = false;
    void GlyphChanged() { Invalidate(); }

    void Click() override;

protected:
    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;

private:
    bool flat_ = false;
    bool down_ = false;
    bool pressed_ = false;
};

}  // namespace vcl
