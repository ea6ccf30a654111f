// JPEG decoding against the known pixels of the fixtures, refusal of corrupt
// and truncated data, and TPicture's choice of the decoder.
#include <vcl/Jpeg.h>
#include <vcl/Picture.h>

#include "GraphicsTestUtil.h"
#include "JpegDecode.h"
#include "JpegTestBytes.h"
#include "testsupport/TestData.h"

#include <rtl/Streams.h>
#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace vcl;
using gfxtest::Near;
using gfxtest::PixelOf;
using gfxtest::Rgb;
using testsupport::DataPath;

namespace {

using jpegtest::FileBytes;

constexpr Rgb kRed{255, 0, 0}, kLime{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

// Quadrant centres of the 64 x 48 fixtures, away from the edges where JPEG
// blurs the colours.
void ExpectQuadrantsNear(const TBitmap& b, int tolerance)
{
    ASSERT_EQ(b.Width(), 64);
    ASSERT_EQ(b.Height(), 48);
    EXPECT_TRUE(Near(PixelOf(b, 12, 10), kRed, tolerance));
    EXPECT_TRUE(Near(PixelOf(b, 50, 10), kLime, tolerance));
    EXPECT_TRUE(Near(PixelOf(b, 12, 38), kBlue, tolerance));
    EXPECT_TRUE(Near(PixelOf(b, 50, 38), kYellow, tolerance));
}

std::string JpegError(const std::vector<std::uint8_t>& bytes)
{
    TJPEGImage image;
    try {
        image.LoadFromBytes(bytes);
    } catch (const EJPEG& e) {
        return e.Message();
    }
    return "(decoded)";
}

}  // namespace

TEST(Jpeg, DecodesBaselineProgressiveAndCmykToTheFixturePixels)
{
    struct Case {
        const char* file;
        bool progressive;
        int tolerance;
    };
    for (const Case& c : {Case{"img_quad.jpg", false, 12}, Case{"img_quad_progressive.jpg", true, 12},
                          Case{"img_quad_cmyk.jpg", false, 20}}) {
        SCOPED_TRACE(c.file);
        TJPEGImage jpeg;
        jpeg.LoadFromFile(DataPath(c.file));
        EXPECT_EQ(jpeg.Width(), 64);
        EXPECT_EQ(jpeg.Height(), 48);
        EXPECT_EQ(jpeg.ProgressiveEncoding(), c.progressive);
        EXPECT_FALSE(jpeg.Grayscale());
        EXPECT_EQ(jpeg.Bitmap().PixelFormat(), pf24bit);
        ExpectQuadrantsNear(jpeg.Bitmap(), c.tolerance);
    }
}

TEST(Jpeg, DecodesGradientsInColourAndGray)
{
    TJPEGImage colour;
    colour.LoadFromFile(DataPath("img_gradient.jpg"));  // red at the top, blue at the bottom
    EXPECT_TRUE(Near(PixelOf(colour.Bitmap(), 32, 0), kRed, 12));
    EXPECT_TRUE(Near(PixelOf(colour.Bitmap(), 32, 47), kBlue, 12));
    EXPECT_TRUE(Near(PixelOf(colour.Bitmap(), 32, 24), {125, 0, 130}, 12));

    TJPEGImage gray;
    gray.LoadFromFile(DataPath("img_gray.jpg"));  // white at the top, black at the bottom
    EXPECT_TRUE(gray.Grayscale());
    const Rgb top = PixelOf(gray.Bitmap(), 10, 0);
    const Rgb bottom = PixelOf(gray.Bitmap(), 10, 47);
    EXPECT_TRUE(Near(top, {255, 255, 255}, 8));
    EXPECT_TRUE(Near(bottom, {0, 0, 0}, 8));
    EXPECT_TRUE(top.r == top.g && top.g == top.b);
}

TEST(Jpeg, DrawsAndAssignsToABitmap)
{
    TJPEGImage jpeg;
    jpeg.LoadFromFile(DataPath("img_quad.jpg"));
    TBitmap bitmap;
    bitmap.Assign(jpeg);
    ExpectQuadrantsNear(bitmap, 12);

    TBitmap half(32, 24, pf32bit);
    half.Canvas().StretchDraw(Rect(0, 0, 32, 24), jpeg);
    EXPECT_TRUE(Near(PixelOf(half, 6, 5), kRed, 16));
    EXPECT_TRUE(Near(PixelOf(half, 25, 19), kYellow, 16));
}

TEST(Jpeg, CorruptOrTruncatedDataIsRefusedWithTheReason)
{
    const std::vector<std::uint8_t> quad = FileBytes("img_quad.jpg");
    const std::vector<std::uint8_t> large = FileBytes("img_large.jpg");

    const std::vector<std::uint8_t> zeroHeight = jpegtest::QuadWithZeroHeight();
    const std::vector<std::uint8_t> garbage = jpegtest::GarbageAfterTheStartMarker();

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;  // part of the decoder's text
    };
    const Case cases[] = {
        {"empty", {}, "empty"},
        {"not a JPEG", {'B', 'M', 0, 0, 0, 0}, "Not a JPEG file"},
        {"headers cut", std::vector<std::uint8_t>(quad.begin(), quad.begin() + 120), "Premature end"},
        {"scan cut", std::vector<std::uint8_t>(large.begin(), large.begin() + large.size() * 6 / 10), "Premature end"},
        {"zero height", zeroHeight, ""},
        {"garbage after the start marker", garbage, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = JpegError(c.bytes);
        EXPECT_NE(message, "(decoded)");
        EXPECT_NE(message.find("The JPEG picture cannot be decoded: "), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }

    // A failed load keeps the previous picture.
    TJPEGImage image;
    image.LoadFromBytes(quad);
    EXPECT_THROW(image.LoadFromBytes(cases[3].bytes), EJPEG);
    ExpectQuadrantsNear(image.Bitmap(), 12);

    // From a file, the message names it; EJPEG is an EInvalidGraphic.
    const std::string path = testing::TempDir() + "img_cut.jpg";
    {
        rtl::TMemoryStream s(cases[3].bytes);
        s.SaveToFile(path);
    }
    try {
        image.LoadFromFile(path);
        ADD_FAILURE() << "no exception";
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(e.Message().find("img_cut.jpg"), std::string::npos) << e.Message();
        EXPECT_NE(dynamic_cast<const EJPEG*>(&e), nullptr);
    }
    DeleteFileA(path.c_str());
}

TEST(Jpeg, DamagedFilesAreDecodedOrRefusedNeverCrash)
{
    // By either decoder a program may be linked with (JpegDecode.h).
    for (auto decode : {jpeg::DecodeWithLibjpeg, jpeg::DecodeWithWic}) {
        for (const char* name : {"img_quad.jpg", "img_quad_progressive.jpg", "img_quad_cmyk.jpg"}) {
            SCOPED_TRACE(name);
            const std::vector<std::uint8_t> original = FileBytes(name);
            std::uint32_t seed = 777;
            auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
            for (int round = 0; round < 300; ++round) {
                std::vector<std::uint8_t> bytes = original;
                const int damage = 1 + static_cast<int>(next() % 4);
                for (int i = 0; i < damage; ++i)
                    bytes[next() % bytes.size()] = static_cast<std::uint8_t>(next() >> 16);
                if (next() % 8 == 0)
                    bytes.resize(next() % bytes.size());
                try {
                    EXPECT_GT(decode(bytes).bitmap->Width(), 0);
                } catch (const EInvalidGraphic&) {
                } catch (const EOutOfResources&) {}
            }
        }
    }
}

// Committed memory of the process outside its modules: the heaps and the
// bitmaps' sections. (The process counters of the system do not follow heap
// growth under every Windows implementation; this walk does.)
std::int64_t CommittedBytes()
{
    std::int64_t total = 0;
    MEMORY_BASIC_INFORMATION info;
    const char* at = nullptr;
    while (VirtualQuery(at, &info, sizeof info) == sizeof info) {
        if (info.State == MEM_COMMIT && info.Type != MEM_IMAGE)
            total += static_cast<std::int64_t>(info.RegionSize);
        const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
        if (next <= at)
            break;
        at = next;
    }
    return total;
}

TEST(Jpeg, FailedDecodesLeakNoMemory)
{
    // Each failed decode of the 800 x 600 picture fails with a 1.4 MB bitmap
    // and about 50 KB of decoder state in hand; 400 of them would leave at
    // least 20 MB behind if either leaked.
    const std::vector<std::uint8_t> large = FileBytes("img_large.jpg");
    const std::vector<std::uint8_t> cut(large.begin(), large.begin() + large.size() * 9 / 10);
    EXPECT_NE(JpegError(cut), "(decoded)");  // warm up the allocators
    const std::int64_t before = CommittedBytes();
    for (int i = 0; i < 400; ++i)
        ASSERT_NE(JpegError(cut), "(decoded)");
    const std::int64_t grown = CommittedBytes() - before;
    EXPECT_LT(grown, 8LL * 1024 * 1024) << "grew by " << grown << " bytes";
}

TEST(Picture, LoadsByContentWhateverTheExtension)
{
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "img_picture_test";
    std::filesystem::create_directories(dir);
    // A JPEG named .bmp, a BMP named .jpg, and a name with non-ASCII characters.
    const std::filesystem::path jpegAsBmp = dir / "photo.bmp";
    const std::filesystem::path bmpAsJpg = dir / L"Bild \u00e4 \u65e5\u672c.jpg";
    std::filesystem::copy_file(std::filesystem::path(DataPath("img_quad.jpg")), jpegAsBmp,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(std::filesystem::path(DataPath("img_quad24.bmp")), bmpAsJpg,
                               std::filesystem::copy_options::overwrite_existing);
    const std::string jpegName = rtl::PathToUtf8(jpegAsBmp);
    const std::string bmpName = rtl::PathToUtf8(bmpAsJpg);

    TPicture picture;
    int changes = 0;
    picture.OnChange = [&](rtl::TObject*) { ++changes; };
    picture.LoadFromFile(jpegName);
    EXPECT_NE(dynamic_cast<TJPEGImage*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 64);
    picture.LoadFromFile(bmpName);
    ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
    EXPECT_EQ(PixelOf(picture.Bitmap(), 63, 47), kYellow);
    EXPECT_EQ(changes, 2);

    // Bitmap() of a JPEG picture decodes it into a bitmap that replaces it.
    picture.LoadFromFile(jpegName);
    TBitmap& bitmap = picture.Bitmap();
    EXPECT_EQ(picture.Graphic(), &bitmap);
    ExpectQuadrantsNear(bitmap, 12);

    // Neither kind: refused, the picture stays.
    const std::filesystem::path text = dir / "notes.txt";
    {
        rtl::TMemoryStream s(std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'});
        s.SaveToFile(rtl::PathToUtf8(text));
    }
    EXPECT_THROW(picture.LoadFromFile(rtl::PathToUtf8(text)), EInvalidGraphic);
    EXPECT_EQ(picture.Width(), 64);
    EXPECT_THROW(picture.LoadFromFile(rtl::PathToUtf8(dir / "missing.jpg")), rtl::EFOpenError);

    TPicture copy;
    copy.Assign(picture);
    EXPECT_NE(copy.Graphic(), picture.Graphic());
    EXPECT_EQ(copy.Width(), 64);
    picture.Clear();
    EXPECT_TRUE(picture.Empty());
    std::filesystem::remove_all(dir);
}
