// Where a rotated 3D label draws, with no drawing: the text's origin, the
// filled backing of an opaque label and the passes of the 3D effect.
//   T3DEffectShort       the effects: flat, recessed, raised, shadowed
//   TTextAlignment       left, right or centred
//   TLayoutPoint         a point in the label's client coordinates
//   TRotatedTextInput    what the layout depends on
//   TTextPass            one drawing of the caption: where, in which colour role
//   TRotatedTextLayout   the whole plan of one paint
//   LayoutRotatedText    computes the plan
#pragma once

#include <array>
#include <vector>

namespace wizard {

// A3dResit is the recessed effect (highlight down-right, shadow up-left).
enum T3DEffectShort { A3dNormal, A3dResit, A3dRaised, A3dShadowed };

enum class TTextAlignment { Left, Right, Center };

struct TLayoutPoint {
    int X = 0;
    int Y = 0;
    friend constexpr bool operator==(const TLayoutPoint&, const TLayoutPoint&) = default;
};

struct TRotatedTextInput {
    int Angle = 0;  // degrees, counter-clockwise, 0..359
    T3DEffectShort Effect = A3dRaised;
    int ShadowOffsetX = 5;  // the shadowed effect's offsets
    int ShadowOffsetY = -5;
    bool Opaque = false;  // drawn flat on a filled backing
    TTextAlignment Alignment = TTextAlignment::Left;
    int Width = 0;  // the label's size
    int Height = 0;
    int TextWidth = 0;  // the caption's size in the unrotated font
    int TextHeight = 0;
};

enum class TPassColour { Highlight, Shadow, Text };

struct TTextPass {
    TLayoutPoint At;  // the origin given to the text output
    TPassColour Colour = TPassColour::Text;
    friend constexpr bool operator==(const TTextPass&, const TTextPass&) = default;
};

struct TRotatedTextLayout {
    TLayoutPoint Origin;  // where the caption itself goes
    int TextWidth = 0;    // the caption's unrotated size
    int TextHeight = 0;
    int Escapement = 0;       // tenths of a degree, for the rotated font
    T3DEffectShort Effect{};  // the effect drawn (flat for an opaque label)
    bool Filled = false;      // an opaque label fills Backing first
    std::array<TLayoutPoint, 4> Backing{};
    std::vector<TTextPass> Passes;  // in drawing order; the last is the text
};

// The plan of one paint. An opaque label is drawn flat: its effect becomes
// A3dNormal. Positions are cut toward zero where they involve the angle.
TRotatedTextLayout LayoutRotatedText(const TRotatedTextInput& input);

}  // namespace wizard
