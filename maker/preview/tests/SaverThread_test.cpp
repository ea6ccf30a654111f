// Whole frames of TSaverThread on a small pixel canvas: composition and
// placement, the first frame's background fill, undecodable pictures, no
// ticked transition, the interval pause, and a renderer thread that is
// terminated during a long interval.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <new>

#include "RecordingCanvas.h"
#include "preview/SaverThread.h"

namespace preview {
namespace {

using testing::RecordingPacer;

// A canvas with real pixels. Each known picture is one solid colour; other
// paths are no pictures. A path in notNow cannot be had for its count of
// loads (the load throws, as when memory runs short).
class PixelCanvas : public ICanvasTarget {
public:
    explicit PixelCanvas(Size area) : area_(area), window_(Pixels(area, 0xDEAD)), back_(Pixels(area, 0xDEAD)) {}

    void FillWindow(const Rect& r, std::uint32_t color) override
    {
        ++windowFills;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                At(window_, x, y) = color;
    }
    std::optional<Size> LoadPicture(const std::string& path) override
    {
        ++loads[path];
        if (auto failing = notNow.find(path); failing != notNow.end() && failing->second > 0) {
            --failing->second;
            loaded_.reset();
            throw std::bad_alloc();
        }
        const auto it = pictures.find(path);
        if (it == pictures.end()) {
            loaded_.reset();
            return std::nullopt;
        }
        loaded_ = it->second.second;
        return it->second.first;
    }
    void ComposeBackBuffer(Size area, std::uint32_t color, const std::optional<Rect>& picture) override
    {
        EXPECT_EQ(area, area_);
        back_ = Pixels(area, color);
        if (picture && loaded_)
            for (int y = std::max(0, picture->top); y < std::min(area.height, picture->bottom); ++y)
                for (int x = std::max(0, picture->left); x < std::min(area.width, picture->right); ++x)
                    At(back_, x, y) = *loaded_;
    }
    void CopyFromBackBuffer(const BlockCopy& c) override
    {
        ++copies;
        for (int y = 0; y < c.dest.Height(); ++y)
            for (int x = 0; x < c.dest.Width(); ++x)
                At(window_, c.dest.left + x, c.dest.top + y) = At(back_, c.source.x + x, c.source.y + y);
    }
    void EndFrame() override { ++framesEnded; }

    // The window shows colour inside r and background elsewhere.
    bool WindowShows(const Rect& r, std::uint32_t color, std::uint32_t background) const
    {
        for (int y = 0; y < area_.height; ++y)
            for (int x = 0; x < area_.width; ++x)
                if (At(window_, x, y) != (r.Contains(x, y) ? color : background))
                    return false;
        return true;
    }

    std::map<std::string, std::pair<Size, std::uint32_t>> pictures;
    std::map<std::string, int> notNow;
    std::map<std::string, int> loads;
    int windowFills = 0;
    int framesEnded = 0;
    std::atomic<int> copies{0};

private:
    using Grid = std::vector<std::uint32_t>;
    static Grid Pixels(Size s, std::uint32_t v) { return Grid(static_cast<std::size_t>(s.width * s.height), v); }
    std::uint32_t& At(Grid& g, int x, int y) { return g[static_cast<std::size_t>(y * area_.width + x)]; }
    std::uint32_t At(const Grid& g, int x, int y) const { return g[static_cast<std::size_t>(y * area_.width + x)]; }

