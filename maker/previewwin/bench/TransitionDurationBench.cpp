// How long each transition takes against its nominal duration (steps x pause),
// drawn off-screen through the preview's GDI canvas at full-HD and 4K sizes.
// Prints one line per transition and size: steps, nominal and measured
// milliseconds and their ratio; then, to tell where the time goes, the time
// of the copies alone (no pauses) and of the pauses alone (no copies), each
// as a ratio of the nominal duration, and the megabytes copied per step. The
// renderer paces a transition against deadlines, so it keeps its nominal
// duration as long as the copies alone take less. A measurement, not a test:
// it never fails on a time.
//
// Usage: preview_transition_bench [repeats] [window]
//   repeats: runs per transition (default 3; the median counts)
//   window:  draw on a topmost window over the whole screen instead, at the
//            screen's size (run it on a display of the size to measure)
#include <preview/Pacer.h>
#include <preview/Random.h>
#include <preview/SaverThread.h>
#include <preview/Transition.h>

#include <vcl/Bitmap.h>

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "previewwin/GdiCanvasTarget.h"

namespace {

double NowMs()
{
    static const double ticksPerMs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / ticksPerMs;
}

// The copies of every step, each step pushed to the screen, with no pause.
void CopiesOnly(const std::vector<preview::TransitionStep>& plan, preview::ICanvasTarget& canvas)
{
    for (const preview::TransitionStep& step : plan) {
        for (const preview::BlockCopy& copy : step.copies)
            canvas.CopyFromBackBuffer(copy);
        if (!step.copies.empty())
            canvas.EndStep();
    }
}

// Every pause of the plan, paced as the renderer paces it, with no copy.
void PausesOnly(const std::vector<preview::TransitionStep>& plan, preview::IPacer& pacer)
{
    std::int64_t due = pacer.NowUs();
    for (const preview::TransitionStep& step : plan) {
        due += std::int64_t{step.sleepMs} * 1000;
        pacer.PauseUntil(due);
    }
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A plain topmost window over the whole screen, shown and painted once.
HWND MakeScreenWindow()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PreviewBenchWindow";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"bench", WS_POPUP | WS_VISIBLE, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                  wc.hInstance, nullptr);
    const DWORD until = GetTickCount() + 300;
    MSG msg;
    while (GetTickCount() < until) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        Sleep(10);
    }
    return window;
}

// Runs every transition on the canvas, whose back buffer is the area's size.
void MeasureAll(preview::ICanvasTarget& canvas, preview::Size area, int repeats)
{
    canvas.BeginRun();
    canvas.ComposeBackBuffer(area, 0x00336699u, std::nullopt);
    preview::ClockRandomSource random;
    preview::StopSignal pacer;
    const preview::StepSizes steps = preview::StepSizesForWidth(area.width);
    for (int t = 0; t < preview::kTransitionCount; ++t) {
        const auto transition = static_cast<preview::Transition>(t);
        std::vector<double> full, copies, pauses;
        std::size_t stepCount = 0;
        double nominal = 0;
        double bytes = 0;
        for (int r = 0; r < repeats; ++r) {
            const auto plan = preview::PlanTransition(transition, area, steps, random);
            stepCount = plan.size();
            nominal = 0;
            bytes = 0;
            for (const auto& step : plan) {
                nominal += step.sleepMs;
                for (const auto& copy : step.copies)
                    bytes += 4.0 * copy.dest.Width() * copy.dest.Height();
            }
            double start = NowMs();
            preview::ApplyTransition(plan, canvas, pacer);
            full.push_back(NowMs() - start);
            start = NowMs();
            CopiesOnly(plan, canvas);
            copies.push_back(NowMs() - start);
            start = NowMs();
            PausesOnly(plan, pacer);
            pauses.push_back(NowMs() - start);
        }
        const double measured = Median(full);
        std::printf("%4dx%-5d %-16s %6zu %10.0f %10.1f %7.3f %7.3f %7.3f %8.2f\n", area.width, area.height,
                    std::string(preview::TransitionName(transition)).c_str(), stepCount, nominal, measured,
                    measured / nominal, Median(copies) / nominal, Median(pauses) / nominal,
                    bytes / 1e6 / static_cast<double>(stepCount));
        std::fflush(stdout);
    }
    canvas.EndFrame();
    canvas.EndRun();
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const int repeats = argc > 1 ? std::max(1, static_cast<int>(std::wcstol(argv[1], nullptr, 10))) : 3;
    const bool onWindow = argc > 2 && std::wstring(argv[2]) == L"window";
    timeBeginPeriod(1);
    std::printf("%-10s %-16s %6s %10s %10s %7s %7s %7s %8s   (%s)\n", "size", "transition", "steps", "nominal",
                "measured", "ratio", "copies", "pauses", "MB/step", onWindow ? "on a window" : "off-screen");
    if (onWindow) {
        HWND window = MakeScreenWindow();
        previewwin::GdiCanvasTarget canvas(window);
        MeasureAll(canvas, {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, repeats);
        DestroyWindow(window);
    } else {
        const preview::Size sizes[] = {{1920, 1080}, {3840, 2160}};
        for (const preview::Size area : sizes) {
            vcl::TBitmap screen(area.width, area.height, vcl::pf32bit);
            previewwin::GdiCanvasTarget canvas(screen.Canvas().Handle());
            MeasureAll(canvas, area, repeats);
        }
    }
    timeEndPeriod(1);
    return 0;
}
