// The backdrop's bands: spans, colours and the rounding they depend on.
#include <wizard/BackdropGradient.h>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace wizard;

namespace {

constexpr TRgb kBlue{0, 0, 255};
constexpr TRgb kBlack{0, 0, 0};

}  // namespace

TEST(MulDivRound, RoundsHalvesAwayFromZero)
{
    struct Case {
        int a, b, c, expected;
    };
    const Case cases[] = {
        {1, 5, 2, 3},           {-1, 5, 2, -3},
        {3, 1, 2, 2},           {1, 5, -2, -3},
        {-1, -5, 2, 3},         {64, -255, 127, -129},
        {64, 255, 127, 129},    {1, 553, 256, 2},
        {255, 553, 256, 551},   {7, 0, 3, 0},
        {5, 5, 0, -1},          {65536, 65536, 1, -1},
        {-65536, 65536, 1, -1}, {46340, 46340, 1, 2147395600},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MulDivRound(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
#ifdef _WIN32
        EXPECT_EQ(MulDivRound(c.a, c.b, c.c), ::MulDiv(c.a, c.b, c.c)) << c.a << " * " << c.b << " / " << c.c;
#endif
    }
}

#ifdef _WIN32
TEST(MulDivRound, AgreesWithTheSystemOnTheGradientRange)
{
    for (int i = -3; i <= 257; ++i)
        for (int b : {-255, -254, -129, -1, 0, 1, 127, 200, 255, 553, 800})
            for (int c : {127, 255, 256, -256})
                ASSERT_EQ(MulDivRound(i, b, c), ::MulDiv(i, b, c)) << i << " * " << b << " / " << c;
}
#endif

TEST(GradientBands, DefaultBackdropOf553RowsGoesFromBlueToBlackInBandsOfTwoOrThreeRows)
{
    const auto bands = GradientBands(kBlue, kBlack, 553, false);
    ASSERT_EQ(bands.size(), 256u);
    EXPECT_EQ(bands[0], (TGradientBand{0, 2, kBlue}));
    EXPECT_EQ(bands[1], (TGradientBand{2, 4, TRgb{0, 0, 254}}));
    EXPECT_EQ(bands[128], (TGradientBand{277, 279, TRgb{0, 0, 127}}));
    EXPECT_EQ(bands[255], (TGradientBand{551, 553, kBlack}));
    int next = 0;
    for (const auto& band : bands) {
        EXPECT_EQ(band.Begin, next);
        EXPECT_GE(band.End - band.Begin, 2);
        EXPECT_LE(band.End - band.Begin, 3);
        next = band.End;
    }
    EXPECT_EQ(next, 553);
}

TEST(GradientBands, MirroredFillCoversEveryRowOnceAndMeetsInTheMiddleWithTheEndColour)
{
    const TRgb from{10, 250, 0};
    const TRgb to{200, 5, 255};
    for (int length : {553, 800, 97}) {
        SCOPED_TRACE(length);
        const auto bands = GradientBands(from, to, length, true);
        ASSERT_EQ(bands.size(), 256u);
        std::vector<int> painted(static_cast<size_t>(length), 0);
        for (const auto& band : bands)
            for (int p = band.Begin; p < band.End; ++p)
                ++painted[static_cast<size_t>(p)];
        EXPECT_EQ(std::count(painted.begin(), painted.end(), 1), length);
        // Both edges in the from colour; the middle pair in the to colour.
        EXPECT_EQ(bands[0].Begin, 0);
        EXPECT_EQ(bands[0].Colour, from);
        EXPECT_EQ(bands[1].End, length);
        EXPECT_EQ(bands[1].Colour, from);
        EXPECT_EQ(bands[254].Colour, to);
        EXPECT_EQ(bands[255].Colour, to);
        EXPECT_EQ(bands[254].End, bands[255].Begin);
        EXPECT_EQ(bands[254].End, MulDivRound(128, length, 256));
    }
    // Step 64 of 127: blue 0 + 128.5 rounds up to 129, red and green to the nearest.
    const auto bands = GradientBands(from, to, 800, true);
    EXPECT_EQ(bands[128].Colour, (TRgb{106, 127, 129}));
}

TEST(GradientPlan, EachDirectionPutsItsColoursWhereItsNameSays)
{
    const TRgb start{1, 2, 3};
    const TRgb end{4, 5, 6};
    struct Case {
        TDirection direction;
        TGradientPlan plan;
    };
    const Case cases[] = {
        {bdUp, {start, end, false, false}},
        {bdDown, {end, start, false, false}},
        {bdLeft, {start, end, true, false}},
        {bdRight, {end, start, true, false}},
        {bdHorzIn, {end, start, false, true}},
        {bdHorzOut, {start, end, false, true}},
        {bdVertIn, {start, end, true, true}},
        {bdVertOut, {end, start, true, true}},
        {static_cast<TDirection>(8), {end, start, true, true}},
        {static_cast<TDirection>(200), {end, start, true, true}},
    };
    for (const Case& c : cases) {
        const TGradientPlan plan = GradientPlanFor(c.direction, start, end);
        EXPECT_EQ(plan.From, c.plan.From) << c.direction;
        EXPECT_EQ(plan.To, c.plan.To) << c.direction;
        EXPECT_EQ(plan.Vertical, c.plan.Vertical) << c.direction;
        EXPECT_EQ(plan.Mirrored, c.plan.Mirrored) << c.direction;
    }
}
