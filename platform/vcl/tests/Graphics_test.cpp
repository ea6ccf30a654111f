// Colours, tools and the canvas, checked on the pixels of memory bitmaps.
#include <vcl/Bitmap.h>
#include <vcl/Graphics.h>

#include "GraphicsTestUtil.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace vcl;
using gfxtest::FromColor;
using gfxtest::PixelOf;
using gfxtest::Rgb;

TEST(Colors, SystemColorsAreFlaggedAndResolvedThroughTheSystem)
{
    struct Case {
        TColor color;
        int index;
    };
    const Case cases[] = {
        {clBtnFace, COLOR_BTNFACE},     {clWindow, COLOR_WINDOW},       {clWindowText, COLOR_WINDOWTEXT},
        {clHighlight, COLOR_HIGHLIGHT}, {clBtnShadow, COLOR_BTNSHADOW}, {clInfoBk, COLOR_INFOBK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<std::uint32_t>(c.color), 0xFF000000u | static_cast<std::uint32_t>(c.index));
        EXPECT_TRUE(IsSystemColor(c.color));
        EXPECT_EQ(ColorToRGB(c.color), static_cast<TColor>(GetSysColor(c.index))) << "index " << c.index;
    }
    // RGB values and the markers pass unchanged.
    EXPECT_EQ(ColorToRGB(clBlue), 16711680);
    EXPECT_EQ(ColorToRGB(8421504), 8421504);
    EXPECT_EQ(ColorToRGB(clNone), clNone);
    EXPECT_FALSE(IsSystemColor(clNone));
    EXPECT_EQ(RGBToColor(1, 2, 3), 0x030201);
}

TEST(Font, SizeHeightStyleAndChangeEvents)
{
    TFont font;
    font.SetPixelsPerInch(96);
    EXPECT_EQ(font.Name(), "Tahoma");
    EXPECT_EQ(font.Color(), clWindowText);

    int changes = 0;
    font.OnChange = [&](rtl::TObject*) { ++changes; };
    font.SetSize(10);
    EXPECT_EQ(font.Height(), -13);
    EXPECT_EQ(font.Size(), 10);
    font.SetSize(10);  // same value: no event
    font.SetStyle(TFontStyles{fsBold, fsUnderline});
    font.SetStyle(TFontStyles{fsUnderline, fsBold});
    font.SetName("Arial");
    font.SetColor(clRed);
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(font.Style().Contains(fsBold));
    EXPECT_FALSE(font.Style().Contains(fsItalic));

    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(font.Handle(), sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_TRUE(lf.lfUnderline);
    EXPECT_STREQ(lf.lfFaceName, L"Arial");
}

TEST(Font, HandleRoundTripKeepsTheWholeDescription)
{
    // A rotated TrueType-only font, as a rotated caption makes it.
    TFont font;
    LOGFONTW lf = font.LogFont();
    lf.lfEscapement = 900;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    font.SetHandle(CreateFontIndirectW(&lf));
    EXPECT_EQ(font.Orientation(), 900);

    TFont copy;
    copy.Assign(font);
    LOGFONTW out{};
    ASSERT_EQ(GetObjectW(copy.Handle(), sizeof out, &out), static_cast<int>(sizeof out));
    EXPECT_EQ(out.lfEscapement, 900);
    EXPECT_EQ(out.lfOutPrecision, OUT_TT_ONLY_PRECIS);
}

TEST(Canvas, FillFrameAndShapesOnABitmap)
{
    TBitmap bitmap(40, 30, pf24bit);
    TCanvas& c = bitmap.Canvas();
    c.Brush().SetColor(clWhite);
    c.FillRect(Rect(0, 0, 40, 30));
    c.Brush().SetColor(clRed);
    c.FillRect(Rect(10, 5, 20, 15));  // right and bottom are exclusive
    EXPECT_EQ(PixelOf(bitmap, 10, 5), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelOf(bitmap, 19, 14), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelOf(bitmap, 20, 14), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelOf(bitmap, 19, 15), (Rgb{255, 255, 255}));

    // A clear brush fills nothing.
    c.Brush().SetStyle(bsClear);
    c.Brush().SetColor(clBlue);
    c.FillRect(Rect(0, 0, 40, 30));
    EXPECT_EQ(PixelOf(bitmap, 0, 0), (Rgb{255, 255, 255}));

    // Rectangle: pen outline, brush inside.
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clLime);
    c.Pen().SetColor(clBlue);
    c.Rectangle(25, 20, 35, 28);
    EXPECT_EQ(PixelOf(bitmap, 25, 20), (Rgb{0, 0, 255}));
    EXPECT_EQ(PixelOf(bitmap, 30, 24), (Rgb{0, 255, 0}));

    // Lines and single pixels; Pixel reads what the rows hold.
    c.Pen().SetColor(clFuchsia);
    c.MoveTo(0, 29);
    c.LineTo(10, 29);
    EXPECT_EQ(PixelOf(bitmap, 5, 29), (Rgb{255, 0, 255}));
    c.SetPixel(39, 0, RGBToColor(1, 2, 3));
    EXPECT_EQ(PixelOf(bitmap, 39, 0), (Rgb{1, 2, 3}));
    EXPECT_EQ(c.Pixel(15, 10), clRed);

    // Polygon, filled (a right triangle covering its corner pixel).
    c.Brush().SetColor(clYellow);
    c.Pen().SetColor(clYellow);
    const TPoint triangle[] = {{0, 0}, {8, 0}, {0, 8}};
    c.Polygon(triangle);
    EXPECT_EQ(PixelOf(bitmap, 1, 1), (Rgb{255, 255, 0}));
    EXPECT_EQ(PixelOf(bitmap, 7, 7), (Rgb{255, 255, 255}));
}

