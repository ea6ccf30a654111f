// Schedulers.h - which picture and which transition come next.
//   PictureScheduler    : list order, or a random bag of the pictures
//   TransitionScheduler : a random bag of the ticked transitions
//
// A bag holds what is still to come in the current cycle: every entry is
// drawn once before any is drawn again, and an empty bag is refilled by the
// next draw.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "preview/Random.h"
#include "preview/Transition.h"

namespace preview {

class PictureScheduler {
public:
    // count pictures, shown in list order when inOrder, else at random.
    PictureScheduler(int count, bool inOrder, IRandomSource& random);

    // Index of the picture for the next frame; -1 when there are no pictures.
    // In order: 0, 1, ... count-1, 0, ... At random: a draw from the bag; a new
    // cycle never starts with the picture just shown (when there are two or more).
    int NextImageIndex();

    int CurrentIndex() const { return current_; }

private:
    int count_;
    bool inOrder_;
    IRandomSource& random_;
    bool firstFrame_ = true;
    int current_ = 0;
    std::vector<int> bag_;
};

class TransitionScheduler {
public:
    // ticked is indexed by transition number.
    TransitionScheduler(const std::array<bool, kTransitionCount>& ticked, IRandomSource& random);

    // The next transition drawn from the bag; none when no transition is ticked.
    std::optional<Transition> NextTransition();

private:
    std::array<bool, kTransitionCount> ticked_;
    IRandomSource& random_;
    std::vector<int> bag_;
};

}  // namespace preview