    Size area_;
    Grid window_;
    Grid back_;
    std::optional<std::uint32_t> loaded_;
};

std::array<bool, kTransitionCount> AllTicked()
{
    std::array<bool, kTransitionCount> all{};
    all.fill(true);
    return all;
}

constexpr Size kArea{160, 120};
constexpr Rect kDrawArea{0, 0, 160, 120};
constexpr std::uint32_t kBackground = 0x00123456;

PreviewSettings ThreePictures()
{
    PreviewSettings s;
    s.Pictures = {"a.jpg", "b.bmp", "c.jpeg"};
    s.InOrder = true;
    s.OriginalSize = true;
    s.BackgroundColor = kBackground;
    s.IntervalSeconds = 5;
    s.Transitions = AllTicked();
    return s;
}

TEST(TSaverThread, EachFrameEndsOnThePlacedPictureOverTheBackground)
{
    PixelCanvas canvas(kArea);
    canvas.pictures["a.jpg"] = {{80, 60}, 0xA};   // half the screen: centred
    canvas.pictures["b.bmp"] = {{400, 30}, 0xB};  // wider than the screen: full width
    canvas.pictures["c.jpeg"] = {{16, 12}, 0xC};
    ClockRandomSource random(9);
    RecordingPacer pacer;
    TSaverThread r(ThreePictures(), canvas, kDrawArea, kArea, random, pacer);

    const Rect want[] = {{40, 30, 120, 90}, {0, 45, 160, 75}, {72, 54, 88, 66}, {40, 30, 120, 90}};
    const std::uint32_t colour[] = {0xA, 0xB, 0xC, 0xA};
    for (int frame = 0; frame < 4; ++frame) {
        ASSERT_TRUE(r.DrawFrame());
        EXPECT_EQ(r.CurrentIndex, frame % 3);
        EXPECT_TRUE(canvas.WindowShows(want[frame], colour[frame], kBackground)) << "frame " << frame;
        EXPECT_EQ(pacer.pauses.back(), 5000) << "the interval follows the transition";
    }
    EXPECT_EQ(canvas.windowFills, 1) << "only the first frame fills the window";
    EXPECT_EQ(canvas.framesEnded, 4);
}

TEST(TSaverThread, FitToScreenStretchesThePictureOverTheWholeArea)
{
    PixelCanvas canvas(kArea);
    canvas.pictures["a.jpg"] = {{80, 60}, 0xA};
    PreviewSettings s = ThreePictures();
    s.Pictures = {"a.jpg"};
    s.OriginalSize = false;
    ClockRandomSource random(9);
    RecordingPacer pacer;
    TSaverThread r(s, canvas, kDrawArea, kArea, random, pacer);
    ASSERT_TRUE(r.DrawFrame());
    EXPECT_TRUE(canvas.WindowShows({0, 0, 160, 120}, 0xA, kBackground));
}

// An undecodable picture gives its turn to the next one at once: no
// transition, no interval, and it is not decoded again.
TEST(TSaverThread, AnUndecodablePictureIsSkippedAndTheOthersAreShown)
{
    PreviewSettings s = ThreePictures();
    s.Pictures = {"good.jpg", "broken.jpg", "other.jpg"};
    s.Transitions = {};
    s.Transitions[static_cast<std::size_t>(Transition::WipeLeft)] = true;

    PixelCanvas canvas(kArea);
    canvas.pictures["good.jpg"] = {{160, 120}, 0xA};
    canvas.pictures["other.jpg"] = {{160, 120}, 0xB};
    ClockRandomSource random(9);
    RecordingPacer pacer;
    TSaverThread r(s, canvas, kDrawArea, kArea, random, pacer);
    int told = 0;
    r.OnNoPictureReadable = [&] { ++told; };

    ASSERT_TRUE(r.DrawFrame());
    EXPECT_TRUE(canvas.WindowShows({0, 0, 160, 120}, 0xA, kBackground));
    const auto goodPauses = pacer.pauses;
    EXPECT_EQ(goodPauses.back(), 5000);
    for (int cycle = 0; cycle < 2; ++cycle) {
        pacer.pauses.clear();
        ASSERT_TRUE(r.DrawFrame());  // broken.jpg: nothing drawn, no pause
        EXPECT_EQ(r.CurrentIndex, 1);
        EXPECT_TRUE(pacer.pauses.empty());
        EXPECT_TRUE(canvas.WindowShows({0, 0, 160, 120}, 0xA, kBackground));
        ASSERT_TRUE(r.DrawFrame());
        EXPECT_TRUE(canvas.WindowShows({0, 0, 160, 120}, 0xB, kBackground));
        EXPECT_EQ(pacer.pauses, goodPauses);
        ASSERT_TRUE(r.DrawFrame());
        EXPECT_TRUE(canvas.WindowShows({0, 0, 160, 120}, 0xA, kBackground));
    }
    EXPECT_EQ(canvas.framesEnded, 5);
    EXPECT_EQ(told, 0);
}

// With no picture that can be read, the frames show the background at the
// show's pace, and the owner hears it once.
TEST(TSaverThread, WithNoReadablePictureTheBackgroundKeepsThePaceAndTheOwnerIsToldOnce)
{
    PreviewSettings s = ThreePictures();
    s.Pictures = {"broken.jpg", "missing.bmp"};
    PixelCanvas canvas(kArea);
    ClockRandomSource random(9);
    RecordingPacer pacer;
    TSaverThread r(s, canvas, kDrawArea, kArea, random, pacer);
    int told = 0;
    r.OnNoPictureReadable = [&] { ++told; };
    ASSERT_TRUE(r.DrawFrame());
    EXPECT_TRUE(pacer.pauses.empty()) << "the first picture's turn goes to the second";
    EXPECT_EQ(told, 0);
    for (int frame = 0; frame < 3; ++frame) {
        pacer.pauses.clear();
        ASSERT_TRUE(r.DrawFrame());
        EXPECT_TRUE(canvas.WindowShows({}, 0, kBackground));
        ASSERT_FALSE(pacer.pauses.empty());
        EXPECT_EQ(pacer.pauses.back(), 5000);
    }
    EXPECT_EQ(told, 1);
}

// A picture that cannot be had now (no memory for it) gives its turn to the
// next one at once, and is shown at its next turn: only data that is no
// picture leaves the show for good.
TEST(TSaverThread, APictureNotHadForAPassingCauseIsShownAtItsNextTurn)
{
    PixelCanvas canvas(kArea);
    canvas.pictures["a.jpg"] = {{160, 120}, 0xA};
    canvas.pictures["b.bmp"] = {{160, 120}, 0xB};
    canvas.pictures["c.jpeg"] = {{160, 120}, 0xC};
    canvas.notNow["a.jpg"] = 1;
    ClockRandomSource random(9);
    RecordingPacer pacer;
    TSaverThread r(ThreePictures(), canvas, kDrawArea, kArea, random, pacer);
    int told = 0;
    r.OnNoPictureReadable = [&] { ++told; };

    ASSERT_TRUE(r.DrawFrame());  // a.jpg: not had; nothing drawn, no pause
    EXPECT_EQ(r.CurrentIndex, 0);
    EXPECT_TRUE(pacer.pauses.empty());
    const std::uint32_t want[] = {0xB, 0xC, 0xA, 0xB};
    for (std::uint32_t colour : want) {
        ASSERT_TRUE(r.DrawFrame());
        EXPECT_TRUE(canvas.WindowShows({0, 0, 160, 120}, colour, kBackground)) << std::hex << colour;
    }
    EXPECT_EQ(canvas.loads["a.jpg"], 2);
    EXPECT_EQ(told, 0);
}

// When no picture can be had now, one round of attempts is followed by the
// interval with the screen as it is (the background, at the start), not by
// attempts every few milliseconds; the pictures come once they can be had.
// A picture that is no picture at all is not counted in the round.
TEST(TSaverThread, WhenNoPictureCanBeHadNowTheScreenStaysForTheInterval)
{
    PreviewSettings s = ThreePictures();
    s.Pictures = {"a.jpg", "broken.jpg", "b.bmp"};
    PixelCanvas canvas(kArea);
    canvas.pictures["a.jpg"] = {{160, 120}, 0xA};
    canvas.pictures["b.bmp"] = {{160, 120}, 0xB};
    canvas.notNow["a.jpg"] = 2;
    canvas.notNow["b.bmp"] = 2;
    ClockRandomSource random(9);
    RecordingPacer pacer;
    TSaverThread r(s, canvas, kDrawArea, kArea, random, pacer);
    int told = 0;
    r.OnNoPictureReadable = [&] { ++told; };

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        pacer.pauses.clear();
        ASSERT_TRUE(r.DrawFrame());  // a.jpg: not had
        ASSERT_TRUE(r.DrawFrame());  // broken.jpg: no picture
        EXPECT_TRUE(pacer.pauses.empty());
        ASSERT_TRUE(r.DrawFrame());  // b.bmp: not had either: the round is over
        EXPECT_EQ(pacer.pauses, std::vector<std::int64_t>{5000});
        EXPECT_TRUE(canvas.WindowShows({}, 0, kBackground));
    }
    EXPECT_EQ(canvas.windowFills, 1) << "the background is filled once, at the start";
    EXPECT_EQ(canvas.copies, 0);
    ASSERT_TRUE(r.DrawFrame());
    EXPECT_TRUE(canvas.WindowShows({0, 0, 160, 120}, 0xA, kBackground));
    ASSERT_TRUE(r.DrawFrame());  // broken.jpg: skipped without a decode
    ASSERT_TRUE(r.DrawFrame());
    EXPECT_TRUE(canvas.WindowShows({0, 0, 160, 120}, 0xB, kBackground));
    EXPECT_EQ(canvas.loads["broken.jpg"], 1);
    EXPECT_EQ(told, 0);
}

// Every picture fails, each the same way every time; the canvas notes when,
// on the pacer's clock, a picture was asked for and a frame was composed.
class FailingCanvas : public ICanvasTarget {
public:
    FailingCanvas(const RecordingPacer& pacer, bool passing) : pacer_(pacer), passing_(passing) {}

