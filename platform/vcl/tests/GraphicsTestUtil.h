// Helpers of the graphics tests: pixel reads, colour checks.
#pragma once

#include <vcl/Bitmap.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace gfxtest {

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Rgb& c)
    {
        return os << "(" << c.r << "," << c.g << "," << c.b << ")";
    }
};

// The pixel at (x, y) of a 24- or 32-bit bitmap, read from its rows.
inline Rgb PixelOf(const vcl::TBitmap& bitmap, int x, int y)
{
    const std::uint8_t* p = bitmap.ScanLine(y) + x * bitmap.BytesPerPixel();
    return {p[2], p[1], p[0]};
}

inline Rgb FromColor(vcl::TColor color)
{
    COLORREF ref = vcl::ColorToRef(color);
    return {GetRValue(ref), GetGValue(ref), GetBValue(ref)};
}

// Each channel within `tolerance` (JPEG is lossy).
inline ::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance)
{
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "colour (" << actual.r << "," << actual.g << "," << actual.b << ") is not within " << tolerance
            << " of (" << expected.r << "," << expected.g << "," << expected.b << ")";
    return failure;
}

}  // namespace gfxtest
