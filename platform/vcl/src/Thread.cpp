// Worker threads.
#include <vcl/Thread.h>

#include <rtl/CallbackGuard.h>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace vcl {

namespace {

constexpr UINT kServeRequests = WM_APP + 0x51;
constexpr wchar_t kSyncWindowClass[] = L"LumoraThreadSync";

// 100 years: long enough to mean "forever", short enough that a deadline on
// the steady clock cannot overflow.
constexpr std::int64_t kLongestWait = 100LL * 365 * 24 * 60 * 60 * 1000;

}  // namespace

// The creating thread becomes the owner, and the sync window is made on it, so kServeRequests
// messages reach that thread's message loop.
TThread::TThread() : ownerThreadId_(GetCurrentThreadId())
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TThread::SyncWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kSyncWindowClass;
    RegisterClassExW(&wc);  // fails harmlessly when the class exists
    syncWindow_ = CreateWindowExW(0, kSyncWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    // If the window could not be made, syncWindow_ stays null and Synchronize calls are served
    // only while the owner sits in WaitFor.
    if (syncWindow_)
        SetWindowLongPtrW(syncWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TThread::~TThread()
{
    // The worker is stopped and joined first, so nothing can still queue requests against this
    // object when the window is released.
    TerminateAndWait();
    if (syncWindow_) {
        // Clearing the back pointer makes any kServeRequests message still queued find a null self
        // and do nothing.
        SetWindowLongPtrW(syncWindow_, GWLP_USERDATA, 0);
        if (OnOwnerThread())
            DestroyWindow(syncWindow_);
        else
            PostMessageW(syncWindow_, WM_CLOSE, 0, 0);  // only its own thread may destroy it
    }
}

LRESULT CALLBACK TThread::SyncWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Self is null once the destructor has cleared GWLP_USERDATA.
    auto* self = reinterpret_cast<TThread*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return rtl::GuardCallback(self, LRESULT{0}, [&] {
        if (message != kServeRequests)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        if (self)
            self->ServeRequests();  // each request keeps its own exception for its caller
        return LRESULT{0};
    });
}

void TThread::Start()
{
    std::lock_guard lock(mutex_);
    // Start may succeed only once; started_ is set after the thread exists, so a std::thread
    // failure leaves the object startable again.
    if (started_)
        throw EThread("The thread has already been started");
    try {
        thread_ = std::thread([this] { rtl::GuardCallback(this, [this] { Run(); }); });
    } catch (const std::system_error& e) {
        throw EThread("Cannot start a thread: %s", {e.what()});
    }
    started_ = true;
}

// The thread's body: Execute's error is kept for the owner (FatalException);
// the guard around it takes anything else.
void TThread::Run()
{
    try {
        Execute();
    } catch (...) {
        std::lock_guard lock(mutex_);
        fatal_ = std::current_exception();
    }
    // OnTerminate is run on the owner with evenIfTerminated set, because a plain Synchronize would
    // be refused after Terminate.
    if (OnTerminate) {
        try {
            RunOnOwner([this] { OnTerminate(this); }, true);
        } catch (...) {
            std::lock_guard lock(mutex_);
            // An error from Execute takes precedence over one raised by OnTerminate.
            if (!fatal_)
                fatal_ = std::current_exception();
        }
    }
    std::lock_guard lock(mutex_);
    // Finished_ is set only after OnTerminate has returned, so WaitFor cannot return while that
    // callback is still pending.
    finished_ = true;
    changed_.notify_all();
}

void TThread::Terminate()
{
    {
        std::lock_guard lock(mutex_);
        // Only a flag: Execute must poll Terminated itself. The notify wakes WaitForTerminate and
        // any worker blocked in RunOnOwner, which then withdraws an untaken request.
        terminated_ = true;
        changed_.notify_all();
    }
    TerminatedSet();
}

bool TThread::Terminated() const
{
    std::lock_guard lock(mutex_);
    return terminated_;
}

bool TThread::Finished() const
{
    std::lock_guard lock(mutex_);
    return finished_;
}

std::exception_ptr TThread::FatalException() const
{
    std::lock_guard lock(mutex_);
    return fatal_;
}

std::string TThread::FatalMessage() const
{
    // The stored exception is rethrown only to read what(); no error gives an empty string.
    std::exception_ptr error = FatalException();
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown exception in a thread";
    }
}

