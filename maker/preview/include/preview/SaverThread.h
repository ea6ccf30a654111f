// SaverThread.h - the slideshow: one frame after another onto a canvas.
//   ApplyTransition : runs a plan of block copies with its pauses
//   IntervalMs      : the pause after a frame's transition
//   TSaverThread    : the frame loop of TSaverBasics drawing the show: picks
//                     the picture (NextImageIndex) and the transition
//                     (NextTransition), composes the frame and shows it
//
// Each frame decodes its picture afresh (into the canvas's PictureBitmap) and
// composes the whole next screen in its BackBuffer before the transition, so
// the transition only copies blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "preview/CanvasTarget.h"
#include "preview/Pacer.h"
#include "preview/PreviewSettings.h"
#include "preview/Random.h"
#include "preview/SaverBasics.h"
#include "preview/Transition.h"

namespace preview {

// Applies the copies of each step and ends the step on the canvas (when it
// copied anything), then pauses until the start of the plan
// plus the pauses of all steps so far, so the transition takes its nominal
// time however long the copies take or a pause oversleeps (unless the copies
// alone take longer). Stops early (false) when a stop is requested, leaving
// the remaining steps undone.
bool ApplyTransition(const std::vector<TransitionStep>& plan, ICanvasTarget& canvas, IPacer& pacer);

// The interval pause in milliseconds: none for 0 or less, and never overflowing.
std::int64_t IntervalMs(std::int64_t intervalSeconds);

// The shortest pause after a round in which no picture could be shown,
// whatever the interval: pictures that keep failing cost one round of
// attempts a second, never a busy processor.
inline constexpr std::int64_t kFailedRoundPauseMs = 1000;

// The pause after a round in which no picture was shown: the interval, and
// at least kFailedRoundPauseMs.
std::int64_t FailedRoundPauseMs(std::int64_t intervalSeconds);

class TSaverThread final : public TSaverBasics {
public:
    static constexpr int kFrameDelayMs = 5;  // FrameDelay: the pause between frames

    // settings: the show, taken once. drawArea: the window's client area,
    // (0, 0, W, H); screen: the screen's size, against which "Original"
    // measures the pictures. The canvas must outlive the thread. The draws
    // come from a random source of its own, seeded from the clock, and the
    // pauses from its own StopSignal.
    TSaverThread(PreviewSettings settings, ICanvasTarget& canvas, Rect drawArea, Size screen);
    // The same with the random source and the pacer given (tests); both must
    // outlive the renderer.
    TSaverThread(PreviewSettings settings, ICanvasTarget& canvas, Rect drawArea, Size screen, IRandomSource& random,
                 IPacer& pacer);
    ~TSaverThread() override;

    // Shows the next picture with the next transition, then pauses for the
    // interval; with no transition ticked the picture replaces the last at
    // once. A picture whose data the decoder cannot read gives up its turn
    // at once (the frame draws nothing and the next picture follows); it is
    // not decoded again. When no picture can be read, each frame shows the
    // background, pausing for the interval but at least
    // kFailedRoundPauseMs, and OnNoPictureReadable is called once. A
    // picture that cannot be had now for a passing cause (the canvas
    // throws: no memory, a file that cannot be read now, a decoder that
    // cannot work now) gives up its turn the same way but keeps its later
    // turns; when every picture that may be read has failed so in a row, the
    // frame leaves the screen as it is for the interval (at least
    // kFailedRoundPauseMs), and the pictures are tried again after it. False
    // when termination was asked for during the frame.
    bool DrawFrame() override;

    // The number of the next frame's picture; -1 when there are no pictures.
    // In order: 0 for the first frame, then each following one, and 0 again
    // after the last. At random: a draw from ImageBag, refilled with every
    // picture when empty; after the first draw a draw never gives the
    // picture just drawn when there are two or more.
    int NextImageIndex();

    // Called on the renderer's thread, once, when every picture has failed
    // to be read. Set it before Start.
    std::function<void()> OnNoPictureReadable;
    // The next transition drawn from TransitionBag, refilled with the ticked
    // transitions when empty; none when no transition is ticked.
    std::optional<Transition> NextTransition();

    // --- the show's state: the running thread's own, read it only while no
    // thread runs (tests drive frames on their own thread) ---------------------
    bool InOrder;                    // pictures in list order, else at random
    int LastIndex;                   // number of pictures - 1
    int CurrentIndex = 0;            // the picture of the frame in progress or last shown
    bool FirstFrame = true;          // true until a frame has shown a picture or the background
    std::vector<int> ImageBag;       // pictures still to come in this cycle (at random)
    std::vector<int> TransitionBag;  // transitions still to come in this cycle

private:
    // The picture of the list at index, decoded; nothing when it cannot be
    // read (marked in unreadable_ when that is for good).
    std::optional<Size> LoadReadablePicture(int index);
    // The frame of a picture that cannot be had now (see DrawFrame).
    bool PictureNotHadNow();

    PreviewSettings settings_;
    Size screen_;
    std::unique_ptr<IRandomSource> ownRandom_;
    IRandomSource& random_;
    bool picked_ = false;           // a picture was drawn for a frame
    std::vector<bool> unreadable_;  // per picture: its data is no picture the decoder can read
    int unreadableCount_ = 0;
    int notHadInARow_ = 0;  // pictures not had for a passing cause since one was shown
    bool noneReadableTold_ = false;
};

}  // namespace preview
