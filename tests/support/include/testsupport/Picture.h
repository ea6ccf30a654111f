// Pictures for screenshot checks.
//   Picture         RGB pixels, rows top to bottom; a part of it; uniformity
//   LoadBmp/SaveBmp uncompressed 24- and 32-bit BMP files
//   ColoursNear     two colours alike within a tolerance in each channel
//   DifferentShare  the share of pixels two pictures disagree on
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testsupport {

class Picture {
public:
    Picture() = default;
    Picture(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    // 0x00RRGGBB
    std::uint32_t At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    void Set(int x, int y, std::uint32_t rgb) { pixels_[static_cast<std::size_t>(y) * width_ + x] = rgb; }

    // The part from (left, top) to (right, bottom), exclusive, clipped to the picture.
    Picture Part(int left, int top, int right, int bottom) const;

    // True when no pixel's channel differs from the first pixel's by more than `delta`:
    // a blank area (a black, unpainted window, or a text area without its text).
    bool IsUniform(int delta = 8) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

// Two colours (0x00RRGGBB) that differ by no more than `delta` in any
// channel, as a stretched or scaled picture's pixels are to the colour it
// was made of.
bool ColoursNear(std::uint32_t a, std::uint32_t b, int delta);

// Throws std::runtime_error when the file is missing or not such a BMP file.
Picture LoadBmp(const std::filesystem::path& file);
// Writes a 24-bit BMP file, creating its folder.
void SaveBmp(const Picture& picture, const std::filesystem::path& file);

// The share (0..1) of pixels where a colour channel of `a` and `b` differs by
// more than `delta`; 1 when the sizes differ.
double DifferentShare(const Picture& a, const Picture& b, int delta);

}  // namespace testsupport
