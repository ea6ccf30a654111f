/*
 * A transparent label that draws its caption turned by an angle, with an optional 3D effect.
 * TLabelStyle holds the angle, effect, shade colours and offsets, and calls Changed when a setting
 * that affects drawing changes; the label hooks that through OnChange. Paint feeds the style, the
 * caption's extent and the label's size to LayoutRotatedText, then draws the backing and passes it
 * returns. The label whose Tag is -1 is reachable through MainRotateLabel.
 */
#include <wizard/cmp_Rotate3DLabel.h>

#include <vcl/GdiHandles.h>

namespace wizard {

// ------------------------------------------------------------- TLabelStyle

void TLabelStyle::SetAngle(int value)
{
    // Angles outside 0 to 359 become 0, so 360 and -90 both give 0.
    if (value < 0 || value >= 360)
        value = 0;
    // Changed runs only when AssignChanged reports a new value, so setting the same angle again
    // sends no notification.
    if (vcl::AssignChanged(angle_, value))
        Changed();
}

void TLabelStyle::SetAStyle3D(T3DEffectShort value)
{
    if (vcl::AssignChanged(style3D_, value))
        Changed();
}

void TLabelStyle::SetAShadeRightBottom(vcl::TColor value)
{
    if (vcl::AssignChanged(shadeRightBottom_, value))
        Changed();
}

void TLabelStyle::SetAShadeLeftTop(vcl::TColor value)
{
    // While the highlight is pinned to white, a new highlight colour is ignored, not kept for
    // later.
    if (shadeLTSet_)
        return;
    if (vcl::AssignChanged(shadeLeftTop_, value))
        Changed();
}

void TLabelStyle::SetAShadeLTSet(bool value)
{
    if (!vcl::AssignChanged(shadeLTSet_, value))
        return;
    // Turning the pin on keeps the current highlight in savedLeftTopColor_ and uses white; turning
    // it off puts the kept colour back.
    if (value) {
        savedLeftTopColor_ = shadeLeftTop_;
        shadeLeftTop_ = vcl::clWhite;
    } else {
        shadeLeftTop_ = savedLeftTopColor_;
    }
    // Only a highlight that really changes colour needs a repaint.
    if (shadeLTSet_ && (style3D_ == A3dResit || style3D_ == A3dRaised) && savedLeftTopColor_ != vcl::clWhite)
        Changed();
}

void TLabelStyle::SetAHShadeOffSet(int value)
{
    // The offset is stored in every case, but Changed is called only when the shadowed effect, the
    // one that uses it, is active.
    if (vcl::AssignChanged(hShadeOffset_, value) && style3D_ == A3dShadowed)
        Changed();
}

void TLabelStyle::SetAVShadeOffSet(int value)
{
    if (vcl::AssignChanged(vShadeOffset_, value) && style3D_ == A3dShadowed)
        Changed();
}

// Copies the fields directly, past the setters' range check and the pin's rules, then notifies
// once.
void TLabelStyle::Assign(const TLabelStyle& source)
{
    angle_ = source.angle_;
    style3D_ = source.style3D_;
    shadeRightBottom_ = source.shadeRightBottom_;
    shadeLeftTop_ = source.shadeLeftTop_;
    shadeLTSet_ = source.shadeLTSet_;
    hShadeOffset_ = source.hShadeOffset_;
    vShadeOffset_ = source.vShadeOffset_;
    Changed();
}

// ---------------------------------------------------------- TRotate3DLabel

namespace {

// The label whose Tag is -1. SetTag keeps this role to a single label, and the destructor clears
// it.
TRotate3DLabel* gMainRotateLabel = nullptr;

// Any alignment not listed is laid out as left.
TTextAlignment LayoutAlignment(vcl::TAlignment alignment)
{
    switch (alignment) {
    case vcl::taRightJustify:
        return TTextAlignment::Right;
    case vcl::taCenter:
        return TTextAlignment::Center;
    case vcl::taLeftJustify:
    default:
        return TTextAlignment::Left;
    }
}

}  // namespace

TRotate3DLabel* MainRotateLabel() noexcept { return gMainRotateLabel; }

TRotate3DLabel::TRotate3DLabel(rtl::TComponent* owner) : vcl::TLabel(owner), style_(std::make_unique<TLabelStyle>())
{
    SetTransparent(true);
    SetAutoSize(false);
    Font().SetName("Arial");
    Font().SetStyle({vcl::fsBold});
    // The style is owned by the label; every change it reports through OnChange reaches
    // StyleChanged.
    style_->OnChange = [this](rtl::TObject*) { StyleChanged(); };
}

TRotate3DLabel::~TRotate3DLabel()
{
    if (gMainRotateLabel == this)
        gMainRotateLabel = nullptr;
}

void TRotate3DLabel::SetLabelStyle(const TLabelStyle& style)
{
    style_->Assign(style);
    Invalidate();
}

void TRotate3DLabel::SetMyTransparent(bool value)
{
    if (!vcl::AssignChanged(myTransparent_, value))
        return;
    if (!value)
        SetColor(Color());  // the colour shown now becomes the label's own
    Invalidate();
}

void TRotate3DLabel::Assign(const TRotate3DLabel& source)
{
    SetCaption(source.Caption());
    style_->Assign(*source.style_);
    Font().Assign(source.EffectiveFont());
    SetAlign(source.Align());
    SetBounds(source.Left(), source.Top(), source.Width(), source.Height());
    SetMyTransparent(source.MyTransparent());
    Invalidate();
}

void TRotate3DLabel::SetTag(std::intptr_t value)
{
    // Setting the same tag again does nothing.
    if (value == Tag())
        return;
    if (value == -1) {
        // Tag -1 makes this the main label. The previous one gets tag 0, and its own SetTag drops
        // the global, which is then set to this.
        if (gMainRotateLabel && gMainRotateLabel != this)
            gMainRotateLabel->SetTag(0);
        rtl::TComponent::SetTag(value);
        gMainRotateLabel = this;
        return;
    }
    // Any other tag gives up the main role if this label held it.
    if (gMainRotateLabel == this)
        gMainRotateLabel = nullptr;
    rtl::TComponent::SetTag(value);
}

void TRotate3DLabel::Paint(vcl::TCanvas& canvas)
{
    // An opaque label is drawn flat, and its style says so from now on.
    if (!myTransparent_)
        style_->SetAStyle3D(A3dNormal);

    canvas.Font().Assign(EffectiveFont());
    canvas.Brush().SetStyle(vcl::bsClear);
    const std::string text = Caption();
    const vcl::TSize extent = canvas.TextExtent(text);

    // The layout is redone on every paint from the current caption extent and kept in lastLayout_.
    TRotatedTextInput input;
    input.Angle = style_->Angle();
    input.Effect = style_->AStyle3D();
    input.ShadowOffsetX = style_->AHShadeOffSet();
    input.ShadowOffsetY = style_->AVShadeOffSet();
    input.Opaque = !myTransparent_;
    input.Alignment = LayoutAlignment(Alignment());
    input.Width = Width();
    input.Height = Height();
    input.TextWidth = extent.cx;
    input.TextHeight = extent.cy;
    lastLayout_ = LayoutRotatedText(input);

    // The backing is filled with the label's colour, then the brush goes back to clear so the text
    // passes draw with no background box.
    if (lastLayout_.Filled) {
        vcl::TPoint backing[4];
        for (size_t i = 0; i < 4; ++i)
            backing[i] = vcl::Point(lastLayout_.Backing[i].X, lastLayout_.Backing[i].Y);
        canvas.Brush().SetColor(Color());
        canvas.Brush().SetStyle(vcl::bsSolid);
        canvas.Polygon(backing);
        canvas.Brush().SetStyle(vcl::bsClear);
    }

    // The caption's font turned by the angle; only a TrueType face turns.
    LOGFONTW rotated = canvas.Font().LogFont();
    // lfEscapement is in tenths of a degree, so an angle of 90 gives 900.
    rotated.lfEscapement = lastLayout_.Escapement;
    rotated.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    canvas.Font().SetLogFont(rotated);
    // The text colour is read once before the passes, since each pass recolours the canvas font.
    const vcl::TColor textColour = EffectiveFont().Color();
    for (const TTextPass& pass : lastLayout_.Passes) {
        // Highlight passes use the left-top shade, shadow passes the right-bottom shade, and the
        // text pass the font's own colour.
        switch (pass.Colour) {
        case TPassColour::Highlight:
            canvas.Font().SetColor(style_->AShadeLeftTop());
            break;
        case TPassColour::Shadow:
            canvas.Font().SetColor(style_->AShadeRightBottom());
            break;
        case TPassColour::Text:
            canvas.Font().SetColor(textColour);
            break;
        }
        canvas.TextOut(pass.At.X, pass.At.Y, text);
    }
}

}  // namespace wizard
