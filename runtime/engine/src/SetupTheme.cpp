/*
 * Paints a 136 by 300 bitmap in memory and hands it to the picture it returns. The picture holds a
 * sky of 30 bands shading from blue to violet, a dark monitor with a lit screen and stand, and
 * seven white stars.
 */
#include "SetupTheme.h"

#include <vcl/Bitmap.h>

#include <memory>

namespace engine {

namespace {

constexpr int ThemeWidth = 136;
constexpr int ThemeHeight = 300;

vcl::TColor Blend(int Step, int Steps)
{
    // From deep blue at the top to violet at the bottom.
    const int red = 0x10 + 0x50 * Step / Steps;
    const int green = 0x18 + 0x10 * Step / Steps;
    const int blue = 0x60 + 0x40 * Step / Steps;
    // TColor keeps red in the low byte and blue in the third. With Steps at 29, band 0 is 0x10,
    // 0x18, 0x60 and band 29 reaches 0x60, 0x28, 0xA0.
    return static_cast<vcl::TColor>(red | (green << 8) | (blue << 16));
}

}  // namespace

std::unique_ptr<vcl::TPicture> SetupThemePicture()
{
    auto bitmap = std::make_unique<vcl::TBitmap>();
    bitmap->SetSize(ThemeWidth, ThemeHeight);
    vcl::TCanvas& canvas = bitmap->Canvas();
    constexpr int Bands = 30;
    for (int band = 0; band < Bands; ++band) {
        canvas.Brush().SetColor(Blend(band, Bands - 1));
        // Each band is 300 / 30 = 10 rows high.
        canvas.FillRect(vcl::Rect(0, band * ThemeHeight / Bands, ThemeWidth, (band + 1) * ThemeHeight / Bands));
    }
    // The screen the saver runs on.
    canvas.Brush().SetColor(0x202020);
    canvas.FillRect(vcl::Rect(28, 190, 108, 250));
    canvas.Brush().SetColor(0xC08040);
    canvas.FillRect(vcl::Rect(34, 196, 102, 244));
    canvas.Brush().SetColor(0x202020);
    canvas.FillRect(vcl::Rect(60, 250, 76, 262));
    canvas.FillRect(vcl::Rect(46, 262, 90, 268));
    // A few stars.
    canvas.Brush().SetColor(0xFFFFFF);
    for (const auto& [x, y] : {std::pair{20, 30}, {70, 18}, {110, 52}, {40, 80}, {96, 110}, {16, 140}, {120, 160}})
        canvas.FillRect(vcl::Rect(x, y, x + 3, y + 3));
    auto picture = std::make_unique<vcl::TPicture>();
    picture->SetGraphic(std::move(bitmap));
    return picture;
}

}  // namespace engine
