// SaverBasics.h - the show's frame loop on a thread of its own.
//   TSaverBasics : Execute runs DrawFrame until termination is asked for,
//                  with FrameDelay milliseconds between the frames, then
//                  AfterRun; Start runs Execute on a thread of its own,
//                  Terminate asks for the end (it cuts the pause or transition
//                  in progress short) and WaitFor waits for the thread
//
// The basics draw nothing (their DrawFrame is empty); TSaverThread draws the
// slideshow. A class that overrides DrawFrame or AfterRun ends the thread in
// its own destructor (Terminate, then WaitFor), before its members go.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "preview/CanvasTarget.h"
#include "preview/Geometry.h"
#include "preview/Pacer.h"

namespace preview {

class TSaverBasics {
public:
    // canvas: TargetCanvas, which must outlive the thread. drawArea: DrawArea,
    // in the canvas's coordinates, from (0, 0). pacer: the pauses and the
    // termination flag (tests give a recording one); none: a StopSignal of
    // the basics' own.
    TSaverBasics(ICanvasTarget& canvas, Rect drawArea, IPacer* pacer = nullptr);
    virtual ~TSaverBasics();
    TSaverBasics(const TSaverBasics&) = delete;
    TSaverBasics& operator=(const TSaverBasics&) = delete;

    // Runs Execute on a thread of its own; a second call, or one after
    // Terminate, does nothing.
    void Start();
    // Asks the frames to end: the pause or transition in progress ends at once.
    void Terminate();
    bool Terminated() const;
    // Waits for the thread Start began (at once when there is none).
    void WaitFor();
    // The message of an error that ended the thread's frames early; empty when none.
    std::string LastError() const;

    // The run: DrawFrame until termination is asked for (checked before each
    // frame), pausing FrameDelay milliseconds after each; then AfterRun. The
    // canvas's BeginRun and EndRun bracket it on the running thread.
    void Execute();
    // One frame; false when termination was asked for during it.
    virtual bool DrawFrame() { return !Terminated(); }
    // After the last frame.
    virtual void AfterRun() {}

    // DrawArea becomes the smallest rectangle that holds both. Any thread may
    // call it (the preview window's paint does).
    void IncludeRect(const Rect& rect);
    Rect DrawArea() const;

    // Milliseconds between frames.
    int FrameDelay = 1;

protected:
    IPacer& Pacer() const noexcept { return pacer_; }

    ICanvasTarget& TargetCanvas;

private:
    void ThreadBody();

    std::unique_ptr<StopSignal> ownPacer_;
    IPacer& pacer_;
    mutable std::mutex areaMutex_;
    Rect drawArea_;
    std::thread thread_;
    mutable std::mutex errorMutex_;
    std::string error_;
};

}  // namespace preview
