// The GDI canvas's answer for a picture: its size; nothing when the data is
// no picture the decoder can read, which the show then leaves out for good;
// or the error, when the picture cannot be had now (no memory for it, a file
// that cannot be read), which the show tries again at its next turn, a
// second later at the soonest when none can be had.
#include <previewwin/GdiCanvasTarget.h>

#include <preview/SaverThread.h>

#include <rtl/Exception.h>
#include <rtl/Streams.h>
#include <rtl/Unicode.h>

#include <gtest/gtest.h>

#include "PreviewTestSupport.h"
#include "testsupport/OddFiles.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using previewwin::GdiCanvasTarget;
using testsupport::OddBytes;

// A canvas that draws off-screen, on a DC of the test's own.
class OffScreenCanvas {
public:
    OffScreenCanvas() : dc_(CreateCompatibleDC(nullptr)), canvas_(dc_) {}
    ~OffScreenCanvas() { DeleteDC(dc_); }
    GdiCanvasTarget& operator*() { return canvas_; }
    GdiCanvasTarget* operator->() { return &canvas_; }

private:
    HDC dc_;
    GdiCanvasTarget canvas_;
};

TEST(GdiCanvasTarget, TellsDataThatIsNoPictureFromAPictureNotHadNow)
{
    std::map<std::string, OddBytes> held = {
        {"quad.jpg", testsupport::ReadTestData("pv_quad.jpg")},
        {"quad.bmp", testsupport::ReadTestData("pv_quad.bmp")},
    };
    for (const testsupport::OddFile& odd : testsupport::UnreadablePictures())
        held[odd.name] = odd.bytes;
    OffScreenCanvas canvas;
    canvas->SetPictureReader([&](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        if (name == "no memory.jpg")
            throw std::bad_alloc();
        if (name == "locked.bmp")
            throw rtl::EFOpenError("Cannot open the file \"locked.bmp\"");
        const auto it = held.find(name);
        if (it == held.end())
            return std::nullopt;  // the source holds no such picture
        return it->second;
    });
    canvas->BeginRun();

    for (const char* name : {"quad.jpg", "quad.bmp"}) {
        SCOPED_TRACE(name);
        const std::optional<preview::Size> size = canvas->LoadPicture(name);
        ASSERT_TRUE(size);
        EXPECT_GT(size->width, 0);
        EXPECT_GT(size->height, 0);
    }
    for (const char* name : {"rle.bmp", "empty.jpg", "truncated.jpg", "png named.jpg", "not held.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(canvas->LoadPicture(name), std::nullopt);
    }
    EXPECT_THROW(canvas->LoadPicture("no memory.jpg"), std::bad_alloc);
    EXPECT_THROW(canvas->LoadPicture("locked.bmp"), rtl::EFOpenError);
    // A good picture after them is read as ever.
    EXPECT_TRUE(canvas->LoadPicture("quad.bmp"));
    canvas->EndRun();
}

// Without a reader the pictures are files: one that is not there now may
// be there later.
TEST(GdiCanvasTarget, APictureFileThatCannotBeOpenedIsNotHadNow)
{
    OffScreenCanvas canvas;
    canvas->BeginRun();
    EXPECT_TRUE(canvas->LoadPicture(previewtest::DataPath("pv_quad.jpg")));
    EXPECT_THROW(canvas->LoadPicture(previewtest::DataPath("no such picture.jpg")), std::exception);
    canvas->EndRun();
}

// A show on this canvas whose pictures can none be had now (each read meets
// a file that another program holds), with no interval and no transition,
// run on the renderer's own thread and clock: over a few seconds the
// pictures are asked for once a second at most, not every few milliseconds.
TEST(GdiCanvasTarget, AShowWhosePicturesAllFailAsksForThemOnceASecondAtMost)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring heldFile = std::wstring(temp) + L"lumora-held-" + std::to_wstring(GetCurrentProcessId()) + L".smf";
    std::unique_ptr<void, decltype(&CloseHandle)> held(
        CreateFileW(heldFile.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr),
        CloseHandle);
    ASSERT_NE(held.get(), INVALID_HANDLE_VALUE);

    OffScreenCanvas canvas;
    std::atomic<int> asked{0};
    canvas->SetPictureReader([&](const std::string&) -> std::optional<std::vector<std::uint8_t>> {
        ++asked;
        rtl::TFileStream file(rtl::WideToUtf8(heldFile), rtl::fmOpenRead | rtl::fmShareDenyWrite);  // throws
        return std::nullopt;
    });
    preview::PreviewSettings settings;
    settings.Pictures = {"a.bmp", "b.jpg", "c.bmp"};
    settings.IntervalSeconds = 0;
    settings.Transitions = {};
    preview::TSaverThread show(settings, *canvas, preview::Rect{0, 0, 64, 48}, preview::Size{64, 48});
    const auto start = std::chrono::steady_clock::now();
    show.Start();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    show.Terminate();
    show.WaitFor();
    const auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(show.LastError(), "");
    const int pictures = static_cast<int>(settings.Pictures.size());
    EXPECT_GE(asked.load(), pictures) << "the pictures were not asked for";
    EXPECT_LE(asked.load(), pictures * static_cast<int>(elapsedMs / 1000 + 1))
        << asked.load() << " reads in " << elapsedMs << " ms";
}

}  // namespace
