#include "ThemePicture.h"

#include <vcl/Bitmap.h>

#include <memory>

namespace setup {

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 300;

// Linear step from a to b, i of n.
int Mix(int a, int b, int i, int n) { return a + (b - a) * i / n; }

}  // namespace

void DrawThemePicture(vcl::TPicture& Picture)
{
    auto bitmap = std::make_unique<vcl::TBitmap>();
    bitmap->SetSize(kWidth, kHeight);
    vcl::TCanvas& canvas = bitmap->Canvas();
    // The sky: deep blue at the top to violet at the horizon.
    for (int y = 0; y < kHeight; y += 4) {
        const int r = Mix(0x10, 0x70, y, kHeight), g = Mix(0x18, 0x30, y, kHeight), b = Mix(0x60, 0x90, y, kHeight);
        canvas.Brush().SetColor(vcl::TColor(RGB(r, g, b)));
        canvas.FillRect(vcl::Rect(0, y, kWidth, y + 4));
    }
    // A few stars, placed by a fixed rule so the picture is the same every time.
    canvas.Brush().SetColor(vcl::clWhite);
    for (int k = 1; k <= 24; ++k) {
        const int x = (k * 53) % kWidth, y = (k * 37) % (kHeight / 2);
        canvas.FillRect(vcl::Rect(x, y, x + 2, y + 2));
    }
    // The moon and the hill.
    canvas.Pen().SetColor(vcl::TColor(RGB(0xF0, 0xE8, 0xB0)));
    canvas.Brush().SetColor(vcl::TColor(RGB(0xF0, 0xE8, 0xB0)));
    canvas.Ellipse(100, 30, 136, 66);
    canvas.Pen().SetColor(vcl::TColor(RGB(0x08, 0x20, 0x18)));
    canvas.Brush().SetColor(vcl::TColor(RGB(0x08, 0x20, 0x18)));
    canvas.Ellipse(-80, 220, 240, 420);
    Picture.SetGraphic(std::move(bitmap));
}

}  // namespace setup
