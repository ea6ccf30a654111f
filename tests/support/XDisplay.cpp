// The X screen is read from the file Xvfb keeps it in (-fbdir): the server's
// own screen memory, mapped to a file in the X Window Dump format (a header of
// big-endian 32-bit fields, a colour table, then the pixel rows).
//
// Not `xwd -root`: when windows have colour maps of their own, as every Wine
// window has, xwd assembles the picture window by window and leaves a window
// that lies wholly inside another one black, although the screen shows it.
#include "testsupport/XDisplay.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace testsupport {

namespace {

// The fields of the dump header used here, by their index.
enum HeaderField {
    kHeaderSize = 0,
    kPixmapFormat = 2,
    kPixmapDepth = 3,
    kPixmapWidth = 4,
    kPixmapHeight = 5,
    kByteOrder = 7,
    kBitsPerPixel = 11,
    kBytesPerLine = 12,
    kRedMask = 14,
    kGreenMask = 15,
    kBlueMask = 16,
    kColourCount = 19,
    kFieldCount = 25,
};

constexpr std::uint32_t kZPixmap = 2;
constexpr std::size_t kColourEntrySize = 12;

std::uint32_t BigEndian(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::filesystem::path ScreenFile()
{
    wchar_t unixPath[1024] = {};
    if (!GetEnvironmentVariableW(L"LUMORA_X_SCREEN", unixPath, 1024))
        throw std::runtime_error("the X screen cannot be read: LUMORA_X_SCREEN is not set (run the tests "
                                 "through scripts/wine-ctest, which starts Xvfb with its screen in a file)");
    // Wine shows the Linux root as drive Z:.
    return std::wstring(L"Z:") + unixPath;
}

// One colour channel of a pixel value, as the screen's mask for it selects it.
class ChannelOf {
public:
    explicit ChannelOf(std::uint32_t mask) : mask_(mask)
    {
        while (mask_ && !((mask_ >> shift_) & 1))
            ++shift_;
        top_ = mask_ >> shift_;
    }
    // 0..255
    std::uint32_t operator()(std::uint32_t value) const
    {
        if (top_ == 0)
            return 0;
        const std::uint32_t raw = (value & mask_) >> shift_;
        return top_ == 0xFF ? raw : raw * 255 / top_;
    }

private:
    std::uint32_t mask_;
    int shift_ = 0;
    std::uint32_t top_ = 0;
};

// Waits while handling this thread's messages: Wine hands a window's drawing
// to the X server from the message loop of the window's thread, which may be
// the caller's.
void PumpFor(std::chrono::milliseconds span)
{
    const auto end = std::chrono::steady_clock::now() + span;
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()) + 1, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

}  // namespace

Picture CaptureXDisplay()
{
    std::ifstream in(ScreenFile(), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open the X screen file");
    std::array<unsigned char, kFieldCount * 4> raw{};
    in.read(reinterpret_cast<char*>(raw.data()), raw.size());
    std::array<std::uint32_t, kFieldCount> h{};
    for (int i = 0; i < kFieldCount; ++i)
        h[i] = BigEndian(raw.data() + i * 4);
    if (!in || h[kPixmapFormat] != kZPixmap || (h[kBitsPerPixel] != 32 && h[kBitsPerPixel] != 24) ||
        h[kPixmapDepth] < 16)
        throw std::runtime_error("the X screen file is not a true-colour screen dump");
    const int width = static_cast<int>(h[kPixmapWidth]);
    const int height = static_cast<int>(h[kPixmapHeight]);
    const std::size_t bytesPerPixel = h[kBitsPerPixel] / 8;
    const std::size_t stride = h[kBytesPerLine];
    const bool msbFirst = h[kByteOrder] != 0;
    in.seekg(static_cast<std::streamoff>(h[kHeaderSize] + h[kColourCount] * kColourEntrySize));
    std::vector<unsigned char> rows(stride * height);
    in.read(reinterpret_cast<char*>(rows.data()), static_cast<std::streamsize>(rows.size()));
    if (!in)
        throw std::runtime_error("the X screen file is cut short");
    const ChannelOf red(h[kRedMask]), green(h[kGreenMask]), blue(h[kBlueMask]);
    Picture screen(width, height);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = rows.data() + stride * y;
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = row + bytesPerPixel * x;
            std::uint32_t value = 0;
            for (std::size_t b = 0; b < bytesPerPixel; ++b)
                value |= std::uint32_t{p[msbFirst ? bytesPerPixel - 1 - b : b]} << (8 * b);
            screen.Set(x, y, (red(value) << 16) | (green(value) << 8) | blue(value));
        }
    }
    return screen;
}

Picture CaptureXArea(const RECT& area) { return CaptureXDisplay().Part(area.left, area.top, area.right, area.bottom); }

Picture WaitForXArea(const RECT& area, const std::function<bool(const Picture&)>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        Picture shot = CaptureXArea(area);
        if (done(shot) || std::chrono::steady_clock::now() >= end)
            return shot;
        PumpFor(std::chrono::milliseconds(100));
    }
}

RECT WindowArea(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

RECT ClientArea(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace testsupport
