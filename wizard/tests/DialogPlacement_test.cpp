// The placement rule of the wizard, the copy-progress and the status windows.
#include "wizard/DialogPlacement.h"

#include <gtest/gtest.h>

namespace wizard {
namespace {

// Halves go to the even neighbour, both above and below zero: 102.5 gives 102, 103.5 gives 104 and
// -1.5 gives -2. Values that are not halves round to the nearest integer.
TEST(DialogPlacement, RoundsHalvesToTheEvenNeighbour)
{
    const struct {
        double value;
        int rounded;
    } cases[] = {{102.5, 102}, {103.5, 104}, {102.4, 102}, {102.6, 103}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {7.0, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

// Worked from the cases: the centre takes (800 - 478) / 2 = 161 across and (600 - 395) / 2 =
// 102.5, which rounds to 102, down; the caption height is subtracted only for bottom anchors, as
// in 600 - 19 - 146 - 30 = 405. Offsets move the window inward from bottom and right edges, and
// are added for the centre and top-left.
TEST(DialogPlacement, EachAnchorPlacesTheWindowOnAnOtherwiseEqualScreen)
{
    // 800 x 600 with a 19-pixel caption bar.
    const struct {
        const char* what;
        TTarvelDialogPosition position;
        int width, height, leftOffset, topOffset;
        TDialogBounds expected;
    } cases[] = {
        {"the wizard's default: 102.5 goes to 102", tdpCenter, 478, 395, 0, 0, {161, 102, 478, 395}},
        {"centre with offsets", tdpCenter, 478, 395, 7, -3, {168, 99, 478, 395}},
        {"bottom right", tdpBottomRight, 478, 395, 10, 20, {800 - 478 - 10, 600 - 19 - 395 - 20, 478, 395}},
        {"top left", tdpTopLeft, 478, 395, 10, 20, {10, 20, 478, 395}},
        {"the copy window: 30 plus a caption above the bottom", tdpBottomCenter, 474, 146, 0, 30, {163, 405, 474, 146}},
        {"an odd width centres to the even pixel", tdpTopCenter, 475, 100, 0, 0, {162, 0, 475, 100}},
        {"an odd width one further", tdpTopCenter, 473, 100, 0, 0, {164, 0, 473, 100}},
        {"centre left", tdpCenterLeft, 300, 201, 4, 0, {4, 200, 300, 201}},
        {"centre right", tdpCenterRight, 300, 200, 4, 0, {496, 200, 300, 200}},
        {"bottom left", tdpBottomLeft, 300, 200, 0, 0, {0, 381, 300, 200}},
        {"top right", tdpTopRight, 300, 200, 0, 5, {500, 5, 300, 200}},
    };
    for (const auto& c : cases) {
        // The fields in order are the screen width and height, the window width and height, the
        // left and top offsets, and the caption height.
        const TPlacementInput input{800, 600, c.width, c.height, c.leftOffset, c.topOffset, 19};
        EXPECT_EQ(PlaceDialog(c.position, input), c.expected) << c.what;
    }
}

TEST(DialogPlacement, TheStatusWindowFitsItsTextAndNeverLeavesTheScreen)
{
    // The width is the text width plus the second argument, 200 + 80 = 280; the left edge is (800
    // - 280) / 2 = 260.
    EXPECT_EQ(StatusWindowSpan(200, 80, 800), (TStatusSpan{260, 280}));
    EXPECT_EQ(StatusWindowSpan(201, 80, 800), (TStatusSpan{260, 281}));  // 259.5 goes to 260
    EXPECT_EQ(StatusWindowSpan(719, 80, 800), (TStatusSpan{0, 799}));    // 0.5 goes to 0
    // Wider than the screen: as wide as the screen, from its left edge.
    EXPECT_EQ(StatusWindowSpan(720, 80, 800), (TStatusSpan{0, 800}));
    // Once text plus margin reaches the screen width, the span is capped at {0, 800}, however wide
    // the text is.
    EXPECT_EQ(StatusWindowSpan(5000, 80, 800), (TStatusSpan{0, 800}));
}

}  // namespace
}  // namespace wizard
