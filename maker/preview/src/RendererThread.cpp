#include "preview/RendererThread.h"

#include <exception>

#include "rtl/CallbackGuard.h"

namespace preview {

RendererThread::RendererThread(PreviewSettings settings, Size area, Size screen, ICanvasTarget& canvas)
    : renderer_(std::move(settings), area, screen, canvas, random_, stop_)
{}

RendererThread::~RendererThread() { Stop(); }

void RendererThread::Start()
{
    if (thread_.joinable() || stop_.StopRequested())
        return;
    thread_ = std::thread([this] { rtl::GuardCallback(nullptr, [this] { Body(); }); });
}

void RendererThread::Stop()
{
    stop_.RequestStop();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

std::string RendererThread::LastError() const
{
    std::lock_guard lock(errorMutex_);
    return error_;
}

// An error ends the frames and is kept for the owner (LastError); the guard
// around the thread's entry takes anything that keeping it throws.
void RendererThread::Body()
{
    try {
        renderer_.Run();
    } catch (const std::exception& e) {
        std::lock_guard lock(errorMutex_);
        error_ = e.what();
    } catch (...) {
        std::lock_guard lock(errorMutex_);
        error_ = "unknown error in the renderer";
    }
}

}  // namespace preview
