#include "preview/SaverRenderer.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "preview/Placement.h"
#include "rtl/ScopeExit.h"

namespace preview {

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

SaverRenderer::SaverRenderer(PreviewSettings settings, Size area, Size screen, ICanvasTarget& canvas,
                             IRandomSource& random, IPacer& pacer)
    : settings_(std::move(settings)), area_(area), screen_(screen), canvas_(canvas), random_(random), pacer_(pacer),
      pictures_(static_cast<int>(settings_.pictures.size()), settings_.inOrder, random),
      transitions_(settings_.transitions, random)
{}

bool SaverRenderer::DrawFrame()
{
    const int index = pictures_.NextImageIndex();
    std::optional<Size> picture;
    if (index >= 0) {
        // A decoder error counts as a picture that cannot be read: its turn
        // shows the background and the show goes on.
        try {
            picture = canvas_.LoadPicture(settings_.pictures[static_cast<std::size_t>(index)]);
        } catch (const std::exception&) {
            picture.reset();
        }
    }

    rtl::ScopeExit endFrame([this] { canvas_.EndFrame(); });
    const Rect whole{0, 0, area_.width, area_.height};
    if (firstFrame_)
        canvas_.FillWindow(whole, settings_.backgroundColor);

    std::optional<Rect> place;
    if (picture)
        place = PlacePicture(*picture, screen_, area_, settings_.originalSize);
    canvas_.ComposeBackBuffer(area_, settings_.backgroundColor, place);

    const std::optional<Transition> transition = transitions_.NextTransition();
    const std::vector<TransitionStep> plan =
        transition ? PlanTransition(*transition, area_, StepSizesForWidth(area_.width), random_)
                   : PlanInstantChange(area_);
    bool going = ApplyTransition(plan, canvas_, pacer_);

    firstFrame_ = false;
    if (going)
        going = pacer_.Pause(IntervalMs(settings_.intervalSeconds));
    return going;
}

void SaverRenderer::Run()
{
    canvas_.BeginRun();
    rtl::ScopeExit endRun([this] { canvas_.EndRun(); });
    while (!pacer_.StopRequested()) {
        if (!DrawFrame())
            break;
        if (!pacer_.Pause(kFrameDelayMs))
            break;
    }
}

}  // namespace preview