TEST(Canvas, TextIsMeasuredAndDrawnInTheFontColour)
{
    TBitmap bitmap(200, 40, pf32bit);
    TCanvas& c = bitmap.Canvas();
    c.Brush().SetColor(clWhite);
    c.FillRect(Rect(0, 0, 200, 40));
    c.Font().SetColor(clBlack);
    c.Font().SetSize(12);
    const int shortWidth = c.TextWidth("Lumora");
    const int longWidth = c.TextWidth("Lumora Lumora");
    EXPECT_GT(shortWidth, 0);
    EXPECT_GT(longWidth, shortWidth);
    EXPECT_GT(c.TextHeight("Lumora"), 0);

    c.Brush().SetStyle(bsClear);
    c.TextOut(5, 5, "Lumora \xC3\xA4");  // UTF-8 text
    int dark = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if (PixelOf(bitmap, x, y).r < 128)
                ++dark;
    EXPECT_GT(dark, 20);
    EXPECT_EQ(c.PenPos().X, 5 + c.TextWidth("Lumora \xC3\xA4"));

    // Many font changes while the font is in the DC: each handle is taken
    // out of the DC before it is replaced, so every old one is really deleted.
    std::vector<HFONT> handles;
    for (int size = 6; size < 30; ++size) {
        c.Font().SetSize(size);
        c.TextOut(0, 0, "x");
        handles.push_back(c.Font().Handle());
    }
    handles.pop_back();  // the current one is alive
    int alive = 0;
    for (HFONT h : handles)
        if (GetObjectType(h) == OBJ_FONT && h != c.Font().Handle())
            ++alive;
    EXPECT_EQ(alive, 0);
}

namespace {

// A bitmap with four solid quadrants: red, lime / blue, yellow.
void PaintQuadrants(TBitmap& bitmap)
{
    const int w = bitmap.Width(), h = bitmap.Height();
    TCanvas& c = bitmap.Canvas();
    const TColor colors[] = {clRed, clLime, clBlue, clYellow};
    const TRect rects[] = {Rect(0, 0, w / 2, h / 2), Rect(w / 2, 0, w, h / 2), Rect(0, h / 2, w / 2, h),
                           Rect(w / 2, h / 2, w, h)};
    for (int i = 0; i < 4; ++i) {
        c.Brush().SetColor(colors[i]);
        c.FillRect(rects[i]);
    }
}

}  // namespace