    void FillWindow(const Rect&, std::uint32_t) override {}
    std::optional<Size> LoadPicture(const std::string&) override
    {
        loadsUs.push_back(pacer_.nowUs);
        if (passing_)
            throw std::bad_alloc();  // not to be had now: tried again later
        return std::nullopt;         // no picture: not tried again
    }
    void ComposeBackBuffer(Size, std::uint32_t, const std::optional<Rect>&) override
    {
        composedUs.push_back(pacer_.nowUs);
    }
    void CopyFromBackBuffer(const BlockCopy&) override {}
    void EndFrame() override {}

    std::vector<std::int64_t> loadsUs;
    std::vector<std::int64_t> composedUs;

private:
    const RecordingPacer& pacer_;
    bool passing_;
};

// The shortest time between an event and the one `apart` events later.
std::int64_t ShortestSpan(const std::vector<std::int64_t>& timesUs, std::size_t apart)
{
    std::int64_t shortest = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i + apart < timesUs.size(); ++i)
        shortest = std::min(shortest, timesUs[i + apart] - timesUs[i]);
    return shortest;
}

// However short the interval, a show whose pictures all fail never spins: on
// the pacer's clock, over a simulated minute of the run with its frame
// delays, each round of attempts at the pictures (or each frame of the
// background, when no picture can be read) comes a second after the one
// before at the soonest, and a longer interval keeps its length.
TEST(TSaverThread, PicturesThatAllFailAreTriedOnceASecondAtMostWhateverTheInterval)
{
    struct Case {
        const char* what;
        bool passing;      // the pictures cannot be had now, else they are no pictures
        bool transitions;  // every transition ticked, else none
        int intervalSeconds;
    };
    const Case cases[] = {
        {"not had now, interval 0, no transition", true, false, 0},
        {"not had now, interval 0, transitions", true, true, 0},
        {"not had now, interval 3", true, false, 3},
        {"no pictures, interval 0, no transition", false, false, 0},
        {"no pictures, interval 0, transitions", false, true, 0},
        {"no pictures, interval 3", false, false, 3},
    };
    constexpr std::int64_t kRunUs = 60'000'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PreviewSettings s = ThreePictures();
        s.IntervalSeconds = c.intervalSeconds;
        if (!c.transitions)
            s.Transitions = {};
        RecordingPacer pacer;
        pacer.stopAtUs = kRunUs;
        FailingCanvas canvas(pacer, c.passing);
        ClockRandomSource random(9);
        TSaverThread r(s, canvas, kDrawArea, kArea, random, pacer);
        r.Execute();
        ASSERT_GE(pacer.nowUs, kRunUs) << "the run ended early";
        const std::int64_t roundUs = std::max<std::int64_t>(c.intervalSeconds, 1) * 1'000'000;
        const std::size_t pictures = s.Pictures.size();
        if (c.passing) {
            // Counted per simulated second: one round of three attempts.
            EXPECT_LE(canvas.loadsUs.size(), pictures * static_cast<std::size_t>(kRunUs / roundUs + 1));
            EXPECT_GE(canvas.loadsUs.size(), pictures * static_cast<std::size_t>(kRunUs / roundUs / 2))
                << "the pictures are still tried again";
            EXPECT_GE(ShortestSpan(canvas.loadsUs, pictures), roundUs);
            EXPECT_TRUE(canvas.composedUs.empty());
        } else {
            EXPECT_EQ(canvas.loadsUs.size(), pictures) << "no picture is decoded again";
            EXPECT_LE(canvas.composedUs.size(), static_cast<std::size_t>(kRunUs / roundUs + 1));
            EXPECT_GE(ShortestSpan(canvas.composedUs, 1), roundUs);
        }
    }
}

