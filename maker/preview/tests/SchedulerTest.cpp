// The picture and transition bags: list order, no repeat within a cycle, and
// no repeat across the start of a new cycle.
#include <gtest/gtest.h>

#include <set>

#include "preview/Schedulers.h"

namespace preview {
namespace {

// A random source that gives the scripted numbers in turn (each below its bound).
class ScriptedRandom : public IRandomSource {
public:
    explicit ScriptedRandom(std::vector<std::uint32_t> script) : script_(std::move(script)) {}
    std::uint32_t Below(std::uint32_t bound) override
    {
        const std::uint32_t v = script_.empty() ? 0 : script_[next_++ % script_.size()];
        return v % bound;
    }

private:
    std::vector<std::uint32_t> script_;
    std::size_t next_ = 0;
};

TEST(PictureScheduler, InOrderRunsThroughTheListAndStartsAgain)
{
    ClockRandomSource random(1);
    PictureScheduler s(3, true, random);
    std::vector<int> got;
    for (int i = 0; i < 7; ++i)
        got.push_back(s.NextImageIndex());
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
}

TEST(PictureScheduler, OnePictureAtRandomIsShownEveryFrame)
{
    ClockRandomSource random(1);
    PictureScheduler s(1, false, random);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.NextImageIndex(), 0);
}

TEST(PictureScheduler, NoPicturesGivesNoIndex)
{
    ClockRandomSource random(1);
    PictureScheduler s(0, false, random);
    EXPECT_EQ(s.NextImageIndex(), -1);
}

// Over many cycles and seeds: each cycle is a permutation, and no picture is
// shown twice in a row, also where one cycle ends and the next begins.
TEST(PictureScheduler, AtRandomNoPictureRepeatsWithinACycleNorAcrossItsStart)
{
    for (int count : {2, 3, 5, 9}) {
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            ClockRandomSource random(seed);
            PictureScheduler s(count, false, random);
            int last = -1;
            for (int cycle = 0; cycle < 30; ++cycle) {
                std::set<int> seen;
                for (int i = 0; i < count; ++i) {
                    const int n = s.NextImageIndex();
                    ASSERT_GE(n, 0);
                    ASSERT_LT(n, count);
                    ASSERT_TRUE(seen.insert(n).second) << "repeat within a cycle";
                    ASSERT_NE(n, last) << "same picture twice in a row";
                    last = n;
                }
            }
        }
    }
}

// A random source that always names the position of the picture just shown
// still gets another picture at the start of a new cycle.
TEST(PictureScheduler, AStuckRandomSourceCannotRepeatThePictureJustShown)
{
    ScriptedRandom random({0});
    PictureScheduler s(2, false, random);
    std::vector<int> got;
    for (int i = 0; i < 6; ++i)
        got.push_back(s.NextImageIndex());
    EXPECT_EQ(got, (std::vector<int>{0, 1, 0, 1, 0, 1}));
}

TEST(TransitionScheduler, EveryTickedTransitionRunsOnceBeforeAnyRunsAgain)
{
    std::array<bool, kTransitionCount> ticked{};
    for (int n : {0, 4, 5, 9, 15})
        ticked[static_cast<std::size_t>(n)] = true;
    ClockRandomSource random(11);
    TransitionScheduler s(ticked, random);
    for (int cycle = 0; cycle < 20; ++cycle) {
        std::set<int> seen;
        for (int i = 0; i < 5; ++i) {
            const auto t = s.NextTransition();
            ASSERT_TRUE(t.has_value());
            ASSERT_TRUE(ticked[static_cast<std::size_t>(*t)]);
            ASSERT_TRUE(seen.insert(static_cast<int>(*t)).second);
        }
    }
}

TEST(TransitionScheduler, OnlyZoomInTickedAlwaysZoomsIn)
{
    std::array<bool, kTransitionCount> ticked{};
    ticked[static_cast<std::size_t>(Transition::ZoomIn)] = true;
    ClockRandomSource random(5);
    TransitionScheduler s(ticked, random);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.NextTransition(), Transition::ZoomIn);
}

TEST(TransitionScheduler, NothingTickedGivesNoTransition)
{
    ClockRandomSource random(5);
    TransitionScheduler s({}, random);
    EXPECT_FALSE(s.NextTransition().has_value());
    EXPECT_FALSE(s.NextTransition().has_value());
}

}  // namespace
}  // namespace preview
