/*
 * Runs a frame loop on a thread of its own: Start launches ThreadBody, whose Execute calls
 * DrawFrame and pauses FrameDelay ms between frames until a stop is requested or a frame returns
 * false. Terminate and every pause go through one pacer, its own StopSignal unless one is given. A
 * thrown error ends the loop and is kept for LastError.
 */
#include "preview/SaverBasics.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "rtl/CallbackGuard.h"
#include "rtl/ScopeExit.h"

namespace preview {

TSaverBasics::TSaverBasics(ICanvasTarget& canvas, Rect drawArea, IPacer* pacer)
    : TargetCanvas(canvas), ownPacer_(pacer ? nullptr : std::make_unique<StopSignal>()),
      pacer_(pacer ? *pacer : *ownPacer_), drawArea_(drawArea)
{}

TSaverBasics::~TSaverBasics()
{
    Terminate();
    WaitFor();
}

void TSaverBasics::Start()
{
    // A second Start, or one after Terminate, does nothing.
    if (thread_.joinable() || Terminated())
        return;
    thread_ = std::thread([this] { rtl::GuardCallback(nullptr, [this] { ThreadBody(); }); });
}

void TSaverBasics::Terminate() { pacer_.RequestStop(); }

bool TSaverBasics::Terminated() const { return pacer_.StopRequested(); }

void TSaverBasics::WaitFor()
{
    // Joining from the loop's own thread would deadlock, so WaitFor called there returns without
    // joining.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

std::string TSaverBasics::LastError() const
{
    std::lock_guard lock(errorMutex_);
    return error_;
}

void TSaverBasics::Execute()
{
    TargetCanvas.BeginRun();
    // EndRun follows BeginRun even when a frame throws.
    rtl::ScopeExit endRun([this] { TargetCanvas.EndRun(); });
    while (!Terminated()) {
        if (!DrawFrame())
            break;
        if (FrameDelay > 0 && !pacer_.Pause(FrameDelay))
            break;
    }
    AfterRun();
}

// An error ends the frames and is kept for the owner (LastError); the guard
// around the thread's entry takes anything that keeping it throws.
void TSaverBasics::ThreadBody()
{
    try {
        Execute();
    } catch (const std::exception& e) {
        std::lock_guard lock(errorMutex_);
        error_ = e.what();
    } catch (...) {
        std::lock_guard lock(errorMutex_);
        error_ = "unknown error in the renderer";
    }
}

void TSaverBasics::IncludeRect(const Rect& rect)
{
    if (rect.IsEmpty())
        return;
    std::lock_guard lock(areaMutex_);
    // An empty area is replaced rather than merged, so its corner does not stretch the union:
    // empty plus (10,10,20,20) gives (10,10,20,20).
    if (drawArea_.IsEmpty()) {
        drawArea_ = rect;
        return;
    }
    drawArea_ = Rect{std::min(drawArea_.left, rect.left), std::min(drawArea_.top, rect.top),
                     std::max(drawArea_.right, rect.right), std::max(drawArea_.bottom, rect.bottom)};
}

Rect TSaverBasics::DrawArea() const
{
    std::lock_guard lock(areaMutex_);
    return drawArea_;
}

}  // namespace preview