void TThread::WaitFor()
{
    {
        std::unique_lock lock(mutex_);
        // WaitFor before Start returns at once.
        if (!started_)
            return;
        if (OnOwnerThread()) {
            // Serve the worker's Synchronize calls while waiting, or both
            // threads would wait for each other.
            while (!finished_) {
                changed_.wait(lock, [this] { return finished_ || NextRequest(); });
                if (NextRequest()) {
                    // The lock is dropped while serving, because ServeRequests takes mutex_ itself
                    // and the requested method may call back into this object.
                    lock.unlock();
                    ServeRequests();
                    lock.lock();
                }
            }
        } else {
            changed_.wait(lock, [this] { return finished_; });
        }
    }
    std::lock_guard join(joinMutex_);
    // JoinMutex_ keeps two waiters from joining at once; a thread cannot join itself, and a second
    // WaitFor finds the thread no longer joinable.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void TThread::TerminateAndWait()
{
    Terminate();
    WaitFor();
}

bool TThread::WaitForTerminate(std::int64_t milliseconds)
{
    std::unique_lock lock(mutex_);
    // Zero or a negative wait only polls the flag. For 5000 the deadline is now plus 5 s; values
    // above kLongestWait are clamped so the addition cannot overflow.
    if (milliseconds <= 0 || terminated_)
        return terminated_;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::min(milliseconds, kLongestWait));
    changed_.wait_until(lock, deadline, [this] { return terminated_; });
    return terminated_;
}

bool TThread::Synchronize(const std::function<void()>& method) { return RunOnOwner(method, false); }

bool TThread::RunOnOwner(const std::function<void()>& method, bool evenIfTerminated)
{
    // On the owner's thread the method simply runs inline.
    if (OnOwnerThread()) {
        method();
        return true;
    }
    // The request lives on this worker's stack and only its address is queued, so this call must
    // not return while the owner might still run it.
    SyncRequest request;
    request.method = &method;
    request.mustRun = evenIfTerminated;
    std::unique_lock lock(mutex_);
    if (terminated_ && !evenIfTerminated)
        return false;
    requests_.push_back(&request);
    changed_.notify_all();  // a WaitFor on the owner's thread serves it
    if (syncWindow_)
        PostMessageW(syncWindow_, kServeRequests, 0, 0);
    // A request the owner has already taken (running) is awaited to the end even after Terminate,
    // since its method refers to this stack frame.
    changed_.wait(lock, [&] { return request.done || (terminated_ && !evenIfTerminated && !request.running); });
    if (!request.done) {
        // Terminated before the owner took it: withdraw the request.
        requests_.erase(std::remove(requests_.begin(), requests_.end(), &request), requests_.end());
        return false;
    }
    // An exception thrown by the method on the owner surfaces here, on the worker.
    if (request.error)
        std::rethrow_exception(request.error);
    return true;
}

TThread::SyncRequest* TThread::NextRequest() const
{
    // After Terminate only mustRun requests (OnTerminate) are handed out; the rest wait to be
    // withdrawn by their callers. Callers hold mutex_.
    for (SyncRequest* request : requests_)
        if (request->mustRun || !terminated_)
            return request;
    return nullptr;
}

void TThread::ServeRequests()
{
    for (;;) {
        SyncRequest* request = nullptr;
        {
            std::lock_guard lock(mutex_);
            request = NextRequest();
            if (!request)
                return;
            requests_.erase(std::find(requests_.begin(), requests_.end(), request));
            // Marked running before the lock is released, so the worker will no longer withdraw
            // it.
            request->running = true;
        }
        std::exception_ptr error;
        try {
            (*request->method)();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        request->error = error;
        request->done = true;
        changed_.notify_all();
    }
}

}  // namespace vcl
