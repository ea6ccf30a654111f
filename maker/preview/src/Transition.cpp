#include "preview/Transition.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace preview {
namespace {

// Transition number of each flag in the files' order.
constexpr std::array<Transition, kTransitionCount> kFlagOrder = {
    Transition::BlindHorizental, Transition::BlindVertical, Transition::DissolveLarge, Transition::DissolveSmall,
    Transition::LinesHorizental, Transition::LinesVertical, Transition::ZoomIn,        Transition::ZoomOut,
    Transition::SlideDown,       Transition::SlideUp,       Transition::SlideLeft,     Transition::SlideRight,
    Transition::WipeDown,        Transition::WipeUp,        Transition::WipeLeft,      Transition::WipeRight,
};

constexpr std::array<std::string_view, kTransitionCount> kNames = {
    "SlideLeft",       "SlideRight",    "SlideDown",     "SlideUp",       "ZoomIn",   "ZoomOut",
    "BlindHorizental", "BlindVertical", "WipeLeft",      "WipeRight",     "WipeDown", "WipeUp",
    "LinesHorizental", "LinesVertical", "DissolveLarge", "DissolveSmall",
};

int Number(Transition t) { return static_cast<int>(t); }

// Collects the copies of one step. Every destination is clipped to the area;
// a destination clipped at its left or top edge takes its source along, and the
// source block is then moved inside the back buffer (which has the area's size),
// so no copy ever reads outside the composed picture.
class StepBuilder {
public:
    explicit StepBuilder(Size area) : area_(area) {}

    void Show(Point source, Rect dest)
    {
        const Rect clipped = Intersect(dest, Rect{0, 0, area_.width, area_.height});
        if (clipped.IsEmpty())
            return;
        int sx = source.x + (clipped.left - dest.left);
        int sy = source.y + (clipped.top - dest.top);
        sx = std::clamp(sx, 0, area_.width - clipped.Width());
        sy = std::clamp(sy, 0, area_.height - clipped.Height());
        step_.copies.push_back(BlockCopy{Point{sx, sy}, clipped});
    }

    void Reveal(Rect r) { Show(Point{r.left, r.top}, r); }

    // Reveals what lies in outer but not in inner, inner being inside outer
    // (or empty): up to four bands around inner. A step whose shown part only
    // grows copies just the part it adds, which leaves the window exactly as
    // copying the whole grown part would, at a fraction of the cost on large
    // screens.
    void RevealBetween(Rect outer, Rect inner)
    {
        outer = ClampToArea(outer);
        inner = ClampToArea(inner);
        if (inner.IsEmpty()) {
            Reveal(outer);
            return;
        }
        Reveal({outer.left, outer.top, outer.right, inner.top});
        Reveal({outer.left, inner.top, inner.left, inner.bottom});
        Reveal({inner.right, inner.top, outer.right, inner.bottom});
        Reveal({outer.left, inner.bottom, outer.right, outer.bottom});
    }

    void Finish(std::vector<TransitionStep>& plan, int sleepMs)
    {
        step_.sleepMs = sleepMs;
        plan.push_back(std::move(step_));
        step_ = TransitionStep{};
    }

private:
    // The rectangle with each side moved inside the area; unlike Intersect it
    // keeps the position of a rectangle that ends up empty.
    Rect ClampToArea(const Rect& r) const
    {
        return Rect{std::clamp(r.left, 0, area_.width), std::clamp(r.top, 0, area_.height),
                    std::clamp(r.right, 0, area_.width), std::clamp(r.bottom, 0, area_.height)};
    }

    Size area_;
    TransitionStep step_;
};

// The band numbers 0..count-1 in random order, each once.
std::vector<int> ShuffledBands(int count, IRandomSource& random)
{
    std::vector<int> bag;
    bag.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        bag.push_back(k);
    std::vector<int> order;
    order.reserve(bag.size());
    while (!bag.empty()) {
        const auto at = random.Below(static_cast<std::uint32_t>(bag.size()));
        const auto pos = std::min<std::size_t>(at, bag.size() - 1);
        order.push_back(bag[pos]);
        bag.erase(bag.begin() + static_cast<std::ptrdiff_t>(pos));
    }
    return order;
}

}  // namespace

Transition TransitionAtFlagIndex(int flagIndex)
{
    if (flagIndex < 0 || flagIndex >= kTransitionCount)
        throw std::out_of_range("transition flag index out of range");
    return kFlagOrder[static_cast<std::size_t>(flagIndex)];
}

int FlagIndexOf(Transition transition)
{
    for (int i = 0; i < kTransitionCount; ++i)
        if (kFlagOrder[static_cast<std::size_t>(i)] == transition)
            return i;
    throw std::out_of_range("unknown transition");
}

std::string_view TransitionName(Transition transition)
{
    const int n = Number(transition);
    if (n < 0 || n >= kTransitionCount)
        return {};
    return kNames[static_cast<std::size_t>(n)];
}

StepSizes StepSizesForWidth(int width)
{
    StepSizes s = width >= 1024 ? StepSizes{16, 16, 16, 12} : StepSizes{8, 8, 8, 6};
    if (width < 200)
        s = StepSizes{1, 1, 2, 2};
    return s;
}

