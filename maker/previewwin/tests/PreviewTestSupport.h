// What the preview tests share: screenshots compared against expected
// colours, with the shared test helpers (message pump, test data).
#pragma once

#include <vcl/Bitmap.h>

#include <windows.h>

#include "testsupport/Picture.h"
#include "testsupport/Process.h"
#include "testsupport/Pump.h"
#include "testsupport/TestData.h"
#include "testsupport/Window.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace previewtest {

using namespace std::chrono_literals;

using testsupport::BuiltFolder;
using testsupport::DataPath;
using testsupport::PumpFor;
using testsupport::PumpUntil;

inline bool ScreensaverRunningFlag()
{
    BOOL running = FALSE;
    SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    return running != FALSE;
}

// The cursor's display count (ShowCursor's counter), left as it was.
inline int CursorCount()
{
    const int count = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    return count;
}

// The whole screen, read back through the screen's DC.
class ScreenShot {
public:
    ScreenShot()
        : width_(GetSystemMetrics(SM_CXSCREEN)), height_(GetSystemMetrics(SM_CYSCREEN)),
          bitmap_(width_, height_, vcl::pf32bit)
    {
        HDC screen = GetDC(nullptr);
        BitBlt(bitmap_.Canvas().Handle(), 0, 0, width_, height_, screen, 0, 0, SRCCOPY);
        GdiFlush();
        ReleaseDC(nullptr, screen);
    }
    // 0x00RRGGBB
    std::uint32_t At(int x, int y)
    {
        const std::uint8_t* p = bitmap_.ScanLine(y) + x * 4;
        return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }

private:
    int width_, height_;
    vcl::TBitmap bitmap_;
};

inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance = 24)
{
    return testsupport::ColoursNear(a, b, tolerance);
}

struct Probe {
    int x, y;
    std::uint32_t rgb;  // 0x00RRGGBB
};

// Takes screenshots until every probe shows its colour (the transition has
// ended and the screen settled) or the time runs out; the probes that still
// differ, as text, or empty.
inline std::string AwaitScreen(const std::vector<Probe>& probes, std::chrono::milliseconds limit)
{
    std::string mismatch;
    PumpUntil(
        [&] {
            ScreenShot shot;
            mismatch.clear();
            for (const Probe& p : probes) {
                const std::uint32_t got = shot.At(p.x, p.y);
                if (!Near(got, p.rgb)) {
                    char line[96];
                    std::snprintf(line, sizeof line, "(%d,%d): %06X, want %06X; ", p.x, p.y, got, p.rgb);
                    mismatch += line;
                }
            }
            return mismatch.empty();
        },
        limit);
    return mismatch;
}

}  // namespace previewtest