TEST(TSaverThread, WithNoTransitionTickedThePicturesChangeAtOnce)
{
    PreviewSettings s = ThreePictures();
    s.Transitions = {};
    s.IntervalSeconds = 2;
    PixelCanvas canvas(kArea);
    canvas.pictures["a.jpg"] = {{160, 120}, 0xA};
    ClockRandomSource random(9);
    RecordingPacer pacer;
    TSaverThread r(s, canvas, kDrawArea, kArea, random, pacer);
    ASSERT_TRUE(r.DrawFrame());
    EXPECT_EQ(canvas.copies, 1);
    EXPECT_EQ(pacer.pauses, (std::vector<std::int64_t>{0, 2000}));
    EXPECT_TRUE(canvas.WindowShows({0, 0, 160, 120}, 0xA, kBackground));
}

TEST(TSaverThread, AStopDuringATransitionEndsTheFrameAndTheRun)
{
    PixelCanvas canvas(kArea);
    ClockRandomSource random(9);
    RecordingPacer pacer(10);  // stop after ten pauses, inside the first transition
    TSaverThread r(ThreePictures(), canvas, kDrawArea, kArea, random, pacer);
    r.Execute();
    EXPECT_EQ(pacer.pauses.size(), 10u);
    EXPECT_EQ(canvas.framesEnded, 1);
}

