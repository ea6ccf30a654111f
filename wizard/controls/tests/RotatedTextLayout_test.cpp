// Where the rotated label puts its caption, backing and effect passes.
#include <wizard/RotatedTextLayout.h>

#include <gtest/gtest.h>

using namespace wizard;

namespace {

// A 798 × 61 label whose centre is (399, 30), with 61 / 2 cut to 30; fields not set here keep
// their defaults.
TRotatedTextInput Label(int angle, TTextAlignment alignment, int textWidth, int textHeight)
{
    TRotatedTextInput in;
    in.Angle = angle;
    in.Alignment = alignment;
    in.Width = 798;
    in.Height = 61;
    in.TextWidth = textWidth;
    in.TextHeight = textHeight;
    return in;
}

}  // namespace

TEST(RotatedTextLayout, OriginByAlignmentAndAngle)
{
    struct Case {
        int angle;
        TTextAlignment alignment;
        int w, h;
        TLayoutPoint origin;
        int escapement;
    };
    // Label 798 × 61: centre (399, 30).
    const Case cases[] = {
        {0, TTextAlignment::Center, 201, 37, {399 - 100, 30 - 18}, 0},
        {0, TTextAlignment::Left, 201, 37, {0, 30 - 18}, 0},
        {0, TTextAlignment::Right, 201, 37, {798 - 201, 30 - 18}, 0},
        // Upwards: the text's top-left corner lies left of the centre and
        // below it, so that the turned text is centred.
        {90, TTextAlignment::Center, 201, 37, {399 - 18, 30 + 100}, 900},
        {90, TTextAlignment::Left, 201, 37, {0, 30 + 100}, 900},
        {180, TTextAlignment::Center, 201, 37, {399 + 100, 30 + 18}, 1800},
        {270, TTextAlignment::Center, 201, 37, {399 + 18, 30 - 100}, 2700},
        // 45°: 201 × 0.5 × 0.7071 = 71.07 and 37 × 0.5 × 0.7071 = 13.08, cut toward zero.
        {45, TTextAlignment::Center, 201, 37, {399 - 71 - 13, 30 + 71 - 13}, 450},
    };
    // For 0° Center, X is 399 - 201 / 2 cut = 399 - 100 and Y is 30 - 37 / 2 cut = 30 - 18. The
    // other angles turn the same half sizes, 100 and 18, about the centre.
    for (const Case& c : cases) {
        const auto layout = LayoutRotatedText(Label(c.angle, c.alignment, c.w, c.h));
        EXPECT_EQ(layout.Origin, c.origin) << c.angle << " " << static_cast<int>(c.alignment);
        // Escapement is the angle in tenths of a degree, such as 45 giving 450.
        EXPECT_EQ(layout.Escapement, c.escapement) << c.angle;
    }
}

TEST(RotatedTextLayout, EffectPassesAndTheirOffsets)
{
    // o is the text origin for 0° Center with text 201 × 37: (399 - 100, 30 - 18) = (299, 12).
    const TLayoutPoint o{299, 12};
    struct Case {
        T3DEffectShort effect;
        std::vector<TTextPass> passes;
    };
    // The passes are listed with the text last. Raised has highlight at -1,-1 and shadow at +1,+1,
    // Resit swaps them, and Shadowed has one shadow at the given offsets (7, -3).
    const Case cases[] = {
        {A3dNormal, {{o, TPassColour::Text}}},
        {A3dRaised,
         {{{o.X - 1, o.Y - 1}, TPassColour::Highlight},
          {{o.X + 1, o.Y + 1}, TPassColour::Shadow},
          {o, TPassColour::Text}}},
        {A3dResit,
         {{{o.X + 1, o.Y + 1}, TPassColour::Highlight},
          {{o.X - 1, o.Y - 1}, TPassColour::Shadow},
          {o, TPassColour::Text}}},
        {A3dShadowed, {{{o.X + 7, o.Y - 3}, TPassColour::Shadow}, {o, TPassColour::Text}}},
    };
    for (const Case& c : cases) {
        auto in = Label(0, TTextAlignment::Center, 201, 37);
        in.Effect = c.effect;
        in.ShadowOffsetX = 7;
        in.ShadowOffsetY = -3;
        const auto layout = LayoutRotatedText(in);
        EXPECT_EQ(layout.Effect, c.effect);
        EXPECT_EQ(layout.Passes, c.passes) << c.effect;
        // Filled stays false while Opaque is left at its default.
        EXPECT_FALSE(layout.Filled);
    }
}

TEST(RotatedTextLayout, OpaqueLabelIsFlatOnABacking10WiderAnd7TallerThanTheText)
{
    // Text 200 × 36 gives origin (399 - 100, 30 - 18) = (299, 12), the single text pass expected
    // below.
    auto in = Label(0, TTextAlignment::Center, 200, 36);
    in.Effect = A3dRaised;
    in.Opaque = true;
    auto layout = LayoutRotatedText(in);
    // Opaque overrides the effect: the layout reports Normal and only a text pass, though Raised
    // was asked for.
    EXPECT_EQ(layout.Effect, A3dNormal);
    EXPECT_EQ(layout.Passes, (std::vector<TTextPass>{{{299, 12}, TPassColour::Text}}));
    ASSERT_TRUE(layout.Filled);
    // 210 × 43 about (399, 30): half sizes 105 and 21 (21.5 cut).
    const std::array<TLayoutPoint, 4> flat{TLayoutPoint{294, 9}, TLayoutPoint{504, 9}, TLayoutPoint{504, 51},
                                           TLayoutPoint{294, 51}};
    // The corners run clockwise from top-left: 399 ± 105 gives 294 and 504, and 30 - 21 and 30 +
    // 21 give 9 and 51.
    EXPECT_EQ(layout.Backing, flat);

    in.Angle = 90;
    layout = LayoutRotatedText(in);
    // Turned upwards: 43 wide and 210 tall about the same centre.
    const std::array<TLayoutPoint, 4> upright{TLayoutPoint{378, 135}, TLayoutPoint{378, -75}, TLayoutPoint{420, -75},
                                              TLayoutPoint{420, 135}};
    // The same corners turned: 399 ± 21 gives 378 and 420, and 30 + 105 and 30 - 105 give 135 and
    // -75. The first corner, once top-left, is now bottom-left.
    EXPECT_EQ(layout.Backing, upright);
}
