#include "preview/SaverThread.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "preview/Placement.h"
#include "rtl/ScopeExit.h"

namespace preview {
namespace {

// Removes and returns the entry at a uniformly drawn position of the bag.
// With mayAvoid, the entry avoid is passed over when the bag holds others too
// (a draw uniform over the other positions, the same as drawing again until
// another entry comes, but bounded whatever the random source gives).
int DrawFrom(std::vector<int>& bag, IRandomSource& random, int avoid, bool mayAvoid)
{
    const auto found = std::find(bag.begin(), bag.end(), avoid);
    const bool skip = mayAvoid && found != bag.end() && bag.size() > 1;
    const std::size_t choices = skip ? bag.size() - 1 : bag.size();
    std::size_t at = std::min<std::size_t>(random.Below(static_cast<std::uint32_t>(choices)), choices - 1);
    if (skip && at >= static_cast<std::size_t>(found - bag.begin()))
        ++at;
    const int value = bag[at];
    bag.erase(bag.begin() + static_cast<std::ptrdiff_t>(at));
    return value;
}

}  // namespace

bool ApplyTransition(const std::vector<TransitionStep>& plan, ICanvasTarget& canvas, IPacer& pacer)
{
    // Each step ends at the start plus the pauses of all steps so far: a pause
    // that oversleeps, or copies that take long, shorten the pauses that
    // follow, and a step that is already late does not pause at all.
    std::int64_t dueUs = pacer.NowUs();
    for (const TransitionStep& step : plan) {
        if (pacer.StopRequested())
            return false;
        for (const BlockCopy& copy : step.copies)
            canvas.CopyFromBackBuffer(copy);
        if (!step.copies.empty())
            canvas.EndStep();
        dueUs += std::int64_t{std::max(step.sleepMs, 0)} * 1000;
        if (!pacer.PauseUntil(dueUs))
            return false;
    }
    return true;
}

std::int64_t IntervalMs(std::int64_t intervalSeconds)
{
    if (intervalSeconds <= 0)
        return 0;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max() / 1000;
    return (intervalSeconds > kMax ? kMax : intervalSeconds) * 1000;
}

std::int64_t FailedRoundPauseMs(std::int64_t intervalSeconds)
{
    return std::max(IntervalMs(intervalSeconds), kFailedRoundPauseMs);
}

TSaverThread::TSaverThread(PreviewSettings settings, ICanvasTarget& canvas, Rect drawArea, Size screen)
    : TSaverBasics(canvas, drawArea), InOrder(settings.InOrder),
      LastIndex(static_cast<int>(settings.Pictures.size()) - 1), settings_(std::move(settings)), screen_(screen),
      ownRandom_(std::make_unique<ClockRandomSource>()), random_(*ownRandom_)
{
    FrameDelay = kFrameDelayMs;
}

TSaverThread::TSaverThread(PreviewSettings settings, ICanvasTarget& canvas, Rect drawArea, Size screen,
                           IRandomSource& random, IPacer& pacer)
    : TSaverBasics(canvas, drawArea, &pacer), InOrder(settings.InOrder),
      LastIndex(static_cast<int>(settings.Pictures.size()) - 1), settings_(std::move(settings)), screen_(screen),
      random_(random)
{
    FrameDelay = kFrameDelayMs;
}

TSaverThread::~TSaverThread()
{
    // The thread draws through this object's DrawFrame: it ends before the members go.
    Terminate();
    WaitFor();
}

int TSaverThread::NextImageIndex()
{
    const int count = LastIndex + 1;
    if (count <= 0)
        return -1;
    if (InOrder)
        return !picked_ || CurrentIndex >= LastIndex ? 0 : CurrentIndex + 1;
    if (ImageBag.empty())
        for (int i = 0; i < count; ++i)
            ImageBag.push_back(i);
    return DrawFrom(ImageBag, random_, CurrentIndex, picked_ && count > 1);
}

std::optional<Size> TSaverThread::LoadReadablePicture(int index)
{
    const auto at = static_cast<std::size_t>(index);
    if (unreadable_.size() != settings_.Pictures.size())
        unreadable_.assign(settings_.Pictures.size(), false);
    if (unreadable_[at])
        return std::nullopt;  // decoded once in vain: not again
    // Only the canvas's answer that the data is no picture marks it for good;
    // what it throws (no memory now, a file that cannot be read now) passes.
    std::optional<Size> picture;
    try {
        picture = TargetCanvas.LoadPicture(settings_.Pictures[at]);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!picture) {
        unreadable_[at] = true;
        ++unreadableCount_;
    }
    return picture;
}

bool TSaverThread::PictureNotHadNow()
{
    // Its turn goes to the next picture at once while another may still be
    // had; once every picture that may be read has failed in a row, the
    // screen stays as it is for the interval, and for a second at least
    // with a short interval, so that a lasting shortage costs one round of
    // attempts a second at most, not one every few milliseconds.
    const int mayBeRead = LastIndex + 1 - unreadableCount_;
    if (++notHadInARow_ < mayBeRead)
        return !Terminated();
    notHadInARow_ = 0;
    if (FirstFrame) {
        const Rect drawArea = DrawArea();
        TargetCanvas.FillWindow(Rect{0, 0, drawArea.Width(), drawArea.Height()}, settings_.BackgroundColor);
        FirstFrame = false;
    }
    return Pacer().Pause(FailedRoundPauseMs(settings_.IntervalSeconds));
}

std::optional<Transition> TSaverThread::NextTransition()
{
    if (TransitionBag.empty())
        for (int n = 0; n < kTransitionCount; ++n)
            if (settings_.Transitions[static_cast<std::size_t>(n)])
                TransitionBag.push_back(n);
    if (TransitionBag.empty())
        return std::nullopt;
    return static_cast<Transition>(DrawFrom(TransitionBag, random_, -1, false));
}

bool TSaverThread::DrawFrame()
{
    const int index = NextImageIndex();
    std::optional<Size> picture;
    if (index >= 0) {
        CurrentIndex = index;
        picked_ = true;
        picture = LoadReadablePicture(index);
        if (picture) {
            notHadInARow_ = 0;
        } else if (!unreadable_[static_cast<std::size_t>(index)]) {
            return PictureNotHadNow();
        } else {
            // Its turn goes to the next picture at once, while any other
            // may still be read; when none can, the frame shows the
            // background at the show's pace, and the owner hears it once.
            if (unreadableCount_ <= LastIndex)
                return !Terminated();
            if (!noneReadableTold_) {
                noneReadableTold_ = true;
                if (OnNoPictureReadable)
                    OnNoPictureReadable();
            }
        }
    }

    rtl::ScopeExit endFrame([this] { TargetCanvas.EndFrame(); });
    const Rect drawArea = DrawArea();
    const Size area{drawArea.Width(), drawArea.Height()};
    const Rect whole{0, 0, area.width, area.height};
    if (FirstFrame)
        TargetCanvas.FillWindow(whole, settings_.BackgroundColor);

    std::optional<Rect> place;
    if (picture)
        place = PlacePicture(*picture, screen_, area, settings_.OriginalSize);
    TargetCanvas.ComposeBackBuffer(area, settings_.BackgroundColor, place);

    const std::optional<Transition> transition = NextTransition();
    const std::vector<TransitionStep> plan =
        transition ? PlanTransition(*transition, area, StepSizesForWidth(area.width), random_)
                   : PlanInstantChange(area);
    bool going = ApplyTransition(plan, TargetCanvas, Pacer());

    FirstFrame = false;
    // A frame of the background alone (no picture can be read) comes once a
    // second at most, whatever the interval.
    if (going)
        going = Pacer().Pause(picture ? IntervalMs(settings_.IntervalSeconds)
                                      : FailedRoundPauseMs(settings_.IntervalSeconds));
    return going;
}

}  // namespace preview
