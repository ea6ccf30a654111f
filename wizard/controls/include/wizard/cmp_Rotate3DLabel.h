// The rotated 3D label: a caption at any angle, raised, recessed or shadowed.
//   TLabelStyle       angle, effect, shade colours and shadow offsets
//   TRotate3DLabel    the label; draws with a TrueType face turned by Angle
//   MainRotateLabel   the label whose Tag is -1, or nullptr
// The layout (origin, backing, passes) is wizard/RotatedTextLayout.h.
#pragma once

#include <wizard/RotatedTextLayout.h>

#include <vcl/StdCtrls.h>

#include <rtl/Event.h>
#include <rtl/Object.h>

#include <cstdint>
#include <memory>

namespace wizard {

// Each setter stores its value and, where said, calls Changed (OnChange).
class TLabelStyle : public rtl::TObject {
public:
    TLabelStyle() = default;

    // Degrees, counter-clockwise. A value below 0 or of 360 and more is
    // stored as 0. Changed when different.
    int Angle() const noexcept { return angle_; }
    void SetAngle(int value);
    // Changed when different.
    T3DEffectShort AStyle3D() const noexcept { return style3D_; }
    void SetAStyle3D(T3DEffectShort value);
    // The shadow colour. Changed when different.
    vcl::TColor AShadeRightBottom() const noexcept { return shadeRightBottom_; }
    void SetAShadeRightBottom(vcl::TColor value);
    // The highlight colour; ignored while AShadeLTSet holds it at white.
    vcl::TColor AShadeLeftTop() const noexcept { return shadeLeftTop_; }
    void SetAShadeLeftTop(vcl::TColor value);
    // True fixes the highlight at white and keeps the colour it had; False
    // brings that colour back.
    bool AShadeLTSet() const noexcept { return shadeLTSet_; }
    void SetAShadeLTSet(bool value);
    // The shadowed effect's offsets: stored when different, Changed only
    // while the effect is A3dShadowed.
    int AHShadeOffSet() const noexcept { return hShadeOffset_; }
    void SetAHShadeOffSet(int value);
    int AVShadeOffSet() const noexcept { return vShadeOffset_; }
    void SetAVShadeOffSet(int value);

    // Copies the seven values as stored (no setter rules; the kept highlight
    // colour stays), then Changed.
    void Assign(const TLabelStyle& source);

    // The owning label's repaint.
    rtl::TNotifyEvent OnChange;
    void Changed() { OnChange(this); }

private:
    int angle_ = 0;
    T3DEffectShort style3D_ = A3dRaised;
    vcl::TColor shadeRightBottom_ = vcl::clGray;
    vcl::TColor shadeLeftTop_ = vcl::clWhite;
    bool shadeLTSet_ = false;
    int hShadeOffset_ = 5;
    int vShadeOffset_ = -5;
    vcl::TColor savedLeftTopColor_ = vcl::clWhite;
};

// A label that draws its caption turned by LabelStyle().Angle() about its
// centre (centred alignment) with the style's effect. Transparent by default
// (MyTransparent): the parent shows around the text. An opaque label draws
// flat text on a backing of its Color, turned with the text, and its style's
// effect becomes A3dNormal at the first paint. The font starts as "Arial"
// bold; rotation needs a TrueType face.
class TRotate3DLabel : public vcl::TLabel {
public:
    explicit TRotate3DLabel(rtl::TComponent* owner);
    ~TRotate3DLabel() override;

    TLabelStyle& LabelStyle() noexcept { return *style_; }
    const TLabelStyle& LabelStyle() const noexcept { return *style_; }
    // Copies `style` into the label's own style and repaints.
    void SetLabelStyle(const TLabelStyle& style);

    bool MyTransparent() const noexcept { return myTransparent_; }
    // False keeps the current Color as the label's own (no longer the
    // parent's); either way the label repaints when the value changes.
    void SetMyTransparent(bool value);

    // Copies Caption, LabelStyle, Font, Align, bounds and MyTransparent.
    void Assign(const TRotate3DLabel& source);

    // Tag -1 makes this the main label (the previous main one gets Tag 0
    // first); another value on the main one leaves none. The rule holds for
    // calls through TRotate3DLabel; TComponent::SetTag stores the value only.
    void SetTag(std::intptr_t value);

    // The style changed: repaint.
    void StyleChanged() { Invalidate(); }

    // What the last paint drew (origin, passes, backing), for those who
    // place things around the text.
    const TRotatedTextLayout& LastLayout() const noexcept { return lastLayout_; }

protected:
    void Paint(vcl::TCanvas& canvas) override;

private:
    std::unique_ptr<TLabelStyle> style_;
    bool myTransparent_ = true;
    TRotatedTextLayout lastLayout_;
};

// The label whose Tag is -1, or nullptr when there is none.
TRotate3DLabel* MainRotateLabel() noexcept;

}  // namespace wizard
