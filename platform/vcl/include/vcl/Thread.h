// Worker threads.
//   EThread   a thread that cannot be started
//   TThread   a worker: override Execute, Start it, Terminate it, WaitFor it
//
// Lifetime. The owner (the object or window that made the thread) stops it
// before it goes: Terminate asks Execute to end, WaitFor joins. ~TThread does
// both, but by then a derived class is already destroyed, so a derived class
// whose Execute uses its own members calls TerminateAndWait() at the start of
// its own destructor. A window that owns a drawing thread joins it before the
// window is destroyed (for instance in its WM_DESTROY handling).
//
// Errors. An exception that leaves Execute never crosses the thread's entry:
// it is kept and can be read with FatalException()/FatalMessage() after
// WaitFor. The entry itself runs through rtl::GuardCallback, like every
// callback of the layer.
//
// Waiting. WaitForTerminate(ms) is the worker's interruptible pause: it
// returns as soon as Terminate is called, so a long pause never delays the
// owner's join. Synchronize(f) runs f on the owner's thread (the thread that
// created the TThread), which must be running a message loop or be inside
// WaitFor; it gives up when Terminate is called first.
#pragma once

#include <rtl/Event.h>
#include <rtl/Exception.h>
#include <rtl/Object.h>

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace vcl {

class EThread : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

class TThread : public rtl::TObject {
public:
    // Made on the owner's thread; the thread itself starts with Start().
    TThread();
    // Terminates and joins (see the lifetime rule above). Destroy the object
    // on the thread that created it.
    ~TThread() override;

    // --- operations -------------------------------------------------------
    // Runs Execute on a new thread. Throws EThread when called twice or when
    // the system cannot start a thread.
    void Start();
    // Asks Execute to end: sets Terminated, wakes WaitForTerminate and a
    // waiting Synchronize, then calls TerminatedSet. Any thread may call it.
    void Terminate();
    // Waits until Execute has returned and joins the thread; on the owner's
    // thread it runs the worker's Synchronize calls meanwhile. Returns at
    // once when the thread was never started.
    void WaitFor();
    // Terminate, then WaitFor.
    void TerminateAndWait();

    // --- attributes -------------------------------------------------------
    bool Terminated() const;
    bool Started() const { return started_; }
    // True once Execute has returned (or thrown).
    bool Finished() const;
    // The exception that ended Execute, or null.
    std::exception_ptr FatalException() const;
    // Its message ("" when Execute ended normally).
    std::string FatalMessage() const;

    // The worker's pause: waits up to `milliseconds` or until Terminate is
    // called, whichever comes first. Returns Terminated(). Any 64-bit value
    // is safe; 0 or less returns at once.
    bool WaitForTerminate(std::int64_t milliseconds);

    // Runs on the owner's thread after Execute has ended (through the owner's
    // message loop or WaitFor).
    rtl::TNotifyEvent OnTerminate;

protected:
    // The thread's work. Check Terminated() often and pause with
    // WaitForTerminate.
    virtual void Execute() = 0;
    // Called by Terminate on the calling thread, after the flag is set.
    virtual void TerminatedSet() {}
    // Runs `method` on the owner's thread and waits for it; an exception it
    // throws is thrown here again. Returns false without running it when
    // Terminate comes first. Called on the owner's thread, it runs at once.
    bool Synchronize(const std::function<void()>& method);

private:
    struct SyncRequest {
        const std::function<void()>* method = nullptr;
        std::exception_ptr error;
        bool mustRun = false;  // runs even after Terminate (OnTerminate)
        bool running = false;
        bool done = false;
    };

    static LRESULT CALLBACK SyncWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Run();
    bool RunOnOwner(const std::function<void()>& method, bool evenIfTerminated);
    // Runs the queued Synchronize calls (owner's thread only).
    void ServeRequests();
    // The next request to run; after Terminate only those that must run.
    // Call with mutex_ held.
    SyncRequest* NextRequest() const;
    bool OnOwnerThread() const { return GetCurrentThreadId() == ownerThreadId_; }

    mutable std::mutex mutex_;
    std::mutex joinMutex_;  // one joiner at a time
    std::condition_variable changed_;
    std::deque<SyncRequest*> requests_;
    bool terminated_ = false;
    bool finished_ = false;
    bool started_ = false;
    std::exception_ptr fatal_;
    std::thread thread_;
    DWORD ownerThreadId_;
    HWND syncWindow_ = nullptr;  // message-only window on the owner's thread
};

}  // namespace vcl
