// The two JPEG decoders a program may be linked with, libjpeg and the Windows
// imaging component, side by side: the same pictures, within the few levels
// by which decoders round differently, and the same refusals.
#include "JpegDecode.h"

#include <vcl/Jpeg.h>

#include "JpegTestBytes.h"
#include "testsupport/TestData.h"

#include <rtl/Streams.h>

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <objbase.h>
#include <wincodec.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace vcl;

namespace {

using jpegtest::FileBytes;

// How far two decodes of one picture lie apart. Decoders differ most in how
// they spread colour stored at half resolution over the pixels: at a sharp
// edge of colour, single channels of single pixels may differ by dozens of
// levels. So each pixel's brightness is compared, and the colours as each
// block of 8 x 8 pixels averages them.
struct Difference {
    int brightness = 0;  // the largest, of any pixel
    int blockColour = 0; // the largest, of any channel of any block
    double mean = 0;     // of every channel of every pixel
};

int Brightness(const std::uint8_t* bgr) { return (114 * bgr[0] + 587 * bgr[1] + 299 * bgr[2] + 500) / 1000; }

Difference Compare(const TBitmap& a, const TBitmap& b)
{
    Difference d;
    std::int64_t sum = 0;
    for (int y = 0; y < a.Height(); ++y) {
        const std::uint8_t* p = a.ScanLine(y);
        const std::uint8_t* q = b.ScanLine(y);
        for (int x = 0; x < a.Width(); ++x, p += 3, q += 3) {
            d.brightness = std::max(d.brightness, std::abs(Brightness(p) - Brightness(q)));
            for (int c = 0; c < 3; ++c)
                sum += std::abs(p[c] - q[c]);
        }
    }
    d.mean = static_cast<double>(sum) / (3.0 * a.Width() * a.Height());
    for (int top = 0; top + 8 <= a.Height(); top += 8) {
        for (int left = 0; left + 8 <= a.Width(); left += 8) {
            int sums[3] = {};
            for (int y = top; y < top + 8; ++y) {
                const std::uint8_t* p = a.ScanLine(y) + 3 * left;
                const std::uint8_t* q = b.ScanLine(y) + 3 * left;
                for (int i = 0; i < 24; ++i)
                    sums[i % 3] += p[i] - q[i];
            }
            for (int s : sums)
                d.blockColour = std::max(d.blockColour, (std::abs(s) + 32) / 64);
        }
    }
    return d;
}

void ExpectSamePicture(const std::vector<std::uint8_t>& bytes)
{
    const jpeg::DecodedPicture lib = jpeg::DecodeWithLibjpeg(bytes);
    const jpeg::DecodedPicture wic = jpeg::DecodeWithWic(bytes);
    ASSERT_EQ(wic.bitmap->Width(), lib.bitmap->Width());
    ASSERT_EQ(wic.bitmap->Height(), lib.bitmap->Height());
    EXPECT_EQ(wic.bitmap->PixelFormat(), pf24bit);
    EXPECT_EQ(wic.grayscale, lib.grayscale);
    EXPECT_EQ(wic.progressive, lib.progressive);
    const Difference d = Compare(*lib.bitmap, *wic.bitmap);
    EXPECT_LE(d.brightness, 8);
    EXPECT_LE(d.blockColour, 8);
    EXPECT_LE(d.mean, 2.0);
}

// The decoder's message, or "(decoded)".
std::string ErrorOf(jpeg::DecodedPicture (*decode)(std::span<const std::uint8_t>), const std::vector<std::uint8_t>& bytes)
{
    try {
        decode(bytes);
    } catch (const EJPEG& e) {
        return e.Message();
    }
    return "(decoded)";
}

// A 6000 x 4000 picture of smooth colour, encoded by libjpeg (4:2:0, with
// restart markers).
std::vector<std::uint8_t> LargePicture()
{
    constexpr int kWidth = 6000, kHeight = 4000;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = kWidth;
    c.image_height = kHeight;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 60, TRUE);
    c.restart_in_rows = 4;
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(kWidth * 3);
    while (c.next_scanline < kHeight) {
        const int y = static_cast<int>(c.next_scanline);
        for (int x = 0; x < kWidth; ++x) {
            row[3 * x] = static_cast<unsigned char>(x * 255 / kWidth);
            row[3 * x + 1] = static_cast<unsigned char>(y * 255 / kHeight);
            row[3 * x + 2] = static_cast<unsigned char>(std::abs((x + y) / 4 % 510 - 255));
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<std::uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

}  // namespace

TEST(JpegDecoders, GiveTheSamePictures)
{
    // Baseline and progressive, colour and gray, CMYK (Adobe YCCK), 4:2:0
    // at a size that is no multiple of the blocks.
    for (const char* name : {"img_quad.jpg", "img_quad_progressive.jpg", "img_quad_cmyk.jpg", "img_gradient.jpg",
                             "img_gray.jpg", "img_gray_progressive.jpg", "img_photo_odd.jpg", "img_large.jpg",
                             "pv_quad.jpg"}) {
        SCOPED_TRACE(name);
        ExpectSamePicture(FileBytes(name));
    }
    SCOPED_TRACE("6000 x 4000");
    ExpectSamePicture(LargePicture());
}

TEST(JpegDecoders, RefuseDamagedDataAlike)
{
    const std::vector<std::uint8_t> quad = FileBytes("img_quad.jpg");
    const std::vector<std::uint8_t> large = FileBytes("img_large.jpg");
    const std::vector<std::uint8_t> progressive = FileBytes("img_quad_progressive.jpg");
    const std::vector<std::uint8_t> zeroHeight = jpegtest::QuadWithZeroHeight();
    const std::vector<std::uint8_t> garbage = jpegtest::GarbageAfterTheStartMarker();

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool sameMessage;  // else both refuse, each with its own reason
    };
    const Case cases[] = {
        {"not a JPEG", {'B', 'M', 0, 0, 0, 0}, true},
        {"one byte", {0xFF}, true},
        {"headers cut", std::vector<std::uint8_t>(quad.begin(), quad.begin() + 120), true},
        {"scan cut", std::vector<std::uint8_t>(large.begin(), large.begin() + large.size() * 6 / 10), true},
        {"progressive scans cut", std::vector<std::uint8_t>(progressive.begin(), progressive.end() - 100), true},
        {"no end marker", std::vector<std::uint8_t>(quad.begin(), quad.end() - 2), true},
        {"zero height", zeroHeight, true},
        {"no image", {0xFF, 0xD8, 0xFF, 0xD9}, true},
        {"garbage after the start marker", garbage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string lib = ErrorOf(jpeg::DecodeWithLibjpeg, c.bytes);
        const std::string wic = ErrorOf(jpeg::DecodeWithWic, c.bytes);
        EXPECT_EQ(lib.rfind("The JPEG picture cannot be decoded: ", 0), 0u) << lib;
        EXPECT_EQ(wic.rfind("The JPEG picture cannot be decoded: ", 0), 0u) << wic;
        if (c.sameMessage) {
            EXPECT_EQ(wic, lib);
        }
    }
}

TEST(JpegDecoders, WicLeavesTheThreadsComAsItFoundIt)
{
    // A thread without COM, one in a single-threaded apartment and one in the
    // multithreaded apartment: each decodes, then finds its COM unchanged.
    struct Case {
        const char* what;
        bool joinFirst;
        DWORD model;  // joined first, and again afterwards
    };
    const Case cases[] = {{"no COM", false, COINIT_MULTITHREADED},
                          {"single-threaded", true, COINIT_APARTMENTTHREADED},
                          {"multithreaded", true, COINIT_MULTITHREADED}};
    const std::vector<std::uint8_t> quad = FileBytes("img_quad.jpg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::thread([&] {
            if (c.joinFirst) {
                ASSERT_EQ(CoInitializeEx(nullptr, c.model), S_OK);
            }
            EXPECT_EQ(jpeg::DecodeWithWic(quad).bitmap->Width(), 64);
            // Joining again tells what the thread is in now.
            const HRESULT again = CoInitializeEx(nullptr, c.model);
            EXPECT_EQ(again, c.joinFirst ? S_FALSE : S_OK);
            CoUninitialize();
            if (c.joinFirst)
                CoUninitialize();
        }).join();
    }
}

