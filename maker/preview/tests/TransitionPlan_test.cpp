// The sixteen transitions on a recording canvas: what the window shows at a
// middle step, where the tabled steps end on every screen size (and that the
// closing whole copy finishes the rest), the step counts and pauses, and that
// no copy reads outside the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "RecordingCanvas.h"
#include "preview/PreviewSettings.h"
#include "preview/SaverThread.h"
#include "preview/Transition.h"

namespace preview {
namespace {

using testing::Encode;
using testing::kSentinel;
using testing::RecordingCanvas;
using testing::RecordingPacer;

std::vector<Transition> AllTransitions()
{
    std::vector<Transition> all;
    for (int n = 0; n < kTransitionCount; ++n)
        all.push_back(static_cast<Transition>(n));
    return all;
}

// Runs the transition on a recording canvas, stopping after step `lastStep`
// (all steps when negative).
RecordingCanvas RunPlan(Transition t, Size area, int lastStep, std::uint64_t seed = 7)
{
    ClockRandomSource random(seed);
    const auto plan = PlanTransition(t, area, StepSizesForWidth(area.width), random);
    RecordingCanvas canvas(area);
    RecordingPacer pacer(lastStep < 0 ? -1 : lastStep + 1);
    ApplyTransition(plan, canvas, pacer);
    return canvas;
}

// Expected window pixel at the middle step: the buffer point shown there, or
// nothing where the window still shows the previous picture.
using Mapping = std::function<std::optional<Point>(int x, int y)>;

struct MiddleCase {
    Transition transition;
    int step;
    Mapping expected;
};

std::optional<Point> Same(int x, int y) { return Point{x, y}; }

TEST(TransitionPlan, MiddleStepOn800x600MapsWindowToBufferAsTabled)
{
    const Size area{800, 600};
    auto in = [](int x, int y, Rect r) { return r.Contains(x, y); };
    const std::vector<MiddleCase> cases = {
        {Transition::SlideLeft, 50,
         [](int x, int y) -> std::optional<Point> {
             if (x < 400)
                 return Point{x + 400, y};
             return {};
         }},
        {Transition::SlideRight, 50,
         [](int x, int y) -> std::optional<Point> {
             if (x >= 400)
                 return Point{x - 400, y};
             return {};
         }},
        {Transition::SlideDown, 37,
         [](int x, int y) -> std::optional<Point> {
             if (y < 296)
                 return Point{x, y + 304};
             return {};
         }},
        {Transition::SlideUp, 37,
         [](int x, int y) -> std::optional<Point> {
             if (y >= 304)
                 return Point{x, y - 304};
             return {};
         }},
        {Transition::ZoomIn, 25,
         [&](int x, int y) -> std::optional<Point> {
             if (in(x, y, {200, 150, 600, 450}))
                 return Same(x, y);
             return {};
         }},
        {Transition::ZoomOut, 25,
         [&](int x, int y) -> std::optional<Point> {
             if (!in(x, y, {200, 150, 600, 450}))
                 return Same(x, y);
             return {};
         }},
        {Transition::WipeLeft, 50,
         [](int x, int y) -> std::optional<Point> {
             if (x < 400)
                 return Same(x, y);
             return {};
         }},
        {Transition::WipeRight, 50,
         [](int x, int y) -> std::optional<Point> {
             if (x >= 400)
                 return Same(x, y);
             return {};
         }},
        {Transition::WipeDown, 37,
         [](int x, int y) -> std::optional<Point> {
             if (y >= 304)
                 return Same(x, y);
             return {};
         }},
        {Transition::WipeUp, 37,
         [](int x, int y) -> std::optional<Point> {
             if (y < 296)
                 return Same(x, y);
             return {};
         }},
        {Transition::LinesHorizental, 50,
         [&](int x, int y) -> std::optional<Point> {
             if (in(x, y, {0, 0, 400, 300}))
                 return Point{x + 400, y + 300};
             return {};
         }},
        {Transition::LinesVertical, 50,
         [&](int x, int y) -> std::optional<Point> {
             if (in(x, y, {400, 0, 800, 300}))
                 return Point{x - 400, y + 300};
             return {};
         }},
        {Transition::DissolveLarge, 50,
         [&](int x, int y) -> std::optional<Point> {
             if (in(x, y, {0, 300, 400, 600}))
                 return Point{x + 400, y - 300};
             return {};
         }},
        {Transition::DissolveSmall, 50,
         [&](int x, int y) -> std::optional<Point> {
             if (in(x, y, {400, 300, 800, 600}))
                 return Point{x - 400, y - 300};
             return {};
         }},
    };
    for (const MiddleCase& c : cases) {
        SCOPED_TRACE(std::string(TransitionName(c.transition)));
        const RecordingCanvas canvas = RunPlan(c.transition, area, c.step);
        int wrong = 0;
        for (int y = 0; y < area.height && wrong < 5; ++y)
            for (int x = 0; x < area.width && wrong < 5; ++x) {
                const auto p = c.expected(x, y);
                const std::uint32_t want = p ? Encode(p->x, p->y) : kSentinel;
                const std::uint32_t got = canvas.WindowPixel(x, y);
                if (got != want) {
                    ++wrong;
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): got 0x" << std::hex << got << ", want 0x"
                                  << want;
                }
            }
    }
}

// The random bands: after m steps exactly m bands show the picture in place,
// each band whole, and the rest of the window is untouched.
TEST(TransitionPlan, RandomBandsRevealWholeBandsInPlaceAtTheMiddleStep)
{
    const Size area{800, 600};
    struct Bands {
        Transition t;
        bool rows;
        int size;
        int count;
    };
    for (const Bands b :
         {Bands{Transition::BlindHorizental, true, 6, 100}, Bands{Transition::BlindVertical, false, 8, 100}}) {
        SCOPED_TRACE(std::string(TransitionName(b.t)));
        const RecordingCanvas canvas = RunPlan(b.t, area, 49);
        int revealed = 0;
        for (int k = 0; k < b.count; ++k) {
            int shown = 0;
            int cells = 0;
            for (int a = k * b.size; a < (k + 1) * b.size; ++a)
                for (int c = 0; c < (b.rows ? area.width : area.height); c += 7) {
                    const int x = b.rows ? c : a;
                    const int y = b.rows ? a : c;
                    const std::uint32_t got = canvas.WindowPixel(x, y);
                    ++cells;
                    if (got == Encode(x, y))
                        ++shown;
                    else
                        EXPECT_EQ(got, kSentinel) << x << "," << y;
                }
            EXPECT_TRUE(shown == 0 || shown == cells) << "band " << k << " is partly drawn";
            if (shown == cells)
                ++revealed;
        }
        EXPECT_EQ(revealed, 50);
    }
}

TEST(TransitionPlan, RandomBandsVisitEveryBandOnceInAnOrderSetByTheRandomSource)
{
    const Size area{800, 600};
    std::vector<std::vector<int>> orders;
    for (std::uint64_t seed : {1u, 2u}) {
        ClockRandomSource random(seed);
        const auto plan = PlanTransition(Transition::BlindHorizental, area, StepSizesForWidth(800), random);
        std::vector<int> order;
        for (std::size_t s = 0; s + 1 < plan.size(); ++s) {
            ASSERT_EQ(plan[s].copies.size(), 1u);
            order.push_back(plan[s].copies[0].dest.top / 6);
        }
        EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 100u);
        EXPECT_EQ(*std::min_element(order.begin(), order.end()), 0);
        EXPECT_EQ(*std::max_element(order.begin(), order.end()), 99);
        orders.push_back(order);
    }
    EXPECT_NE(orders[0], orders[1]);
}

