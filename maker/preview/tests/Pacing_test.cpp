// Pacing of a transition against deadlines, on the recording pacer's clock:
// an oversleeping pause or slow copies never add up over the steps, and a late
// step does not pause. Then the production pacer: a deadline already passed
// never waits, and a stop ends the longest pause at once.
#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <string>

#include "RecordingCanvas.h"
#include "preview/Pacer.h"
#include "preview/SaverThread.h"

namespace preview {
namespace {

using testing::RecordingPacer;

// Each copy takes copyUs on the pacer's clock; the first slowSteps steps'
// copies take slowCopyUs instead.
class TimedCanvas : public ICanvasTarget {
public:
    TimedCanvas(RecordingPacer& pacer, std::int64_t copyUs, int slowSteps = 0, std::int64_t slowCopyUs = 0)
        : pacer_(pacer), copyUs_(copyUs), slowSteps_(slowSteps), slowCopyUs_(slowCopyUs)
    {}

    void FillWindow(const Rect&, std::uint32_t) override {}
    std::optional<Size> LoadPicture(const std::string&) override { return std::nullopt; }
    void ComposeBackBuffer(Size, std::uint32_t, const std::optional<Rect>&) override {}
    void CopyFromBackBuffer(const BlockCopy&) override
    {
        pacer_.nowUs += copies_ < slowSteps_ ? slowCopyUs_ : copyUs_;
        ++copies_;
    }
    // A step ends before its pause, so the screen shows it while it is due.
    void EndStep() override
    {
        EXPECT_EQ(pacer_.waitsUs.size(), static_cast<std::size_t>(endedSteps)) << "step ended after its pause";
        ++endedSteps;
    }
    void EndFrame() override {}

    int endedSteps = 0;

private:
    RecordingPacer& pacer_;
    std::int64_t copyUs_;
    int slowSteps_;
    std::int64_t slowCopyUs_;
    int copies_ = 0;
};

// 100 steps of one copy and 2 ms each, then the closing whole copy: 200 ms.
std::vector<TransitionStep> HundredStepsOfTwoMs()
{
    std::vector<TransitionStep> plan(100, TransitionStep{{BlockCopy{{0, 0}, {0, 0, 8, 8}}}, 2});
    plan.push_back(TransitionStep{{BlockCopy{{0, 0}, {0, 0, 8, 8}}}, 0});
    return plan;
}

TEST(ApplyTransitionPacing, ATransitionTakesItsNominalTimeWhateverThePausesAndCopiesCost)
{
    struct Case {
        const char* what;
        std::int64_t oversleepUs, copyUs;
        int slowSteps;
        std::int64_t slowCopyUs;
        std::int64_t endMinUs, endMaxUs;
    };
    const Case cases[] = {
        {"exact pauses, free copies", 0, 0, 0, 0, 200'000, 200'000},
        {"every pause oversleeps 1.2 ms", 1'200, 0, 0, 0, 200'000, 201'200},
        {"copies of 0.5 ms", 0, 500, 0, 0, 200'000, 200'500},
        {"copies of 0.5 ms and oversleeping pauses", 1'200, 500, 0, 0, 200'000, 201'700},
        {"twenty slow steps are made up later", 1'200, 0, 20, 5'000, 200'000, 201'200},
        {"copies slower than the steps", 1'200, 3'000, 0, 0, 303'000, 303'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPacer pacer;
        pacer.nowUs = 7'000'000;  // the clock's origin is the pacer's own
        pacer.oversleepUs = c.oversleepUs;
        TimedCanvas canvas(pacer, c.copyUs, c.slowSteps, c.slowCopyUs);
        ASSERT_TRUE(ApplyTransition(HundredStepsOfTwoMs(), canvas, pacer));
        ASSERT_EQ(pacer.waitsUs.size(), 101u) << "one pause a step";
        EXPECT_EQ(canvas.endedSteps, 101);
        EXPECT_GE(pacer.nowUs - 7'000'000, c.endMinUs);
        EXPECT_LE(pacer.nowUs - 7'000'000, c.endMaxUs);
        for (std::int64_t w : pacer.waitsUs)
            EXPECT_LE(w, 2'000) << "no pause is longer than its step";
    }
}

TEST(ApplyTransitionPacing, AStopBetweenStepsEndsTheTransition)
{
    RecordingPacer pacer(3);
    TimedCanvas canvas(pacer, 0);
    EXPECT_FALSE(ApplyTransition(HundredStepsOfTwoMs(), canvas, pacer));
    EXPECT_EQ(pacer.pauses, (std::vector<std::int64_t>{2, 2, 2}));
}

// A clock stuck at a fixed time: a pause that waited for it would never end.
std::int64_t StuckClock() { return 5'000'000; }
std::int64_t StuckBeforeOrigin() { return -5'000'000; }

TEST(StopSignal, ADeadlineAlreadyPassedNeverWaits)
{
    StopSignal stop(StuckClock);
    EXPECT_EQ(stop.NowUs(), 5'000'000);
    for (std::int64_t due :
         {std::int64_t{5'000'000}, std::int64_t{4'999'999}, std::int64_t{0}, std::numeric_limits<std::int64_t>::min()})
        EXPECT_TRUE(stop.PauseUntil(due)) << due;
    EXPECT_TRUE(stop.Pause(0));
    EXPECT_TRUE(stop.Pause(-20));
}

// However far the deadline or the pause and wherever the clock stands, a stop
// from another thread ends the wait at once and later pauses do not wait.
TEST(StopSignal, AStopEndsTheLongestPauseAtOnce)
{
    struct Case {
        const char* what;
        StopSignal::Clock clock;
        bool useDeadline;
    };
    const Case cases[] = {
        {"deadline, steady clock", nullptr, true},
        {"deadline, clock before its origin", StuckBeforeOrigin, true},
        {"pause, steady clock", nullptr, false},
        {"pause, clock before its origin", StuckBeforeOrigin, false},
    };
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StopSignal stop(c.clock);
        auto waiting =
            std::async(std::launch::async, [&] { return c.useDeadline ? stop.PauseUntil(kMax) : stop.Pause(kMax); });
        stop.RequestStop();
        EXPECT_FALSE(waiting.get());
        EXPECT_FALSE(stop.PauseUntil(kMax));
        EXPECT_FALSE(stop.Pause(kMax));
    }
}

}  // namespace
}  // namespace preview