int StepSleepMs(Transition transition)
{
    switch (transition) {
    case Transition::ZoomIn:
    case Transition::ZoomOut:
    case Transition::BlindHorizental:
    case Transition::BlindVertical:
        return 20;
    case Transition::LinesHorizental:
    case Transition::LinesVertical:
    case Transition::DissolveLarge:
    case Transition::DissolveSmall:
        return 4;
    default:
        return 2;
    }
}

std::vector<TransitionStep> PlanInstantChange(Size area)
{
    std::vector<TransitionStep> plan;
    if (area.width <= 0 || area.height <= 0)
        return plan;
    StepBuilder step(area);
    step.Reveal(Rect{0, 0, area.width, area.height});
    step.Finish(plan, 0);
    return plan;
}

std::vector<TransitionStep> PlanTransition(Transition transition, Size area, const StepSizes& sizes,
                                           IRandomSource& random)
{
    std::vector<TransitionStep> plan;
    const int W = area.width;
    const int H = area.height;
    if (W <= 0 || H <= 0)
        return plan;
    const int hx = std::max(1, sizes.hx);
    const int vy = std::max(1, sizes.vy);
    const int dx = std::max(1, sizes.dx);
    const int dy = std::max(1, sizes.dy);
    const int sleep = StepSleepMs(transition);
    StepBuilder step(area);

    // Runs body(i) for i = 0 .. last, one step each.
    auto each = [&](int last, auto body) {
        for (int i = 0; i <= last; ++i) {
            body(i);
            step.Finish(plan, sleep);
        }
    };

    // Runs steps i = 0 .. last, each showing shown(i), a part of the window
    // that only grows from step to step.
    auto grow = [&](int last, auto shown) {
        each(last, [&](int i) { step.RevealBetween(shown(i), shown(std::max(i - 1, 0))); });
    };

    switch (transition) {
    case Transition::SlideLeft:
        each(W / hx, [&](int i) { step.Show({W - i * hx, 0}, {0, 0, i * hx, H}); });
        break;
    case Transition::SlideRight:
        each(W / hx, [&](int i) { step.Show({0, 0}, {W - i * hx, 0, W, H}); });
        break;
    case Transition::SlideDown:
        each(H / vy, [&](int i) { step.Show({0, H - i * vy}, {0, 0, W, i * vy}); });
        break;
    case Transition::SlideUp:
        each(H / vy, [&](int i) { step.Show({0, 0}, {0, H - i * vy, W, H}); });
        break;
    case Transition::ZoomIn: {
        // Step i shows the rectangle of half-sides (i dx, i dy) around the centre.
        const int cx = W / 2;
        const int cy = H / 2;
        grow(H / dy, [&](int i) { return Rect{cx - i * dx, cy - i * dy, cx + i * dx, cy + i * dy}; });
        break;
    }
    case Transition::ZoomOut: {
        // Step i shows the four bands around the inner rectangle, so it adds
        // the ring between the last step's inner rectangle and its own; an
        // inner rectangle turned inside out leaves nothing unshown.
        auto inner = [&](int i) { return Rect{i * dx, i * dy, W - i * dx, H - i * dy}; };
        each(H / (2 * dy), [&](int i) { step.RevealBetween(inner(std::max(i - 1, 0)), inner(i)); });
        break;
    }
    case Transition::BlindHorizental:
        for (int k : ShuffledBands((H - dy) / dy + 1, random)) {
            step.Reveal({0, k * dy, W, k * dy + dy});
            step.Finish(plan, sleep);
        }
        break;
    case Transition::BlindVertical:
        for (int k : ShuffledBands((W - dx) / dx + 1, random)) {
            step.Reveal({k * dx, 0, k * dx + dx, H});
            step.Finish(plan, sleep);
        }
        break;
    // Step i of a wipe shows the part i steps wide (or high) from its edge.
    case Transition::WipeLeft:
        grow(W / hx, [&](int i) { return Rect{0, 0, i * hx, H}; });
        break;
    case Transition::WipeRight:
        grow(W / hx, [&](int i) { return Rect{W - i * hx, 0, W, H}; });
        break;
    case Transition::WipeDown:
        grow(H / vy, [&](int i) { return Rect{0, H - i * vy, W, H}; });
        break;
    case Transition::WipeUp:
        grow(H / vy, [&](int i) { return Rect{0, 0, W, i * vy}; });
        break;
    case Transition::LinesHorizental:
        each(W / dx, [&](int i) { step.Show({W - i * dx, H - i * dy}, {0, 0, i * dx, i * dy}); });
        break;
    case Transition::LinesVertical:
        each(W / dx, [&](int i) { step.Show({0, H - i * dy}, {W - i * dx, 0, W, i * dy}); });
        break;
    case Transition::DissolveLarge:
        each(H / dy, [&](int i) { step.Show({W - i * dx, 0}, {0, H - i * dy, i * dx, H}); });
        break;
    case Transition::DissolveSmall:
        each(H / dy, [&](int i) { step.Show({0, 0}, {W - i * dx, H - i * dy, W, H}); });
        break;
    }

    // Whatever the last step left, the window now shows the whole picture.
    step.Reveal({0, 0, W, H});
    step.Finish(plan, 0);
    return plan;
}

}  // namespace preview
