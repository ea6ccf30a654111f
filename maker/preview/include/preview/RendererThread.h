// RendererThread.h - the renderer on a thread of its own.
//   RendererThread : owns the thread, its stop signal and its random source;
//                    Stop (and the destructor) ends the pause or transition in
//                    progress and waits for the thread, so the canvas is never
//                    used after the owner lets it go
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "preview/CanvasTarget.h"
#include "preview/Pacer.h"
#include "preview/PreviewSettings.h"
#include "preview/Random.h"
#include "preview/SaverRenderer.h"

namespace preview {

class RendererThread {
public:
    // The canvas must outlive this object (or at least its Stop).
    RendererThread(PreviewSettings settings, Size area, Size screen, ICanvasTarget& canvas);
    ~RendererThread();
    RendererThread(const RendererThread&) = delete;
    RendererThread& operator=(const RendererThread&) = delete;

    // Starts the frames; a second call does nothing.
    void Start();
    // Requests the end and waits for the thread; safe to call more than once.
    void Stop();

    // The message of an error that ended the frames early; empty when none.
    std::string LastError() const;

private:
    void Body();

    ClockRandomSource random_;
    StopSignal stop_;
    SaverRenderer renderer_;
    std::thread thread_;
    mutable std::mutex errorMutex_;
    std::string error_;
};

}  // namespace preview
