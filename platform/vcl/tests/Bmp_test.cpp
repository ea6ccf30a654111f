// BMP reading and writing: fixture files of every depth, hand-made headers,
// the bytes the writer produces, and refusals of bad data.
#include <vcl/Bitmap.h>

#include "GraphicsTestUtil.h"
#include "testsupport/TestData.h"

#include <rtl/Streams.h>

#include <gtest/gtest.h>

#include <vector>

using namespace vcl;
using gfxtest::PixelOf;
using gfxtest::Rgb;
using testsupport::DataPath;

namespace {

// The four colours of the quadrant fixtures; Rgb compares as red, green, blue.
constexpr Rgb kRed{255, 0, 0}, kLime{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

// The 64 x 48 quadrant fixtures: red, lime / blue, yellow.
void ExpectQuadrants(const TBitmap& b)
{
    ASSERT_EQ(b.Width(), 64);
    ASSERT_EQ(b.Height(), 48);
    EXPECT_EQ(PixelOf(b, 0, 0), kRed);
    EXPECT_EQ(PixelOf(b, 31, 23), kRed);
    EXPECT_EQ(PixelOf(b, 32, 0), kLime);
    EXPECT_EQ(PixelOf(b, 63, 23), kLime);
    EXPECT_EQ(PixelOf(b, 0, 24), kBlue);
    EXPECT_EQ(PixelOf(b, 31, 47), kBlue);
    EXPECT_EQ(PixelOf(b, 32, 24), kYellow);
    EXPECT_EQ(PixelOf(b, 63, 47), kYellow);
}

// Builds a byte vector in little-endian order, as BMP stores its fields; each call returns the
// builder, so writes can be chained. For example, u32(0x12345678) appends 78 56 34 12.
struct Bytes {
    std::vector<std::uint8_t> v;
    Bytes& u8(std::uint8_t x)
    {
        v.push_back(x);
        return *this;
    }
    Bytes& u16(std::uint16_t x) { return u8(x & 0xFF).u8(x >> 8); }
    Bytes& u32(std::uint32_t x) { return u16(x & 0xFFFF).u16(x >> 16); }
};

// Lays out the 14-byte file header and the 40-byte info header. Planes is always 1, and image
// size, resolution and important colours are 0. Callers append the palette or masks and the
// pixels, and pass sizes that match what they append.
Bytes BmpHeaders(std::uint32_t fileSize, std::uint32_t offBits, std::int32_t width, std::int32_t height,
                 std::uint16_t bpp, std::uint32_t compression, std::uint32_t colorsUsed)
{
    Bytes b;
    b.u8('B').u8('M').u32(fileSize).u32(0).u32(offBits);
    b.u32(40).u32(static_cast<std::uint32_t>(width)).u32(static_cast<std::uint32_t>(height)).u16(1).u16(bpp);
    b.u32(compression).u32(0).u32(0).u32(0).u32(colorsUsed).u32(0);
    return b;
}

// Loads the bytes through a memory stream, so hand-made data goes through the same reader as
// files.
void LoadBytes(TBitmap& bitmap, const std::vector<std::uint8_t>& bytes)
{
    rtl::TMemoryStream stream(bytes);
    bitmap.LoadFromStream(stream);
}

}  // namespace

TEST(Bmp, ReadsEveryDepthOfTheFixtures)
{
    // 4-bit, 24-bit and 32-bit files must all decode to the same quadrants.
    for (const char* name : {"img_quad24.bmp", "img_quad4.bmp", "img_quad32.bmp"}) {
        SCOPED_TRACE(name);
        TBitmap b;
        b.LoadFromFile(DataPath(name));
        ExpectQuadrants(b);
    }
    TBitmap b32;
    b32.LoadFromFile(DataPath("img_quad32.bmp"));
    EXPECT_EQ(b32.PixelFormat(), pf32bit);

    // 8 bits per pixel with a 256-colour palette; values as the tool that
    // made the file reports them.
    TBitmap g;
    g.LoadFromFile(DataPath("img_gradient8.bmp"));
    // Paletted data is expanded to 24 bits, while 32-bit files keep pf32bit.
    EXPECT_EQ(g.PixelFormat(), pf24bit);
    EXPECT_EQ(PixelOf(g, 0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelOf(g, 0, 1), (Rgb{250, 0, 5}));
    EXPECT_EQ(PixelOf(g, 38, 15), (Rgb{174, 0, 81}));
    EXPECT_EQ(PixelOf(g, 12, 24), (Rgb{125, 0, 130}));
    EXPECT_EQ(PixelOf(g, 63, 47), (Rgb{0, 0, 255}));
}

TEST(Bmp, ReadsTopDownPalettedRowsWithPadding)
{
    // 3 x 2, 8 bits, rows stored top first (negative height), 4 colours.
    Bytes b = BmpHeaders(14 + 40 + 16 + 8, 14 + 40 + 16, 3, -2, 8, BI_RGB, 4);
    // Palette entries are stored as blue, green, red, 0, so 0x000000FF is pure blue.
    b.u32(0x000000FF).u32(0x0000FF00).u32(0x00FF0000).u32(0x00102030);  // blue, green, red, (0x10,0x20,0x30)
    b.u8(0).u8(1).u8(2).u8(0xEE);                                       // top row and padding
    // The 0xEE padding must be skipped, not read as a pixel.
    b.u8(3).u8(2).u8(9).u8(0xEE);                                       // index 9 is beyond the palette: black
    TBitmap bitmap;
    LoadBytes(bitmap, b.v);
    ASSERT_EQ(bitmap.Width(), 3);
    ASSERT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(PixelOf(bitmap, 0, 0), kBlue);
    EXPECT_EQ(PixelOf(bitmap, 1, 0), kLime);
    EXPECT_EQ(PixelOf(bitmap, 2, 0), kRed);
    EXPECT_EQ(PixelOf(bitmap, 0, 1), (Rgb{0x10, 0x20, 0x30}));
    EXPECT_EQ(PixelOf(bitmap, 2, 1), (Rgb{0, 0, 0}));
}

TEST(Bmp, ReadsSixteenBitPixelsByTheirMasks)
{
    // 2 x 1, 16 bits: 5-6-5 masks after the header, then 5-5-5 without masks.
    Bytes b565 = BmpHeaders(14 + 40 + 12 + 4, 14 + 40 + 12, 2, 1, 16, BI_BITFIELDS, 0);
    b565.u32(0xF800).u32(0x07E0).u32(0x001F);
    b565.u16(0xF800).u16(0x07E0 | 0x001F);  // red; green + blue
    TBitmap bitmap;
    LoadBytes(bitmap, b565.v);
    EXPECT_EQ(PixelOf(bitmap, 0, 0), kRed);
    EXPECT_EQ(PixelOf(bitmap, 1, 0), (Rgb{0, 255, 255}));

    Bytes b555 = BmpHeaders(14 + 40 + 4, 14 + 40, 2, 1, 16, BI_RGB, 0);
    // Without BI_BITFIELDS, 16 bits means 5 bits per channel. Blue 0x10 is 16 of 31, which must
    // come out as 132.
    b555.u16(0x7C00).u16(0x0010);  // red; blue at about half
    LoadBytes(bitmap, b555.v);
    EXPECT_EQ(PixelOf(bitmap, 0, 0), kRed);
    EXPECT_EQ(PixelOf(bitmap, 1, 0), (Rgb{0, 0, 132}));
}

TEST(Bmp, WritesA24BitBottomUpFile)
{
    // Saved as 24 bits even though the bitmap is 32 bits. One row of 2 pixels is 6 bytes, padded
    // to 8, so the file is 54 + 8 = 62 bytes with the pixels at 54.
    TBitmap bitmap(2, 1, pf32bit);
    bitmap.Canvas().SetPixel(0, 0, clRed);
    bitmap.Canvas().SetPixel(1, 0, RGBToColor(1, 2, 3));
    rtl::TMemoryStream out;
    bitmap.SaveToStream(out);
    const std::vector<std::uint8_t> expected = {
        'B',  'M',  62,   0,    0,    0,    0,    0,    0, 0, 54, 0, 0, 0,         // file header
        40,   0,    0,    0,    2,    0,    0,    0,    1, 0, 0,  0, 1, 0, 24, 0,  // size, width, height, planes, bits
        0,    0,    0,    0,    8,    0,    0,    0,    0, 0, 0,  0, 0, 0, 0,  0,  // BI_RGB, image size, resolution
        0,    0,    0,    0,    0,    0,    0,    0,                               // colours used, important
        0x00, 0x00, 0xFF, 0x03, 0x02, 0x01, 0x00, 0x00,                            // B,G,R B,G,R, padding
    };
    EXPECT_EQ(out.Vector(), expected);
}

TEST(Bmp, SaveAndLoadRoundTripIsExact)
{
    // 13 pixels of 3 bytes make 39, so each saved row needs one byte of padding.
    TBitmap original(13, 7, pf32bit);  // odd width: padded rows in the file
    for (int y = 0; y < 7; ++y) {
        std::uint8_t* row = original.ScanLine(y);
        for (int x = 0; x < 13; ++x) {
            row[4 * x] = static_cast<std::uint8_t>(x * 19 + y);
            row[4 * x + 1] = static_cast<std::uint8_t>(y * 37);
            // Only the three colour bytes of each 4-byte pixel are set. The check below compares
            // colours, which the 24-bit file keeps.
            row[4 * x + 2] = static_cast<std::uint8_t>(255 - x * y);
        }
    }
    const std::string path = testing::TempDir() + "img_roundtrip.bmp";
    original.SaveToFile(path);
    TBitmap loaded;
    loaded.LoadFromFile(path);
    ASSERT_EQ(loaded.Width(), 13);
    ASSERT_EQ(loaded.Height(), 7);
    EXPECT_EQ(loaded.PixelFormat(), pf24bit);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(PixelOf(loaded, x, y), PixelOf(original, x, y)) << x << "," << y;
    DeleteFileA(path.c_str());
}

TEST(Bmp, RefusesBadDataAndKeepsThePicture)
{
    // A valid 4 x 4 file, 24 bits, that each case damages in one way.
    std::vector<std::uint8_t> good;
    {
        rtl::TMemoryStream s;
        TBitmap b(4, 4, pf24bit);
        b.SaveToStream(s);
        good = s.Vector();
    }
    // Overwrites width bytes at offset at with value, little-endian. The offsets used are BMP
    // fields: 10 pixel offset, 14 info-header size, 18 width, 22 height, 28 bits per pixel, 30
    // compression.
    auto patched = [&](std::size_t at, std::uint32_t value, int width = 4) {
        std::vector<std::uint8_t> v = good;
        for (int i = 0; i < width; ++i)
            v.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
        return v;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"empty", {}, "not a BMP"},
        {"signature only", {'B', 'M'}, "not a BMP"},
        {"a JPEG", {0xFF, 0xD8, 0xFF, 0xE0}, "not a BMP"},
        {"truncated pixels", std::vector<std::uint8_t>(good.begin(), good.end() - 20), "truncated"},
        {"RLE8", patched(30, BI_RLE8), "Compressed"},
        {"unknown compression", patched(30, 99), "unsupported compression"},
        {"12 bits per pixel", patched(28, 12, 2), "bits per pixel"},
        {"zero width", patched(18, 0), "invalid size"},
        {"huge height", patched(22, 0x7FFFFFFF), "invalid size"},
        {"unknown header", patched(14, 20), "unknown header"},
        {"pixels beyond the end", patched(10, 0xFFFFFF00u), "truncated"},
    };
    TBitmap bitmap(2, 2, pf24bit);
    bitmap.Canvas().SetPixel(1, 1, clRed);
    // The same bitmap is reused for every case. After each refusal it must still be 2 x 2 with its
    // red pixel, so a failed load may not change the picture.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            LoadBytes(bitmap, c.bytes);
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
        EXPECT_EQ(bitmap.Width(), 2);
        EXPECT_EQ(PixelOf(bitmap, 1, 1), kRed);
    }
}

