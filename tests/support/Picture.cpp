#include "testsupport/Picture.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace testsupport {

namespace {

int Channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

}  // namespace

bool ColoursNear(std::uint32_t a, std::uint32_t b, int delta)
{
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > delta)
            return false;
    return true;
}

Picture::Picture(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height)
{}

Picture Picture::Part(int left, int top, int right, int bottom) const
{
    left = std::clamp(left, 0, width_);
    right = std::clamp(right, left, width_);
    top = std::clamp(top, 0, height_);
    bottom = std::clamp(bottom, top, height_);
    Picture part(right - left, bottom - top);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            part.Set(x - left, y - top, At(x, y));
    return part;
}

bool Picture::IsUniform(int delta) const
{
    if (pixels_.empty())
        return true;
    const std::uint32_t first = pixels_.front();
    return std::all_of(pixels_.begin(), pixels_.end(), [&](std::uint32_t p) { return ColoursNear(p, first, delta); });
}

Picture LoadBmp(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + file.string());
    BITMAPFILEHEADER head{};
    BITMAPINFOHEADER info{};
    in.read(reinterpret_cast<char*>(&head), sizeof head);
    in.read(reinterpret_cast<char*>(&info), sizeof info);
    const int bytesPerPixel = info.biBitCount / 8;
    if (!in || head.bfType != 0x4D42 || info.biCompression != BI_RGB || (bytesPerPixel != 3 && bytesPerPixel != 4) ||
        info.biWidth <= 0 || info.biHeight == 0)
        throw std::runtime_error(file.string() + " is not an uncompressed 24- or 32-bit BMP file");
    const int width = info.biWidth;
    const int height = std::abs(info.biHeight);
    const bool bottomUp = info.biHeight > 0;
    const std::size_t stride = (static_cast<std::size_t>(width) * bytesPerPixel + 3) / 4 * 4;
    std::vector<std::uint8_t> row(stride);
    Picture picture(width, height);
    in.seekg(head.bfOffBits);
    for (int r = 0; r < height; ++r) {
        in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(stride));
        if (!in)
            throw std::runtime_error(file.string() + " is cut short");
        const int y = bottomUp ? height - 1 - r : r;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = row.data() + static_cast<std::size_t>(x) * bytesPerPixel;
            picture.Set(x, y, (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0]);
        }
    }
    return picture;
}

void SaveBmp(const Picture& picture, const std::filesystem::path& file)
{
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    const std::size_t stride = (static_cast<std::size_t>(picture.Width()) * 3 + 3) / 4 * 4;
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = picture.Width();
    info.biHeight = picture.Height();  // bottom-up, as BMP files mostly are
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    BITMAPFILEHEADER head{};
    head.bfType = 0x4D42;
    head.bfOffBits = sizeof head + sizeof info;
    head.bfSize = static_cast<DWORD>(head.bfOffBits + stride * picture.Height());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&head), sizeof head);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    std::vector<std::uint8_t> row(stride);
    for (int y = picture.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint32_t rgb = picture.At(x, y);
            row[x * 3] = static_cast<std::uint8_t>(rgb);
            row[x * 3 + 1] = static_cast<std::uint8_t>(rgb >> 8);
            row[x * 3 + 2] = static_cast<std::uint8_t>(rgb >> 16);
        }
        out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(stride));
    }
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

double DifferentShare(const Picture& a, const Picture& b, int delta)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return 1.0;
    if (a.Empty())
        return 0.0;
    long long different = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (!ColoursNear(a.At(x, y), b.At(x, y), delta))
                ++different;
    return static_cast<double>(different) / (static_cast<double>(a.Width()) * a.Height());
}

}  // namespace testsupport
