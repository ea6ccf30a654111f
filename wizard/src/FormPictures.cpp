// The small pictures of the copy-progress and status windows.
#include "wizard/FormPictures.h"

#include <vcl/Bitmap.h>

#include <memory>

namespace wizard {

namespace {

// Every picture starts filled with the button-face colour, so any part left undrawn blends with
// the window.
std::unique_ptr<vcl::TBitmap> Blank(int Width, int Height)
{
    auto bitmap = std::make_unique<vcl::TBitmap>();
    bitmap->SetSize(Width, Height);
    vcl::TCanvas& canvas = bitmap->Canvas();
    canvas.Brush().SetColor(vcl::clBtnFace);
    canvas.FillRect(vcl::Rect(0, 0, Width, Height));
    return bitmap;
}

}  // namespace

void DrawUnzipPicture(vcl::TPicture& Picture)
{
    // The page is drawn after the box and overlaps its top edge, so it appears to rise out of the
    // box; the two lines are text on the page.
    auto bitmap = Blank(36, 37);
    vcl::TCanvas& canvas = bitmap->Canvas();
    canvas.Pen().SetColor(vcl::clBlack);
    canvas.Brush().SetColor(vcl::TColor(0x0040A0C0));  // the box
    canvas.Rectangle(4, 16, 32, 34);
    canvas.Brush().SetColor(vcl::clWhite);  // a page coming out of it
    canvas.Rectangle(10, 3, 26, 20);
    canvas.MoveTo(13, 8);
    canvas.LineTo(23, 8);
    canvas.MoveTo(13, 12);
    canvas.LineTo(23, 12);
    Picture.SetGraphic(std::move(bitmap));
}

void DrawTransferPicture(vcl::TPicture& Picture)
{
    // The screens sit at opposite corners; the arrow runs between them and ends in two short
    // strokes at its head.
    auto bitmap = Blank(37, 36);
    vcl::TCanvas& canvas = bitmap->Canvas();
    canvas.Pen().SetColor(vcl::clBlack);
    canvas.Brush().SetColor(vcl::TColor(0x00A06000));  // two screens
    canvas.Rectangle(1, 4, 15, 15);
    canvas.Rectangle(22, 21, 36, 32);
    canvas.MoveTo(12, 18);  // the arrow between them
    canvas.LineTo(26, 18);
    canvas.LineTo(22, 14);
    canvas.MoveTo(26, 18);
    canvas.LineTo(22, 22);
    Picture.SetGraphic(std::move(bitmap));
}

void DrawStatusPicture(vcl::TPicture& Picture)
{
    auto bitmap = Blank(32, 32);
    vcl::TCanvas& canvas = bitmap->Canvas();
    canvas.Pen().SetColor(vcl::clBlack);
    canvas.Brush().SetColor(vcl::TColor(0x0000C0FF));  // an hourglass
    // Six points forming two triangles that meet near the centre.
    const vcl::TPoint glass[] = {{8, 4}, {24, 4}, {17, 16}, {24, 28}, {8, 28}, {15, 16}};
    canvas.Polygon(glass);
    Picture.SetGraphic(std::move(bitmap));
}

void DrawCancelGlyph(vcl::TBitmap& Glyph)
{
    // Two 16 x 16 pictures side by side: up, then disabled. The bottom-left
    // pixel's colour (the face) is the transparent one.
    Glyph.SetSize(32, 16);
    vcl::TCanvas& canvas = Glyph.Canvas();
    canvas.Brush().SetColor(vcl::clBtnFace);
    canvas.FillRect(vcl::Rect(0, 0, 32, 16));
    // The first picture is drawn in its own colour, the second in gray as the disabled state.
    const vcl::TColor colours[] = {vcl::TColor(0x000000C0), vcl::clGray};
    for (int picture = 0; picture < 2; ++picture) {
        const int x = picture * 16;
        canvas.Pen().SetColor(colours[picture]);
        canvas.Pen().SetWidth(2);
        canvas.MoveTo(x + 4, 4);
        canvas.LineTo(x + 12, 12);
        canvas.MoveTo(x + 12, 4);
        canvas.LineTo(x + 4, 12);
    }
    // The pen width goes back to 1 so later drawing on this glyph's canvas is not left at width 2.
    canvas.Pen().SetWidth(1);
}

void DrawDiskPicture(vcl::TPicture& Picture)
{
    // The disk occupies only the middle band of a tall picture, leaving blank space above and
    // below it.
    auto bitmap = Blank(57, 113);
    vcl::TCanvas& canvas = bitmap->Canvas();
    canvas.Pen().SetColor(vcl::clBlack);
    canvas.Brush().SetColor(vcl::TColor(0x00804020));  // the disk
    canvas.Rectangle(6, 36, 51, 81);
    canvas.Brush().SetColor(vcl::clSilver);  // its shutter
    canvas.Rectangle(16, 36, 41, 52);
    canvas.Brush().SetColor(vcl::clWhite);  // its label
    canvas.Rectangle(12, 60, 45, 81);
    Picture.SetGraphic(std::move(bitmap));
}

}  // namespace wizard