// Step counts and pauses on 800 x 600; each plan has one more step, the whole copy.
TEST(TransitionPlan, StepCountsAndPausesOn800x600)
{
    struct Expect {
        Transition t;
        std::size_t steps;
        int sleep;
    };
    const std::vector<Expect> table = {
        {Transition::SlideLeft, 101, 2},        {Transition::SlideRight, 101, 2},
        {Transition::SlideDown, 76, 2},         {Transition::SlideUp, 76, 2},
        {Transition::ZoomIn, 101, 20},          {Transition::ZoomOut, 51, 20},
        {Transition::BlindHorizental, 100, 20}, {Transition::BlindVertical, 100, 20},
        {Transition::WipeLeft, 101, 2},         {Transition::WipeRight, 101, 2},
        {Transition::WipeDown, 76, 2},          {Transition::WipeUp, 76, 2},
        {Transition::LinesHorizental, 101, 4},  {Transition::LinesVertical, 101, 4},
        {Transition::DissolveLarge, 101, 4},    {Transition::DissolveSmall, 101, 4},
    };
    for (const Expect& e : table) {
        SCOPED_TRACE(std::string(TransitionName(e.t)));
        ClockRandomSource random(3);
        const auto plan = PlanTransition(e.t, {800, 600}, StepSizesForWidth(800), random);
        ASSERT_EQ(plan.size(), e.steps + 1);
        for (std::size_t s = 0; s < e.steps; ++s)
            EXPECT_EQ(plan[s].sleepMs, e.sleep) << "step " << s;
        EXPECT_EQ(plan.back().sleepMs, 0);
        ASSERT_EQ(plan.back().copies.size(), 1u);
        EXPECT_EQ(plan.back().copies[0], (BlockCopy{{0, 0}, {0, 0, 800, 600}}));
    }
}

