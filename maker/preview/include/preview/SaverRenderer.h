// SaverRenderer.h - the slideshow: one frame after another onto a canvas.
//   ApplyTransition : runs a plan of block copies with its pauses
//   SaverRenderer   : picks the picture and the transition, composes the
//                     frame and shows it; Run is the renderer thread's body
//
// Each frame decodes its picture afresh and composes the whole next screen in
// the back buffer before the transition, so the transition only copies blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "preview/CanvasTarget.h"
#include "preview/Pacer.h"
#include "preview/PreviewSettings.h"
#include "preview/Random.h"
#include "preview/Schedulers.h"
#include "preview/Transition.h"

namespace preview {

// Applies the copies of each step and ends the step on the canvas (when it
// copied anything), then pauses until the start of the plan
// plus the pauses of all steps so far, so the transition takes its nominal
// time however long the copies take or a pause oversleeps (unless the copies
// alone take longer). Stops early (false) when a stop is requested, leaving
// the remaining steps undone.
bool ApplyTransition(const std::vector<TransitionStep>& plan, ICanvasTarget& canvas, IPacer& pacer);

class SaverRenderer {
public:
    static constexpr int kFrameDelayMs = 5;  // pause between frames

    // area: the drawing area (the window's client size); screen: the screen's
    // size, against which "Original" measures the pictures. The canvas, random
    // source and pacer must outlive the renderer.
    SaverRenderer(PreviewSettings settings, Size area, Size screen, ICanvasTarget& canvas, IRandomSource& random,
                  IPacer& pacer);

    // Shows the next picture with the next transition, then pauses for the
    // interval. A picture that cannot be read shows the background for its
    // turn; with no transition ticked the picture replaces the last at once.
    // False when a stop was requested during the frame.
    bool DrawFrame();

    // Frames until a stop is requested, with the frame delay between them.
    void Run();

    int CurrentIndex() const { return pictures_.CurrentIndex(); }

private:
    PreviewSettings settings_;
    Size area_;
    Size screen_;
    ICanvasTarget& canvas_;
    IRandomSource& random_;
    IPacer& pacer_;
    PictureScheduler pictures_;
    TransitionScheduler transitions_;
    bool firstFrame_ = true;
};

// The interval pause in milliseconds: none for 0 or less, and never overflowing.
std::int64_t IntervalMs(std::int64_t intervalSeconds);

}  // namespace preview
