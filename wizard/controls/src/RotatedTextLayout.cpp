/*
 * Works out, without drawing, where a rotated label's text and its copies go. It derives an origin
 * from alignment and angle, an optional turned backing rectangle, and the drawing passes of the 3D
 * effect, with the plain text always pushed last. Escapement is the angle in tenths of a degree.
 */
#include <wizard/RotatedTextLayout.h>

#include <cmath>
#include <numbers>

namespace wizard {

namespace {

// Cuts toward zero, as the text positions are defined.
int Trunc(double value) { return static_cast<int>(value); }

}  // namespace

TRotatedTextLayout LayoutRotatedText(const TRotatedTextInput& in)
{
    TRotatedTextLayout out;
    // An opaque label gets no 3D effect, whatever was asked.
    out.Effect = in.Opaque ? A3dNormal : in.Effect;
    out.Escapement = in.Angle * 10;
    out.TextWidth = in.TextWidth;
    out.TextHeight = in.TextHeight;

    const double radians = in.Angle * (std::numbers::pi / 180.0);
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const int w = in.TextWidth;
    const int h = in.TextHeight;
    const int cx = in.Width / 2;
    const int cy = in.Height / 2;

    // Left and right alignment set only X; Y always uses the centred formula. Centred, at angle 0
    // with a 100 by 40 label and 60 by 20 text, the origin is (20, 10).
    switch (in.Alignment) {
    case TTextAlignment::Left:
        out.Origin.X = 0;
        break;
    case TTextAlignment::Right:
        out.Origin.X = in.Width - w;
        break;
    case TTextAlignment::Center:
        out.Origin.X = cx - Trunc(w * 0.5 * c) - Trunc(h * 0.5 * s);
        break;
    }
    out.Origin.Y = cy + Trunc(w * 0.5 * s) - Trunc(h * 0.5 * c);

    if (in.Opaque) {
        // A backing 10 pixels wider and 7 taller than the text, turned with it
        // about the label's centre.
        const int wb = w + 10;
        const int hb = h + 7;
        // a and b are half the backing's width along and across the turn, cc and ss half its
        // height. At angle 0 with 60 by 20 text in a 100 by 40 label, the corners are (15,7),
        // (85,7), (85,33) and (15,33).
        const int a = Trunc(wb * 0.5 * c);
        const int b = Trunc(wb * 0.5 * s);
        const int cc = Trunc(hb * 0.5 * c);
        const int ss = Trunc(hb * 0.5 * s);
        out.Filled = true;
        out.Backing = {TLayoutPoint{cx - a - ss, cy + b - cc}, TLayoutPoint{cx + a - ss, cy - b - cc},
                       TLayoutPoint{cx + a + ss, cy - b + cc}, TLayoutPoint{cx - a + ss, cy + b + cc}};
    }

    const int x = out.Origin.X;
    const int y = out.Origin.Y;
    // Effect copies are pushed first, so the plain text pass added after the switch is drawn over
    // them.
    switch (out.Effect) {
    case A3dRaised:  // highlight up-left, shadow down-right
        out.Passes.push_back({{x - 1, y - 1}, TPassColour::Highlight});
        out.Passes.push_back({{x + 1, y + 1}, TPassColour::Shadow});
        break;
    case A3dResit:  // highlight down-right, shadow up-left
        out.Passes.push_back({{x + 1, y + 1}, TPassColour::Highlight});
        out.Passes.push_back({{x - 1, y - 1}, TPassColour::Shadow});
        break;
    case A3dShadowed:
        out.Passes.push_back({{x + in.ShadowOffsetX, y + in.ShadowOffsetY}, TPassColour::Shadow});
        break;
    case A3dNormal:
        break;
    }
    out.Passes.push_back({{x, y}, TPassColour::Text});
    return out;
}

}  // namespace wizard
