#include "DefaultTheme.h"

#include <vcl/Bitmap.h>

#include <memory>

namespace kit {

namespace {

// Channel value Step of Steps along the way from From to To.
int Along(int From, int To, int Step, int Steps) { return From + (To - From) * Step / Steps; }

}  // namespace

void DrawDefaultTheme(vcl::TPicture& Picture)
{
    auto bitmap = std::make_unique<vcl::TBitmap>();
    bitmap->SetSize(DefaultThemeWidth, DefaultThemeHeight);
    vcl::TCanvas& canvas = bitmap->Canvas();
    // Teal at the top fading to a pale grey-green at the bottom, in rows of
    // five pixels.
    for (int top = 0; top < DefaultThemeHeight; top += 5) {
        const int r = Along(0x00, 0xD0, top, DefaultThemeHeight);
        const int g = Along(0x60, 0xE0, top, DefaultThemeHeight);
        const int b = Along(0x70, 0xD8, top, DefaultThemeHeight);
        canvas.Brush().SetColor(vcl::TColor(r | (g << 8) | (b << 16)));
        canvas.FillRect(vcl::Rect(0, top, DefaultThemeWidth, top + 5));
    }
    // The box, open at the top, with three disks standing in it.
    canvas.Pen().SetColor(vcl::clBlack);
    const vcl::TColor disks[] = {vcl::TColor(0x00A05020), vcl::TColor(0x002020A0), vcl::TColor(0x00208020)};
    for (int k = 0; k < 3; ++k) {
        const int left = 22 + k * 26;
        canvas.Brush().SetColor(disks[k]);
        canvas.Rectangle(left, 168 - k * 6, left + 24, 206);
        canvas.Brush().SetColor(vcl::clSilver);  // the shutter
        canvas.Rectangle(left + 6, 168 - k * 6, left + 18, 178 - k * 6);
    }
    canvas.Brush().SetColor(vcl::TColor(0x003A7AB8));  // cardboard
    canvas.Rectangle(14, 196, 103, 256);
    canvas.Brush().SetColor(vcl::TColor(0x002A5A90));
    canvas.Rectangle(14, 196, 103, 204);  // the box's front edge
    Picture.SetGraphic(std::move(bitmap));
}

}  // namespace kit
