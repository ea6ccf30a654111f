#include <wizard/cmp_TBackDrop.h>

namespace wizard {

namespace {

TBackdrop* gMainBackdrop = nullptr;

TRgb ToRgb(vcl::TColor color)
{
    const COLORREF rgb = vcl::ColorToRef(color);
    return {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)};
}

}  // namespace

TBackdrop* MainBackdrop() noexcept { return gMainBackdrop; }

TBackdrop::TBackdrop(rtl::TComponent* owner) : vcl::TPanel(owner)
{
    SetBevelOuter(vcl::bvNone);
    SetAlign(vcl::alClient);
}

TBackdrop::~TBackdrop()
{
    if (gMainBackdrop == this)
        gMainBackdrop = nullptr;
}

void TBackdrop::SetDirection(TDirection value)
{
    if (vcl::AssignChanged(direction_, value))
        Changed();
}

void TBackdrop::SetStartColor(vcl::TColor value)
{
    if (vcl::AssignChanged(startColor_, value))
        Changed();
}

void TBackdrop::SetEndColor(vcl::TColor value)
{
    if (vcl::AssignChanged(endColor_, value))
        Changed();
}

void TBackdrop::Assign(const TBackdrop& source)
{
    direction_ = source.direction_;
    startColor_ = source.startColor_;
    endColor_ = source.endColor_;
    SetAlign(source.Align());
    Changed();
}

void TBackdrop::SetTag(std::intptr_t value)
{
    if (value == Tag())
        return;
    if (value == -1) {
        if (gMainBackdrop && gMainBackdrop != this)
            gMainBackdrop->SetTag(0);
        rtl::TComponent::SetTag(value);
        gMainBackdrop = this;
        return;
    }
    if (gMainBackdrop == this)
        gMainBackdrop = nullptr;
    rtl::TComponent::SetTag(value);
}

void TBackdrop::Changed() { Repaint(); }

void TBackdrop::Resize()
{
    vcl::TPanel::Resize();
    Invalidate();
}

void TBackdrop::Paint(vcl::TCanvas& canvas)
{
    const TGradientPlan plan = GradientPlanFor(direction_, ToRgb(startColor_), ToRgb(endColor_));
    const int width = ClientWidth();
    const int height = ClientHeight();
    canvas.Brush().SetStyle(vcl::bsSolid);
    for (const TGradientBand& band : GradientBands(plan.From, plan.To, plan.Vertical ? width : height, plan.Mirrored)) {
        if (band.End <= band.Begin)
            continue;
        canvas.Brush().SetColor(vcl::RGBToColor(band.Colour.R, band.Colour.G, band.Colour.B));
        canvas.FillRect(plan.Vertical ? vcl::Rect(band.Begin, 0, band.End, height)
                                      : vcl::Rect(0, band.Begin, width, band.End));
    }
}

}  // namespace wizard
