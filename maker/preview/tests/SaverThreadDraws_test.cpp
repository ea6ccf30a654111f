// The pictures the frames show and the transitions they draw (ImageBag and
// TransitionBag): list order, no repeat within a cycle, and no repeat across
// the start of a new cycle.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "RecordingCanvas.h"
#include "preview/SaverThread.h"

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

// A show of `count` pictures on a tiny canvas, with no transition ticked, so
// that the pictures' draws are the only ones and the frames cost nothing.
class Show {
public:
    Show(int count, bool inOrder, IRandomSource& random, std::array<bool, kTransitionCount> transitions = {})
        : canvas_({8, 8}),
          thread_(Settings(count, inOrder, transitions), canvas_, Rect{0, 0, 8, 8}, {8, 8}, random, pacer_)
    {}
    // The picture of the next frame, once the frame has been drawn.
    int NextShown()
    {
        thread_.DrawFrame();
        return thread_.CurrentIndex;
    }
    TSaverThread& Thread() { return thread_; }

private:
    static PreviewSettings Settings(int count, bool inOrder, const std::array<bool, kTransitionCount>& transitions)
    {
        PreviewSettings s;
        s.Pictures.assign(static_cast<std::size_t>(count), "picture.jpg");
        s.InOrder = inOrder;
        s.IntervalSeconds = 0;
        s.Transitions = transitions;
        return s;
    }
    testing::RecordingCanvas canvas_;
    testing::RecordingPacer pacer_;
    TSaverThread thread_;
};

TEST(NextImageIndex, InOrderRunsThroughTheListAndStartsAgain)
{
    ClockRandomSource random(1);
    Show show(3, true, random);
    std::vector<int> got;
    for (int i = 0; i < 7; ++i)
        got.push_back(show.NextShown());
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
}

TEST(NextImageIndex, OnePictureAtRandomIsShownEveryFrame)
{
    ClockRandomSource random(1);
    Show show(1, false, random);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(show.NextShown(), 0);
}

TEST(NextImageIndex, NoPicturesGivesNoIndex)
{
    ClockRandomSource random(1);
    Show show(0, false, random);
    EXPECT_EQ(show.Thread().LastIndex, -1);
    EXPECT_EQ(show.Thread().NextImageIndex(), -1);
}

// Over many cycles and seeds: each cycle is a permutation, and no picture is
// shown twice in a row, also where one cycle ends and the next begins.
TEST(NextImageIndex, AtRandomNoPictureRepeatsWithinACycleNorAcrossItsStart)
{
    for (int count : {2, 3, 5, 9}) {
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            ClockRandomSource random(seed);
            Show show(count, false, random);
            int last = -1;
            for (int cycle = 0; cycle < 30; ++cycle) {
                std::set<int> seen;
                for (int i = 0; i < count; ++i) {
                    const int n = show.NextShown();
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
TEST(NextImageIndex, AStuckRandomSourceCannotRepeatThePictureJustShown)
{
    ScriptedRandom random({0});
    Show show(2, false, random);
    std::vector<int> got;
    for (int i = 0; i < 6; ++i)
        got.push_back(show.NextShown());
    EXPECT_EQ(got, (std::vector<int>{0, 1, 0, 1, 0, 1}));
}

TEST(NextTransition, EveryTickedTransitionRunsOnceBeforeAnyRunsAgain)
{
    std::array<bool, kTransitionCount> ticked{};
    for (int n : {0, 4, 5, 9, 15})
        ticked[static_cast<std::size_t>(n)] = true;
    ClockRandomSource random(11);
    Show show(1, true, random, ticked);
    TSaverThread& s = show.Thread();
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

TEST(NextTransition, OnlyZoomInTickedAlwaysZoomsIn)
{
    std::array<bool, kTransitionCount> ticked{};
    ticked[static_cast<std::size_t>(Transition::ZoomIn)] = true;
    ClockRandomSource random(5);
    Show show(1, true, random, ticked);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(show.Thread().NextTransition(), Transition::ZoomIn);
}

TEST(NextTransition, NothingTickedGivesNoTransition)
{
    ClockRandomSource random(5);
    Show show(1, true, random);
    EXPECT_FALSE(show.Thread().NextTransition().has_value());
    EXPECT_FALSE(show.Thread().NextTransition().has_value());
    EXPECT_TRUE(show.Thread().TransitionBag.empty());
}

}  // namespace
}  // namespace preview
