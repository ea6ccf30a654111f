// The button glyphs: plain shapes on a transparent background.
#include "Glyphs.h"

#include <array>

namespace maker {

namespace {

// Every glyph starts filled with this colour, and no shape reaches the bottom-left pixel (0, 15),
// so that pixel, which the button reads as the transparent colour, is always fuchsia.
constexpr vcl::TColor kTransparent = vcl::clFuchsia;

void Fill(vcl::TCanvas& c, vcl::TColor color, const vcl::TRect& r)
{
    c.Brush().SetColor(color);
    c.FillRect(r);
}

// Pen and brush share the colour so the polygon's outline matches its fill.
void Shape(vcl::TCanvas& c, vcl::TColor color, std::initializer_list<vcl::TPoint> points)
{
    c.Brush().SetColor(color);
    c.Pen().SetColor(color);
    std::vector<vcl::TPoint> p(points);
    c.Polygon(p);
}

}  // namespace

void DrawGlyph(vcl::TButtonGlyph& glyph, TGlyphKind kind)
{
    vcl::TBitmap& bmp = glyph.Glyph();
    bmp.SetSize(16, 16);
    vcl::TCanvas& c = bmp.Canvas();
    // Filling the whole 16 x 16 first wipes any glyph drawn earlier into the same bitmap.
    Fill(c, kTransparent, vcl::Rect(0, 0, 16, 16));
    switch (kind) {
    case TGlyphKind::Add:
        // Two 3-pixel bars, x 7 to 9 and y 7 to 9, cross in a plus; FillRect leaves out each
        // rectangle's right and bottom edges.
        Fill(c, vcl::clGreen, vcl::Rect(7, 2, 10, 15));
        Fill(c, vcl::clGreen, vcl::Rect(2, 7, 15, 10));
        break;
    case TGlyphKind::Play:
        Shape(c, vcl::clNavy, {{4, 2}, {13, 8}, {4, 14}});
        break;
    case TGlyphKind::Stop:
        Fill(c, vcl::clMaroon, vcl::Rect(4, 4, 13, 13));
        break;
    case TGlyphKind::Delete:
        // Two slanted four-point bands, one for each diagonal, make the X.
        Shape(c, vcl::clRed, {{3, 4}, {5, 2}, {13, 11}, {11, 13}});
        Shape(c, vcl::clRed, {{11, 2}, {13, 4}, {5, 13}, {3, 11}});
        break;
    case TGlyphKind::Palette:
        Fill(c, vcl::clRed, vcl::Rect(2, 2, 8, 8));
        Fill(c, vcl::clLime, vcl::Rect(9, 2, 15, 8));
        Fill(c, vcl::clBlue, vcl::Rect(2, 9, 8, 15));
        Fill(c, vcl::clYellow, vcl::Rect(9, 9, 15, 15));
        break;
    case TGlyphKind::Folder:
        Fill(c, vcl::clOlive, vcl::Rect(1, 3, 7, 6));
        Fill(c, vcl::clOlive, vcl::Rect(1, 5, 15, 14));
        Fill(c, vcl::clYellow, vcl::Rect(2, 7, 14, 13));
        break;
    case TGlyphKind::ArrowLeft:
        Shape(c, vcl::clNavy, {{2, 8}, {8, 2}, {8, 5}, {14, 5}, {14, 11}, {8, 11}, {8, 14}});
        break;
    case TGlyphKind::ArrowRight:
        Shape(c, vcl::clNavy, {{14, 8}, {8, 2}, {8, 5}, {2, 5}, {2, 11}, {8, 11}, {8, 14}});
        break;
    }
    // The bitmap holds one image, not a strip of images for several button states.
    glyph.NumGlyphs = 1;
}

}  // namespace maker