const std::vector<Size> kScreens = {{640, 480},   {800, 600},   {1024, 768}, {1280, 1024}, {1366, 768},
                                    {1920, 1080}, {3840, 2160}, {150, 100},  {1152, 864},  {1600, 1200}};

// Whether the tabled steps of a transition, by themselves, end on the whole
// picture in place: worked out from the table's step counts and sizes alone.
// Where the step sizes do not divide the area, or the diagonals' steps do not
// keep its proportions, the last tabled step stops short of the picture.
bool TabledStepsReachThePicture(Transition t, Size area)
{
    const StepSizes st = StepSizesForWidth(area.width);
    const int W = area.width, H = area.height;
    switch (t) {
    case Transition::SlideLeft:
    case Transition::SlideRight:
    case Transition::WipeLeft:
    case Transition::WipeRight:
        return W % st.hx == 0;
    case Transition::SlideDown:
    case Transition::SlideUp:
    case Transition::WipeDown:
    case Transition::WipeUp:
        return H % st.vy == 0;
    case Transition::ZoomIn: {
        const int n = H / st.dy;  // the last step reveals n steps around the centre
        return n * st.dy >= H - H / 2 && n * st.dx >= W - W / 2;
    }
    case Transition::ZoomOut: {
        const int n = H / (2 * st.dy);  // the last step leaves no inner rectangle
        return 2 * n * st.dx >= W || 2 * n * st.dy >= H;
    }
    case Transition::BlindHorizental:
        return H % st.dy == 0;
    case Transition::BlindVertical:
        return W % st.dx == 0;
    case Transition::LinesHorizental:
    case Transition::LinesVertical:  // W div DX steps, each DX wide and DY high
        return W % st.dx == 0 && (W / st.dx) * st.dy >= H;
    case Transition::DissolveLarge:
    case Transition::DissolveSmall:  // H div DY steps
        return H % st.dy == 0 && (H / st.dy) * st.dx >= W;
    }
    return false;
}

