#include "preview/Schedulers.h"

#include <algorithm>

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

PictureScheduler::PictureScheduler(int count, bool inOrder, IRandomSource& random)
    : count_(std::max(0, count)), inOrder_(inOrder), random_(random)
{}

int PictureScheduler::NextImageIndex()
{
    if (count_ == 0)
        return -1;
    const bool first = firstFrame_;
    firstFrame_ = false;
    if (inOrder_) {
        current_ = first ? 0 : (current_ + 1 >= count_ ? 0 : current_ + 1);
        return current_;
    }
    if (bag_.empty())
        for (int i = 0; i < count_; ++i)
            bag_.push_back(i);
    current_ = DrawFrom(bag_, random_, current_, !first && count_ > 1);
    return current_;
}

TransitionScheduler::TransitionScheduler(const std::array<bool, kTransitionCount>& ticked, IRandomSource& random)
    : ticked_(ticked), random_(random)
{}

std::optional<Transition> TransitionScheduler::NextTransition()
{
    if (bag_.empty())
        for (int n = 0; n < kTransitionCount; ++n)
            if (ticked_[static_cast<std::size_t>(n)])
                bag_.push_back(n);
    if (bag_.empty())
        return std::nullopt;
    return static_cast<Transition>(DrawFrom(bag_, random_, -1, false));
}

}  // namespace preview