// A thread that decodes many pictures with WIC enters its COM apartment once,
// before the first, and leaves it when it is done: between the pictures the
// thread stays in it (joining again only counts), and afterwards it is in
// none. Pictures of every kind decode the same meanwhile.
TEST(JpegDecoders, WicKeepsOneApartmentForAThreadThatDecodesMany)
{
    std::vector<std::vector<std::uint8_t>> pictures;
    for (const char* name : {"img_quad.jpg", "img_quad_progressive.jpg", "img_quad_cmyk.jpg", "img_gray.jpg"})
        pictures.push_back(FileBytes(name));
    std::thread([&] {
        {
            const std::unique_ptr<jpeg::ThreadState> thread = jpeg::BeginThreadWithWic();
            for (int i = 0; i < 40; ++i) {
                const auto& bytes = pictures[static_cast<std::size_t>(i) % pictures.size()];
                EXPECT_EQ(jpeg::DecodeWithWic(bytes).bitmap->Width(), jpeg::DecodeWithLibjpeg(bytes).bitmap->Width());
                EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE) << "picture " << i;
                CoUninitialize();
            }
            EXPECT_THROW(jpeg::DecodeWithWic(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xD9}), EJPEG);
            EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE) << "after a refused picture";
            CoUninitialize();
        }
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK) << "the apartment outlived the thread's decoding";
        CoUninitialize();
    }).join();
}