// Every plan closes with one copy of the whole back buffer and no pause, so
// the show always ends on the complete picture; every copy lies inside the
// window and reads only inside the back buffer. Without that closing copy,
// the tabled steps end on the whole picture exactly where the table lets
// them, so a transition that went astray would show here.
TEST(TransitionPlan, TheTabledStepsEndOnThePictureWhereverTheTableReachesIt)
{
    for (const Size area : kScreens) {
        // Every step, band and strip is at least as wide as the smallest step
        // size, so a grid of that pitch meets each of them.
        const StepSizes st = StepSizesForWidth(area.width);
        const int stride = std::max(1, std::min({st.hx, st.vy, st.dx, st.dy}));
        for (Transition t : AllTransitions()) {
            SCOPED_TRACE(std::to_string(area.width) + "x" + std::to_string(area.height) + " " +
                         std::string(TransitionName(t)));
            RecordingCanvas canvas = RunPlan(t, area, -1);
            ASSERT_FALSE(canvas.copies.empty());
            EXPECT_EQ(canvas.copies.back(), (BlockCopy{{0, 0}, {0, 0, area.width, area.height}}));
            for (const BlockCopy& c : canvas.copies) {
                ASSERT_FALSE(c.dest.IsEmpty());
                ASSERT_GE(c.dest.left, 0);
                ASSERT_GE(c.dest.top, 0);
                ASSERT_LE(c.dest.right, area.width);
                ASSERT_LE(c.dest.bottom, area.height);
                ASSERT_GE(c.source.x, 0);
                ASSERT_GE(c.source.y, 0);
                ASSERT_LE(c.source.x + c.dest.Width(), area.width);
                ASSERT_LE(c.source.y + c.dest.Height(), area.height);
            }

            canvas.copies.pop_back();  // the closing whole copy
            const bool reaches = TabledStepsReachThePicture(t, area);
            int wrong = 0;
            Point firstWrong;
            auto check = [&](int x, int y) {
                if (canvas.WindowPixel(x, y) == Encode(x, y))
                    return;
                if (wrong++ == 0)
                    firstWrong = Point{x, y};
            };
            for (int y = 0; y < area.height && (reaches || wrong == 0); y += stride)
                for (int x = 0; x < area.width; x += stride)
                    check(x, y);
            for (int x = 0; x < area.width; ++x)
                check(x, area.height - 1);
            for (int y = 0; y < area.height; ++y)
                check(area.width - 1, y);
            if (reaches)
                EXPECT_EQ(wrong, 0) << "the tabled steps leave pixel (" << firstWrong.x << ", " << firstWrong.y
                                    << ") without the picture";
            else
                EXPECT_GT(wrong, 0) << "the tabled steps reach the whole picture where the table stops short";
        }
    }
}

TEST(TransitionPlan, StepSizesByWidth)
{
    struct Case {
        int width;
        StepSizes sizes;
    };
    for (const Case c :
         {Case{640, {8, 8, 8, 6}}, Case{800, {8, 8, 8, 6}}, Case{1024, {16, 16, 16, 12}}, Case{1152, {16, 16, 16, 12}},
          Case{1280, {16, 16, 16, 12}}, Case{1600, {16, 16, 16, 12}}, Case{1920, {16, 16, 16, 12}},
          Case{720, {8, 8, 8, 6}}, Case{200, {8, 8, 8, 6}}, Case{199, {1, 1, 2, 2}}, Case{150, {1, 1, 2, 2}}})
        EXPECT_EQ(StepSizesForWidth(c.width), c.sizes) << c.width;
}

TEST(TransitionPlan, FlagOrderOfTheFilesMapsToTransitionNumbers)
{
    const int expected[kTransitionCount] = {6, 7, 14, 15, 12, 13, 4, 5, 2, 3, 0, 1, 10, 11, 8, 9};
    for (int i = 0; i < kTransitionCount; ++i) {
        EXPECT_EQ(static_cast<int>(TransitionAtFlagIndex(i)), expected[i]) << i;
        EXPECT_EQ(FlagIndexOf(TransitionAtFlagIndex(i)), i);
    }
    EXPECT_EQ(TransitionName(TransitionAtFlagIndex(0)), "BlindHorizental");
    EXPECT_EQ(TransitionName(TransitionAtFlagIndex(15)), "WipeRight");

    std::array<bool, kTransitionCount> fileFlags{};
    fileFlags[2] = true;   // DissolveLarge
    fileFlags[10] = true;  // SlideLeft
    std::array<bool, kTransitionCount> byNumber{};
    byNumber[static_cast<std::size_t>(Transition::DissolveLarge)] = true;
    byNumber[static_cast<std::size_t>(Transition::SlideLeft)] = true;
    EXPECT_EQ(PreviewSettings::TransitionsFromFlagOrder(fileFlags), byNumber);
}

TEST(TransitionPlan, NoTransitionTickedIsOneWholeCopy)
{
    const auto plan = PlanInstantChange({1366, 768});
    ASSERT_EQ(plan.size(), 1u);
    ASSERT_EQ(plan[0].copies.size(), 1u);
    EXPECT_EQ(plan[0].copies[0], (BlockCopy{{0, 0}, {0, 0, 1366, 768}}));
    EXPECT_EQ(plan[0].sleepMs, 0);
}

}  // namespace
}  // namespace preview