TEST(Bmp, FileErrorsNameTheFile)
{
    TBitmap bitmap;
    // A missing file fails to open, while a file that opens but is not a BMP is refused with its
    // name in the message.
    EXPECT_THROW(bitmap.LoadFromFile(DataPath("img_no_such_file.bmp")), rtl::EFOpenError);
    try {
        bitmap.LoadFromFile(DataPath("img_quad.jpg"));
        ADD_FAILURE() << "no exception";
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(e.Message().find("img_quad.jpg"), std::string::npos) << e.Message();
    }
    TBitmap empty;
    // A bitmap with no size cannot be saved.
    EXPECT_THROW(empty.SaveToFile(testing::TempDir() + "img_empty.bmp"), EInvalidGraphic);
}

TEST(Bmp, DamagedFilesAreReadOrRefusedNeverCrash)
{
    // Random damage to real files: every result is a picture or a refusal.
    for (const char* name : {"img_quad4.bmp", "img_gradient8.bmp", "img_quad32.bmp"}) {
        SCOPED_TRACE(name);
        rtl::TMemoryStream file;
        file.LoadFromFile(DataPath(name));
        const std::vector<std::uint8_t> original = file.Vector();
        // A fixed seed with a linear congruential step, reset for each file, damages the same
        // bytes on every run, so a failure can be reproduced.
        std::uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        for (int round = 0; round < 500; ++round) {
            std::vector<std::uint8_t> bytes = original;
            // One to four bytes are changed per round.
            const int damage = 1 + static_cast<int>(next() % 4);
            for (int i = 0; i < damage; ++i) {
                // Mostly the headers and palette, where the layout is decided.
                const std::size_t at = (next() % 4 ? next() % 140 : next()) % bytes.size();
                bytes[at] = static_cast<std::uint8_t>(next() >> 16);
            }
            // One round in eight also cuts the file short, sometimes to nothing.
            if (next() % 8 == 0)
                bytes.resize(next() % bytes.size());
            TBitmap bitmap;
            try {
                // Only these two refusals are allowed. Any other exception, or a crash, fails the
                // test.
                LoadBytes(bitmap, bytes);
            } catch (const EInvalidGraphic&) {
            } catch (const EOutOfResources&) {}
        }
    }
}
