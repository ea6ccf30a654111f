// Worker threads: the run, the interruptible pause, the join before the owner
// goes, kept exceptions, Synchronize, and a worker drawing on a window that
// closes.
#include <vcl/Bitmap.h>
#include <vcl/Graphics.h>
#include <vcl/Thread.h>

#include "testsupport/Pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <thread>

using namespace vcl;
using testsupport::PumpFor;
using testsupport::PumpUntil;
using Clock = std::chrono::steady_clock;

namespace {

// A thread whose Execute is a function given by the test.
class FunctionThread : public TThread {
public:
    explicit FunctionThread(std::function<void(FunctionThread&)> body) : body_(std::move(body)) {}
    ~FunctionThread() override { TerminateAndWait(); }  // body_ is used by Execute

    using TThread::Synchronize;

protected:
    void Execute() override { body_(*this); }

private:
    std::function<void(FunctionThread&)> body_;
};

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

TEST(Thread, RunsExecuteAndJoins)
{
    std::atomic<int> runs{0};
    std::thread::id worker;
    FunctionThread t([&](FunctionThread&) {
        worker = std::this_thread::get_id();
        ++runs;
    });
    EXPECT_FALSE(t.Started());
    t.WaitFor();  // never started: returns at once
    t.Start();
    EXPECT_THROW(t.Start(), EThread);
    t.WaitFor();
    EXPECT_TRUE(t.Finished());
    EXPECT_EQ(runs, 1);
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(t.FatalException(), nullptr);
    EXPECT_EQ(t.FatalMessage(), "");
}

TEST(Thread, InterruptibleWaitReturnsOnTerminate)
{
    // Pauses of every length, up to the largest 64-bit value (an interval in
    // seconds times 1000 overflows 32 bits long before that).
    for (std::int64_t pause :
         {std::int64_t{60'000}, std::int64_t{2'147'483'648'000}, std::numeric_limits<std::int64_t>::max()}) {
        SCOPED_TRACE(pause);
        std::atomic<bool> waiting{false};
        std::atomic<bool> sawTerminate{false};
        FunctionThread t([&](FunctionThread& self) {
            waiting = true;
            sawTerminate = self.WaitForTerminate(pause);
        });
        t.Start();
        while (!waiting)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto start = Clock::now();
        t.Terminate();
        t.WaitFor();
        EXPECT_TRUE(sawTerminate);
        EXPECT_LT(SecondsSince(start), 10.0);  // far below the pause
    }

    // Without Terminate the pause lasts its time and reports false.
    FunctionThread quiet([](FunctionThread&) {});
    const auto start = Clock::now();
    EXPECT_FALSE(quiet.WaitForTerminate(60));
    EXPECT_GE(SecondsSince(start), 0.05);
    EXPECT_FALSE(quiet.WaitForTerminate(0));
    EXPECT_FALSE(quiet.WaitForTerminate(-5));
}

TEST(Thread, DestructorTerminatesAndJoins)
{
    std::atomic<bool> ended{false};
    {
        FunctionThread t([&](FunctionThread& self) {
            while (!self.WaitForTerminate(1'000'000'000)) {}
            ended = true;
        });
        t.Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(ended);
}

TEST(Thread, ExceptionsInExecuteAreKept)
{
    FunctionThread t([](FunctionThread&) { throw std::runtime_error("boom"); });
    t.Start();
    EXPECT_NO_THROW(t.WaitFor());
    ASSERT_NE(t.FatalException(), nullptr);
    EXPECT_EQ(t.FatalMessage(), "boom");
    EXPECT_THROW(std::rethrow_exception(t.FatalException()), std::runtime_error);

    FunctionThread odd([](FunctionThread&) { throw 42; });
    odd.Start();
    odd.WaitFor();
    EXPECT_EQ(odd.FatalMessage(), "Unknown exception in a thread");
}

TEST(Thread, SynchronizeRunsOnTheOwnerThread)
{
    const std::thread::id owner = std::this_thread::get_id();
    std::thread::id ranOn;
    int calls = 0;
    bool rethrown = false;
    int terminateEvents = 0;
    FunctionThread t([&](FunctionThread& self) {
        self.Synchronize([&] {
            ranOn = std::this_thread::get_id();
            ++calls;
        });
        try {
            self.Synchronize([] { throw std::runtime_error("in the owner"); });
        } catch (const std::runtime_error&) {
            rethrown = true;
        }
        // The second half is served by the owner's message loop.
        self.WaitForTerminate(50);
        self.Synchronize([&] { ++calls; });
    });
    t.OnTerminate = [&](rtl::TObject*) {
        EXPECT_EQ(std::this_thread::get_id(), owner);
        ++terminateEvents;
    };
    t.Start();
    PumpFor(std::chrono::milliseconds(300));
    t.WaitFor();
    EXPECT_EQ(ranOn, owner);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(rethrown);
    EXPECT_EQ(terminateEvents, 1);
    EXPECT_EQ(t.FatalException(), nullptr);
}

TEST(Thread, TerminateReleasesAWaitingSynchronize)
{
    // The owner is busy (no message loop, not in WaitFor): Terminate must
    // release the worker instead of leaving both waiting.
    std::atomic<bool> asked{false};
    std::atomic<int> result{-1};
    std::atomic<bool> ran{false};
    FunctionThread t([&](FunctionThread& self) {
        asked = true;
        result = self.Synchronize([&] { ran = true; }) ? 1 : 0;
    });
    t.Start();
    while (!asked)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    t.Terminate();
    t.WaitFor();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(ran);
    PumpFor(std::chrono::milliseconds(30));  // the withdrawn request is not run later either
    EXPECT_FALSE(ran);
}

namespace {

// A top-level window whose WM_DESTROY runs a hook (the owner joining its
// drawing thread there, as a preview window does).
struct TestWindow {
    static constexpr wchar_t kClass[] = L"LumoraGfxThreadTestWindow";
    std::function<void()> onDestroy;
    HWND hwnd = nullptr;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == WM_DESTROY) {
            auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            if (self && self->onDestroy)
                self->onDestroy();
        }
        if (msg == WM_ERASEBKGND)
            return 1;
        return DefWindowProcW(hwnd, msg, wp, lp);
    }

    TestWindow()
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        RegisterClassExW(&wc);
        hwnd = CreateWindowExW(0, kClass, L"drawing", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~TestWindow()
    {
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
    }
};

// Draws frames on `hwnd` through its own DC and back buffer, as the preview
// renderer does, until terminated. Counts the frames drawn.
void DrawFrames(FunctionThread& self, HWND hwnd, std::atomic<int>& frames)
{
    TBitmap back(320, 240, pf32bit);
    while (!self.Terminated()) {
        back.Canvas().Brush().SetColor(frames % 2 ? clRed : clBlue);
        back.Canvas().FillRect(Rect(0, 0, 320, 240));
        TWindowCanvas window(hwnd);
        if (window.HandleAllocated())
            window.CopyRect(Rect(0, 0, 320, 240), back.Canvas(), Rect(0, 0, 320, 240));
        ++frames;
        self.WaitForTerminate(2);
    }
}

}  // namespace

TEST(Thread, WorkerDrawingWhileItsWindowIsClosed)
{
    // The sound way: the window joins its worker while it is being destroyed.
    {
        TestWindow window;
        ASSERT_NE(window.hwnd, nullptr);
        std::atomic<int> frames{0};
        FunctionThread worker([&](FunctionThread& self) { DrawFrames(self, window.hwnd, frames); });
        bool joinedBeforeGone = false;
        window.onDestroy = [&] {
            worker.TerminateAndWait();
            joinedBeforeGone = worker.Finished() && IsWindow(window.hwnd);
        };
        worker.Start();
        EXPECT_TRUE(PumpUntil([&] { return frames > 0; }));
        DestroyWindow(window.hwnd);
        EXPECT_TRUE(joinedBeforeGone);
        EXPECT_GT(frames, 0);
        EXPECT_EQ(worker.FatalMessage(), "");
    }
    // The careless way: the window goes while the worker still draws; the
    // worker's drawing fails quietly and it is joined afterwards.
    {
        std::atomic<int> frames{0};
        std::unique_ptr<FunctionThread> worker;
        {
            TestWindow window;
            worker = std::make_unique<FunctionThread>(
                [&frames, hwnd = window.hwnd](FunctionThread& self) { DrawFrames(self, hwnd, frames); });
            worker->Start();
            EXPECT_TRUE(PumpUntil([&] { return frames > 0; }));
        }
        const int atClose = frames;
        PumpUntil([&] { return frames > atClose; });
        EXPECT_GT(frames, atClose);  // still running, drawing on nothing
        worker->TerminateAndWait();
        EXPECT_TRUE(worker->Finished());
        EXPECT_EQ(worker->FatalMessage(), "");
    }
}