TEST(Canvas, CopyRectDrawAndStretchDrawMoveThePixels)
{
    TBitmap source(8, 8, pf24bit);
    PaintQuadrants(source);

    TBitmap target(32, 32, pf32bit);
    target.Canvas().Brush().SetColor(clBlack);
    target.Canvas().FillRect(Rect(0, 0, 32, 32));

    // 1:1 copy of the lower-right quadrant to (1,1).
    target.Canvas().CopyRect(Bounds(1, 1, 4, 4), source.Canvas(), Rect(4, 4, 8, 8));
    EXPECT_EQ(PixelOf(target, 1, 1), (Rgb{255, 255, 0}));
    EXPECT_EQ(PixelOf(target, 4, 4), (Rgb{255, 255, 0}));
    EXPECT_EQ(PixelOf(target, 5, 5), (Rgb{0, 0, 0}));

    // Draw at its own size.
    target.Canvas().Draw(16, 0, source);
    EXPECT_EQ(PixelOf(target, 16, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelOf(target, 23, 7), (Rgb{255, 255, 0}));
    EXPECT_EQ(PixelOf(target, 24, 7), (Rgb{0, 0, 0}));

    // Stretched to twice the size: each quadrant becomes 8 x 8.
    target.Canvas().StretchDraw(Bounds(16, 16, 16, 16), source);
    EXPECT_EQ(PixelOf(target, 16, 16), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelOf(target, 23, 23), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelOf(target, 24, 16), (Rgb{0, 255, 0}));
    EXPECT_EQ(PixelOf(target, 16, 31), (Rgb{0, 0, 255}));
    EXPECT_EQ(PixelOf(target, 31, 31), (Rgb{255, 255, 0}));

    // Shrunk to half: the middle of each quadrant keeps its colour.
    TBitmap big(64, 64, pf24bit);
    PaintQuadrants(big);
    TBitmap small(32, 32, pf24bit);
    small.Canvas().StretchDraw(Rect(0, 0, 32, 32), big);
    EXPECT_TRUE(gfxtest::Near(PixelOf(small, 8, 8), {255, 0, 0}, 2));
    EXPECT_TRUE(gfxtest::Near(PixelOf(small, 24, 8), {0, 255, 0}, 2));
    EXPECT_TRUE(gfxtest::Near(PixelOf(small, 8, 24), {0, 0, 255}, 2));
    EXPECT_TRUE(gfxtest::Near(PixelOf(small, 24, 24), {255, 255, 0}, 2));
}

TEST(Bitmap, SizeFormatAndScanLines)
{
    TBitmap bitmap;
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Handle(), nullptr);

    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(5, 3);
    EXPECT_EQ(bitmap.BytesPerRow(), 16);  // 15 bytes, padded to 4
    EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(0), 16);
    EXPECT_THROW(bitmap.ScanLine(3), EInvalidGraphic);
    EXPECT_THROW(bitmap.ScanLine(-1), EInvalidGraphic);

    // Rows are top-down: row 0 is the top of the canvas.
    bitmap.Canvas().Brush().SetColor(clBlue);
    bitmap.Canvas().FillRect(Rect(0, 0, 5, 1));
    EXPECT_EQ(PixelOf(bitmap, 4, 0), (Rgb{0, 0, 255}));
    EXPECT_EQ(PixelOf(bitmap, 4, 1), (Rgb{0, 0, 0}));

    // Writing the rows shows through the canvas.
    std::uint8_t* row = bitmap.ScanLine(2);
    row[3] = 10;  // pixel 1: B, G, R
    row[4] = 20;
    row[5] = 30;
    EXPECT_EQ(bitmap.Canvas().Pixel(1, 2), RGBToColor(30, 20, 10));

    // Growing keeps what was there; the canvas draws on the new pixels.
    bitmap.SetSize(9, 6);
    EXPECT_EQ(PixelOf(bitmap, 4, 0), (Rgb{0, 0, 255}));
    EXPECT_EQ(PixelOf(bitmap, 1, 2), (Rgb{30, 20, 10}));
    bitmap.Canvas().Brush().SetColor(clRed);
    bitmap.Canvas().FillRect(Rect(8, 5, 9, 6));
    EXPECT_EQ(PixelOf(bitmap, 8, 5), (Rgb{255, 0, 0}));

    // Changing the format converts the pixels.
    bitmap.SetPixelFormat(pf32bit);
    EXPECT_EQ(bitmap.BytesPerRow(), 36);
    EXPECT_EQ(PixelOf(bitmap, 1, 2), (Rgb{30, 20, 10}));
    EXPECT_EQ(PixelOf(bitmap, 8, 5), (Rgb{255, 0, 0}));

    TBitmap copy;
    copy.Assign(bitmap);
    EXPECT_EQ(copy.Width(), 9);
    EXPECT_EQ(copy.PixelFormat(), pf32bit);
    EXPECT_EQ(PixelOf(copy, 8, 5), (Rgb{255, 0, 0}));
    EXPECT_NE(copy.Handle(), bitmap.Handle());

    bitmap.Clear();
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Handle(), nullptr);
}

TEST(Canvas, SharedBitmapIsCopiedFromTwoThreadsUnderItsLock)
{
    // One back buffer, two threads copying from it into their own bitmaps:
    // CopyRect takes the source canvas's lock, so the DC is never used by
    // both threads at once.
    TBitmap shared(16, 16, pf32bit);
    PaintQuadrants(shared);
    auto copier = [&shared](Rgb& seen) {
        TBitmap own(16, 16, pf32bit);
        for (int i = 0; i < 200; ++i)
            own.Canvas().CopyRect(Rect(0, 0, 16, 16), shared.Canvas(), Rect(0, 0, 16, 16));
        seen = PixelOf(own, 12, 12);
    };
    Rgb a, b;
    std::thread t1(copier, std::ref(a));
    std::thread t2(copier, std::ref(b));
    t1.join();
    t2.join();
    EXPECT_EQ(a, (Rgb{255, 255, 0}));
    EXPECT_EQ(b, (Rgb{255, 255, 0}));
}