// A class factory that makes nothing: the imaging component as a thread
// meets it when the component cannot be had.
class NothingMade final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** out) override
    {
        *out = nullptr;
        return CO_E_SERVER_EXEC_FAILURE;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

// When the imaging component cannot be had, the picture is not taken for a
// bad one (an EInvalidGraphic, which a show leaves out for good): the failure
// says so, and the same picture decodes once the component is there again.
TEST(JpegDecoders, WicThatCannotBeHadLeavesThePictureToBeDecodedLater)
{
    const std::vector<std::uint8_t> quad = FileBytes("img_quad.jpg");
    std::thread([&] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        NothingMade nothing;
        DWORD cookie = 0;
        ASSERT_EQ(CoRegisterClassObject(CLSID_WICImagingFactory, &nothing, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &cookie),
                  S_OK);
        try {
            (void)jpeg::DecodeWithWic(quad);
            ADD_FAILURE() << "decoded without the imaging component";
        } catch (const EInvalidGraphic& e) {
            ADD_FAILURE() << "taken for a bad picture: " << e.what();
        } catch (const EJPEGDecoderUnavailable& e) {
            EXPECT_STREQ(e.what(), "The JPEG picture cannot be decoded now: the Windows imaging component is not available");
        }
        EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
        EXPECT_EQ(jpeg::DecodeWithWic(quad).bitmap->Width(), 64) << "not decoded once the component was there";
        CoUninitialize();
    }).join();
}

// The program's own decoder (here libjpeg) behind TJPEGDecodingThread: the
// pictures decode as before, and a decoder that keeps nothing touches no COM.
TEST(JpegDecoders, ADecodingThreadOfLibjpegKeepsNothing)
{
    const std::vector<std::uint8_t> quad = FileBytes("img_quad.jpg");
    std::thread([&] {
        TJPEGDecodingThread decoding;
        for (int i = 0; i < 3; ++i) {
            TJPEGImage image;
            image.LoadFromBytes(quad);
            EXPECT_EQ(image.Width(), 64);
        }
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        CoUninitialize();
    }).join();
}
