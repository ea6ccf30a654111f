// Transition.h - the sixteen transitions as plans of block copies.
//   Transition          : the transition numbers 0..15 of the show
//   StepSizes           : step sizes chosen from the area's width
//   BlockCopy           : one copy from the back buffer onto the window
//   TransitionStep      : the copies of one step and the pause after them
//   PlanTransition      : every step of one transition for an area
//   PlanInstantChange   : the single whole copy used when no transition is ticked
//
// A plan copies blocks of the back buffer (the complete next picture, the
// size of the area) onto the window. Every plan ends with a copy of the whole
// back buffer, so a transition always ends on the complete picture, whatever
// the proportions of the area and whether its sides divide by the steps.
// Where a transition only widens the part of the picture already shown (the
// wipes and zooms), a step copies just the part it adds: the window looks the
// same after every step as if the whole shown part were copied again.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "preview/Geometry.h"
#include "preview/Random.h"

namespace preview {

// Numbered as the show runs them; the names are those of the option check boxes.
enum class Transition : int {
    SlideLeft = 0,
    SlideRight = 1,
    SlideDown = 2,
    SlideUp = 3,
    ZoomIn = 4,
    ZoomOut = 5,
    BlindHorizental = 6,
    BlindVertical = 7,
    WipeLeft = 8,
    WipeRight = 9,
    WipeDown = 10,
    WipeUp = 11,
    LinesHorizental = 12,
    LinesVertical = 13,
    DissolveLarge = 14,
    DissolveSmall = 15,
};

inline constexpr int kTransitionCount = 16;

// The project and media files keep the sixteen flags in the options dialog's
// field order, which differs from the numbers above: flag index -> transition.
Transition TransitionAtFlagIndex(int flagIndex);
int FlagIndexOf(Transition transition);

// The check box name of a transition ("SlideLeft", ...).
std::string_view TransitionName(Transition transition);

// Horizontal (hx), vertical (vy) and zoom, band and diagonal (dx, dy) steps.
struct StepSizes {
    int hx = 8;
    int vy = 8;
    int dx = 8;
    int dy = 6;
    friend bool operator==(const StepSizes&, const StepSizes&) = default;
};

// 8/8/8/6 for areas narrower than 1024, 16/16/16/12 from 1024 on, and
// 1/1/2/2 for areas narrower than 200 (the small preview of the display settings).
StepSizes StepSizesForWidth(int width);

// Copies the block of the back buffer whose top-left corner is source into
// dest on the window (same size, no stretching).
struct BlockCopy {
    Point source;
    Rect dest;
    friend bool operator==(const BlockCopy&, const BlockCopy&) = default;
};

struct TransitionStep {
    std::vector<BlockCopy> copies;  // may be empty (the first step of most transitions)
    int sleepMs = 0;                // pause after the copies
};

// Pause after each step of a transition: 2, 4 or 20 ms.
int StepSleepMs(Transition transition);

// Every step of the transition for an area of the given size. Destinations
// are clipped to the area, the source follows a clipped destination, and the
// source block is kept inside the back buffer. The last step copies the whole
// back buffer with no pause. random orders the bands of the two random kinds.
std::vector<TransitionStep> PlanTransition(Transition transition, Size area, const StepSizes& steps,
                                           IRandomSource& random);

// The pictures change at once: one copy of the whole back buffer.
std::vector<TransitionStep> PlanInstantChange(Size area);

}  // namespace preview
