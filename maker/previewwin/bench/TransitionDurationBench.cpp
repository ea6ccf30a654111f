// How long each transition takes against its nominal duration (steps x pause),
// drawn off-screen through the preview's GDI canvas at full-HD and 4K sizes.
// Prints one line per transition and size: steps, nominal and measured
// milliseconds, the ratio, and the ratio of the pauses alone (no copies), so
// that the cost of the copies and the overshoot of the pauses can be told
// apart. The last column runs the same copies paced against deadlines (each
// step ends at the sum of the pauses so far, so a late pause or a slow copy
// is made up by the next pauses): what such pacing would give. A
// measurement, not a test: it never fails on a time.
//
// Usage: preview_transition_bench [repeats] [window]
//   repeats: runs per transition (default 3; the median counts)
//   window:  draw on a topmost window over the whole screen instead, at the
//            screen's size (run it on a display of the size to measure)
#include <preview/Pacer.h>
#include <preview/Random.h>
#include <preview/SaverRenderer.h>
#include <preview/Transition.h>

#include <vcl/Bitmap.h>

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "previewwin/GdiCanvasTarget.h"

namespace {

double NowMs() {
    static const double ticksPerMs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / ticksPerMs;
}

// The copies of each step, then a wait until the step's deadline.
void ApplyWithDeadlines(const std::vector<preview::TransitionStep>& plan, preview::ICanvasTarget& canvas) {
    const double start = NowMs();
    double deadline = start;
    for (const preview::TransitionStep& step : plan) {
        for (const preview::BlockCopy& copy : step.copies) canvas.CopyFromBackBuffer(copy);
        deadline += step.sleepMs;
        const double remaining = deadline - NowMs();
        if (remaining >= 1.0) Sleep(static_cast<DWORD>(remaining));
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A plain topmost window over the whole screen, shown and painted once.
HWND MakeScreenWindow() {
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
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(10);
    }
    return window;
}

// Runs every transition on the canvas, whose back buffer is the area's size.
void MeasureAll(preview::ICanvasTarget& canvas, preview::Size area, int repeats) {
    canvas.BeginRun();
    canvas.ComposeBackBuffer(area, 0x00336699u, std::nullopt);
    preview::ClockRandomSource random;
    preview::StopSignal pacer;
    const preview::StepSizes steps = preview::StepSizesForWidth(area.width);
    for (int t = 0; t < preview::kTransitionCount; ++t) {
        const auto transition = static_cast<preview::Transition>(t);
        std::vector<double> full, pausesOnly, deadlines;
        std::size_t stepCount = 0;
        double nominal = 0;
        for (int r = 0; r < repeats; ++r) {
            const auto plan = preview::PlanTransition(transition, area, steps, random);
            stepCount = plan.size();
            nominal = 0;
            for (const auto& step : plan) nominal += step.sleepMs;
            double start = NowMs();
            preview::ApplyTransition(plan, canvas, pacer);
            full.push_back(NowMs() - start);
            start = NowMs();
            for (const auto& step : plan) pacer.Pause(step.sleepMs);
            pausesOnly.push_back(NowMs() - start);
            start = NowMs();
            ApplyWithDeadlines(plan, canvas);
            deadlines.push_back(NowMs() - start);
        }
        const double measured = Median(full);
        std::printf("%4dx%-5d %-16s %6zu %10.0f %10.1f %7.3f %7.3f %8.3f\n", area.width, area.height,
                    std::string(preview::TransitionName(transition)).c_str(), stepCount, nominal, measured,
                    measured / nominal, Median(pausesOnly) / nominal, Median(deadlines) / nominal);
        std::fflush(stdout);
    }
    canvas.EndFrame();
    canvas.EndRun();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int repeats = argc > 1 ? std::max(1, static_cast<int>(std::wcstol(argv[1], nullptr, 10))) : 3;
    const bool onWindow = argc > 2 && std::wstring(argv[2]) == L"window";
    timeBeginPeriod(1);
    std::printf("%-10s %-16s %6s %10s %10s %7s %7s %8s   (%s)\n", "size", "transition", "steps", "nominal",
                "measured", "ratio", "pauses", "deadline", onWindow ? "on a window" : "off-screen");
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
