// The image view: placement rule, what a window shows after loading a file,
// and silence for files it cannot read.
#include <vcl/Application.h>
#include <vcl/Forms.h>
#include <vcl/ImageView.h>
#include <vcl/MessageDialog.h>

#include "GraphicsTestUtil.h"
#include "testsupport/Pump.h"
#include "testsupport/TestData.h"

#include <rtl/Streams.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace vcl;
using gfxtest::Near;
using gfxtest::Rgb;
using testsupport::DataPath;

TEST(ImageViewFit, ScalesDownWithAspectKeptAndCentres)
{
    struct Case {
        int w, h, boxW, boxH;
        bool scaleUp, center;
        TRect expected;
    };
    const Case cases[] = {
        {800, 600, 192, 131, false, true, Bounds(8, 0, 175, 131)},   // height limits
        {400, 100, 192, 131, false, true, Bounds(0, 41, 192, 48)},   // width limits
        {64, 48, 192, 131, false, true, Bounds(64, 41, 64, 48)},     // small: own size
        {64, 48, 192, 131, true, true, Bounds(8, 0, 175, 131)},      // small, enlarged
        {192, 131, 192, 131, false, true, Bounds(0, 0, 192, 131)},   // exact fit
        {800, 600, 192, 131, false, false, Bounds(0, 0, 175, 131)},  // top-left corner
        {10, 1000, 192, 131, false, true, Bounds(95, 0, 1, 131)},    // a sliver stays visible
        {5000, 1, 192, 131, false, true, Bounds(0, 65, 192, 1)},
        {0, 48, 192, 131, false, true, TRect{}},
        {64, 48, 0, 131, false, true, TRect{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.boxW << "x" << c.boxH);
        EXPECT_EQ(TImageView::FitRect(c.w, c.h, c.boxW, c.boxH, c.scaleUp, c.center), c.expected);
    }
}

namespace {

// The colour of a window's pixel as the screen shows it. The X server may
// take a moment to show fresh drawing, so this waits (up to ten seconds)
// for the expected colour before it reports what it sees.
Rgb ScreenPixel(HWND hwnd, int x, int y, const Rgb& expected, int tolerance)
{
    Rgb seen;
    testsupport::PumpUntil(
        [&] {
            HDC dc = GetDC(hwnd);
            COLORREF c = GetPixel(dc, x, y);
            ReleaseDC(hwnd, dc);
            seen = {GetRValue(c), GetGValue(c), GetBValue(c)};
            return static_cast<bool>(Near(seen, expected, tolerance));
        },
        std::chrono::seconds(10));
    return seen;
}

struct ImageViewTest : ::testing::Test {
    void SetUp() override
    {
        Application->Initialize();
        form.reset(MakeForm<TForm>(nullptr));
        form->SetClientSize(240, 180);
        form->SetColor(clWhite);
        view = new TImageView(form.get());
        view->SetParent(form.get());
        view->SetBounds(16, 20, 192, 131);  // the maker's picture preview box
        view->SetColor(clFuchsia);
        form->Show();
        Application->ProcessMessages();
    }

    TMessageDialogScript dialogs;  // nothing may show a message box
    std::unique_ptr<TForm> form;
    TImageView* view = nullptr;
};

// Writes a 400 x 300 BMP of four quadrants (red, lime / blue, yellow).
std::string WriteQuadrantPicture()
{
    TBitmap b(400, 300, pf24bit);
    const TColor colors[] = {clRed, clLime, clBlue, clYellow};
    for (int i = 0; i < 4; ++i) {
        b.Canvas().Brush().SetColor(colors[i]);
        b.Canvas().FillRect(Bounds((i % 2) * 200, (i / 2) * 150, 200, 150));
    }
    const std::string path = testing::TempDir() + "img_view_quadrants.bmp";
    b.SaveToFile(path);
    return path;
}

}  // namespace

TEST_F(ImageViewTest, ShowsALargePictureScaledDownAndCentred)
{
    const std::string path = WriteQuadrantPicture();
    ASSERT_TRUE(view->LoadFromFile(path));
    EXPECT_TRUE(view->HasPicture());
    EXPECT_EQ(view->Picture().Width(), 400);
    EXPECT_EQ(view->FileName(), path);
    EXPECT_EQ(view->DestRect(), Bounds(8, 0, 175, 131));
    view->Repaint();

    HWND hwnd = view->Handle();
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 8 + 20, 20, {255, 0, 0}, 8), {255, 0, 0}, 8));
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 8 + 155, 20, {0, 255, 0}, 8), {0, 255, 0}, 8));
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 8 + 20, 110, {0, 0, 255}, 8), {0, 0, 255}, 8));
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 8 + 155, 110, {255, 255, 0}, 8), {255, 255, 0}, 8));
    // The margins beside the picture show the view's colour.
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 3, 60, {255, 0, 255}, 0), {255, 0, 255}, 0));
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 188, 60, {255, 0, 255}, 0), {255, 0, 255}, 0));

    // A resize places the picture again.
    view->SetBounds(16, 20, 100, 100);
    EXPECT_EQ(view->DestRect(), Bounds(0, 12, 100, 75));
    DeleteFileA(path.c_str());
}

TEST_F(ImageViewTest, ShowsASmallJpegAtItsOwnSize)
{
    ASSERT_TRUE(view->LoadFromFile(DataPath("img_quad.jpg")));
    EXPECT_EQ(view->DestRect(), Bounds(64, 41, 64, 48));
    view->Repaint();
    HWND hwnd = view->Handle();
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 64 + 12, 41 + 10, {255, 0, 0}, 16), {255, 0, 0}, 16));
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 64 + 50, 41 + 38, {255, 255, 0}, 16), {255, 255, 0}, 16));
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 60, 41, {255, 0, 255}, 0), {255, 0, 255}, 0));
}

TEST_F(ImageViewTest, FilesItCannotReadShowNothingAndSayNothing)
{
    const std::string corrupt = testing::TempDir() + "img_view_corrupt.jpg";
    {
        rtl::TMemoryStream s;
        s.LoadFromFile(DataPath("img_large.jpg"));
        s.SetSize(s.Size() / 2);  // truncated
        s.SaveToFile(corrupt);
    }
    const std::string notAPicture = testing::TempDir() + "img_view_text.jpg";
    {
        rtl::TMemoryStream s(std::vector<std::uint8_t>{'n', 'o', 'p', 'e'});
        s.SaveToFile(notAPicture);
    }
    for (const std::string& bad : {DataPath("img_no_such_file.jpg"), corrupt, notAPicture, std::string()}) {
        SCOPED_TRACE(bad);
        ASSERT_TRUE(view->LoadFromFile(DataPath("img_quad.jpg")));
        bool shown = true;
        EXPECT_NO_THROW(shown = view->LoadFromFile(bad));
        EXPECT_FALSE(shown);
        EXPECT_FALSE(view->HasPicture());
        EXPECT_TRUE(view->DestRect().IsEmpty());
        EXPECT_EQ(view->FileName(), "");
    }
    view->Repaint();
    EXPECT_TRUE(Near(ScreenPixel(view->Handle(), 96, 65, {255, 0, 255}, 0), {255, 0, 255}, 0));
    EXPECT_TRUE(dialogs.Shown().empty());

    ASSERT_TRUE(view->LoadFromFile(DataPath("img_quad24.bmp")));
    view->Clear();
    EXPECT_FALSE(view->HasPicture());
    DeleteFileA(corrupt.c_str());
    DeleteFileA(notAPicture.c_str());
}