TEST(TSaverThread, IntervalPauseIsSixtyFourBitAndNeverNegative)
{
    EXPECT_EQ(IntervalMs(0), 0);
    EXPECT_EQ(IntervalMs(-3), 0);
    EXPECT_EQ(IntervalMs(5), 5000);
    EXPECT_EQ(IntervalMs(3'000'000), 3'000'000'000LL);
    EXPECT_GT(IntervalMs(std::numeric_limits<std::int64_t>::max()), 0);
}

// Terminate ends an interval of years at once and WaitFor waits for the
// thread, after which the canvas is no longer used.
TEST(TSaverThread, TerminateEndsALongIntervalAndTheThread)
{
    PixelCanvas canvas(kArea);
    PreviewSettings s = ThreePictures();
    s.Transitions = {};
    s.IntervalSeconds = 100'000'000;
    TSaverThread thread(s, canvas, kDrawArea, kArea);
    EXPECT_EQ(thread.FrameDelay, 5);
    thread.Start();
    while (canvas.copies.load() == 0)
        std::this_thread::yield();
    thread.Terminate();
    thread.WaitFor();
    EXPECT_EQ(canvas.framesEnded, 1);
    EXPECT_EQ(thread.LastError(), "");
    thread.Start();  // a terminated thread does not start again
    thread.WaitFor();
    EXPECT_EQ(canvas.framesEnded, 1);
}

// The paint of the window widens the area that the frames draw on; a paint
// inside it changes nothing.
TEST(TSaverBasics, IncludeRectWidensTheDrawArea)
{
    PixelCanvas canvas(kArea);
    TSaverBasics basics(canvas, Rect{0, 0, 100, 80});
    EXPECT_EQ(basics.FrameDelay, 1);
    basics.IncludeRect({10, 10, 50, 50});
    EXPECT_EQ(basics.DrawArea(), (Rect{0, 0, 100, 80}));
    basics.IncludeRect({60, 70, 160, 120});
    EXPECT_EQ(basics.DrawArea(), (Rect{0, 0, 160, 120}));
    basics.IncludeRect({});
    EXPECT_EQ(basics.DrawArea(), (Rect{0, 0, 160, 120}));
}

TEST(StopSignal, PauseReturnsFalseOnceStopped)
{
    StopSignal stop;
    EXPECT_TRUE(stop.Pause(1));
    stop.RequestStop();
    EXPECT_FALSE(stop.Pause(std::numeric_limits<std::int64_t>::max()));
    EXPECT_TRUE(stop.StopRequested());
}

}  // namespace
}  // namespace preview
