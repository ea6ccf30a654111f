// What the form with every control looks like on the screen, compared with a
// committed reference picture within a tolerance (fonts and anti-aliasing
// may differ by a few pixels between machines).
#include "ControlsFormTestForm.h"

#include <vcl/MessageDialog.h>

#include <rtl/Streams.h>

#include <gtest/gtest.h>

#include "testsupport/TestData.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace vcl;
using controls_test::TAllControlsForm;

namespace {

// The client area of `hwnd` as it is on the screen now.
std::unique_ptr<TBitmap> CaptureClient(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    auto shot = std::make_unique<TBitmap>(client.right, client.bottom, pf24bit);
    HDC screen = GetDC(nullptr);
    BitBlt(shot->Canvas().Handle(), 0, 0, client.right, client.bottom, screen, origin.x, origin.y, SRCCOPY);
    ReleaseDC(nullptr, screen);
    return shot;
}

// The share of pixels whose colour differs by more than `delta` in a channel.
double DifferentShare(const TBitmap& a, const TBitmap& b, int delta)
{
    long long different = 0;
    for (int y = 0; y < a.Height(); ++y) {
        const std::uint8_t* pa = a.ScanLine(y);
        const std::uint8_t* pb = b.ScanLine(y);
        for (int x = 0; x < a.Width(); ++x) {
            const std::uint8_t* ca = pa + x * a.BytesPerPixel();
            const std::uint8_t* cb = pb + x * b.BytesPerPixel();
            if (std::abs(ca[0] - cb[0]) > delta || std::abs(ca[1] - cb[1]) > delta || std::abs(ca[2] - cb[2]) > delta)
                ++different;
        }
    }
    return static_cast<double>(different) / (static_cast<double>(a.Width()) * a.Height());
}

// Where a capture that does not match is left for a look.
std::string ActualPath(const std::string& name)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return (std::filesystem::path(temp) / (name + "_actual.bmp")).string();
}

// Paints the form, waits until the drawing is on the screen, and compares
// its client area with the reference picture `name` (tests/data/<name>.bmp).
void ExpectLooksLikeReference(TForm& form, const std::string& name)
{
    Application->ProcessMessages();
    RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // The windows' drawing reaches the screen asynchronously: give it time.
    for (int i = 0; i < 10; ++i) {
        Application->ProcessMessages();
        Sleep(30);
    }
    std::unique_ptr<TBitmap> shot = CaptureClient(form.Handle());
    ASSERT_EQ(shot->Width(), 617);
    ASSERT_EQ(shot->Height(), 329);

    const std::string reference = testsupport::DataPath(name + ".bmp");
    const std::string actual = ActualPath(name);
    if (!std::filesystem::exists(reference)) {
        shot->SaveToFile(actual);
        FAIL() << "no reference picture " << name << "; this run's capture is in " << actual;
    }
    TBitmap expected;
    expected.LoadFromFile(reference);
    ASSERT_EQ(expected.Width(), shot->Width());
    ASSERT_EQ(expected.Height(), shot->Height());
    double share = DifferentShare(expected, *shot, 40);
    if (share > 0.01)
        shot->SaveToFile(actual);
    EXPECT_LE(share, 0.01) << name << " looks different; this run's capture is in " << actual;
}

}  // namespace

TEST(ControlsScreenshot, BothPagesMatchTheirReferencePictures)
{
    Application->Initialize();
    TMessageDialogScript dialogs;
    std::unique_ptr<TAllControlsForm> form(MakeForm<TAllControlsForm>(nullptr));
    form->Show();
    // A steady picture: the focus on a button (no blinking caret).
    form->Button1->SetFocus();
    {
        SCOPED_TRACE("first page");
        ExpectLooksLikeReference(*form, "vcl_controls_form");
    }
    form->Pages->SetActivePage(form->Sheet2);
    form->Tabs1->SetFocus();
    {
        SCOPED_TRACE("second page");
        ExpectLooksLikeReference(*form, "vcl_controls_form_page2");
    }
}
