// A media file's index turned into the renderer's show: settings carried
// over, transitions renumbered, pictures named after what their bytes hold.
#include <gtest/gtest.h>

#include "player/ShowPlan.h"
#include "preview/Transition.h"

namespace player {
namespace {

TEST(ShowPlanTest, CarriesTheSettingsAndNamesPicturesByTheirBytes)
{
    media::MediaIndex index;
    index.settings.inOrder = false;
    index.settings.originalSize = false;
    index.settings.intervalSeconds = 7;
    index.settings.backgroundColor = 0x00FF0000;
    index.settings.transitions[0] = true;   // BlindHorizental, first in the file
    index.settings.transitions[15] = true;  // WipeRight, last in the file
    index.pictures = {{2000, 10, "C:\\pictures\\cut-short-without-ext"}, {3000, 10, "C:\\b.jpg"}, {4000, 10, "C:\\c"}};
    index.sound = media::MediaBody{5000, 10, "C:\\tune.mp3"};
    const std::vector<std::vector<std::uint8_t>> heads{{0xFF, 0xD8, 0xFF}, {'B', 'M'}};

    const ShowPlan plan = PlanShow(index, heads, {});
    EXPECT_FALSE(plan.settings.InOrder);
    EXPECT_FALSE(plan.settings.OriginalSize);
    EXPECT_EQ(plan.settings.IntervalSeconds, 7);
    EXPECT_EQ(plan.settings.BackgroundColor, 0x00FF0000u);
    for (int t = 0; t < preview::kTransitionCount; ++t) {
        const bool expected = t == static_cast<int>(preview::Transition::BlindHorizental) ||
                              t == static_cast<int>(preview::Transition::WipeRight);
        EXPECT_EQ(plan.settings.Transitions[static_cast<std::size_t>(t)], expected) << t;
    }
    EXPECT_EQ(plan.settings.Pictures, (std::vector<std::string>{"1.jpg", "2.bmp", "3.bmp"}));
    EXPECT_EQ(plan.PictureBody("2.bmp")->offset, 3000);
    EXPECT_FALSE(plan.PictureBody("9.jpg"));
    EXPECT_EQ(plan.soundKind, media::MediaKind::Mp3);
}

}  // namespace
}  // namespace player
