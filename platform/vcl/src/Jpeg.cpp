// JPEG pictures. The decoding itself is the program's choice (JpegDecode.h).
#include <vcl/Jpeg.h>

#include "JpegDecode.h"

#include <exception>

namespace vcl {

namespace jpeg {

void Fail(const char* reason) { throw EJPEG("The JPEG picture cannot be decoded: %s", {reason}); }

void FailForMemory() { throw EOutOfResources("There is not enough memory to decode the JPEG picture"); }

void FailUnavailable(const char* reason)
{
    throw EJPEGDecoderUnavailable("The JPEG picture cannot be decoded now: %s", {reason});
}

// Converts one row of four-byte ink samples to three-byte BGR. Each colour is the complement of
// its ink times the complement of black, divided by 255 with rounding. When inverted is set, the
// stored samples are already complemented. Example, not inverted: cyan 255, magenta 0, yellow 0,
// black 0 give red 0, green 255 and blue 255.
void InksToBgr(const std::uint8_t* inks, std::uint8_t* bgr, unsigned width, bool inverted)
{
    for (unsigned x = 0; x < width; ++x, inks += 4, bgr += 3) {
        unsigned cyan = inks[0], magenta = inks[1], yellow = inks[2], black = inks[3];
        if (!inverted) {
            cyan = 255 - cyan;
            magenta = 255 - magenta;
            yellow = 255 - yellow;
            black = 255 - black;
        }
        bgr[0] = static_cast<std::uint8_t>((yellow * black + 127) / 255);
        bgr[1] = static_cast<std::uint8_t>((magenta * black + 127) / 255);
        bgr[2] = static_cast<std::uint8_t>((cyan * black + 127) / 255);
    }
}

}  // namespace jpeg

TJPEGImage::TJPEGImage() : bitmap_(std::make_unique<TBitmap>()) {}
TJPEGImage::~TJPEGImage() = default;

std::unique_ptr<TGraphic> TJPEGImage::Clone() const
{
    auto copy = std::make_unique<TJPEGImage>();
    copy->Assign(*this);
    return copy;
}

// Copies both the encoded bytes and the decoded bitmap, so the copy can be saved and drawn without
// decoding again.
void TJPEGImage::Assign(const TJPEGImage& source)
{
    if (&source == this)
        return;
    data_ = source.data_;
    bitmap_->Assign(*source.bitmap_);
    grayscale_ = source.grayscale_;
    progressive_ = source.progressive_;
    Changed();
}

void TJPEGImage::LoadFromStream(rtl::TStream& stream)
{
    // Reads from the current position to the end, limited to 2^31 bytes.
    std::int64_t remaining = stream.Size() - stream.Position();
    if (remaining <= 0)
        jpeg::Fail("the data is empty");
    if (remaining > std::int64_t{1} << 31)
        jpeg::Fail("the file is too large");
    std::vector<std::uint8_t> bytes = stream.ReadBytes(static_cast<std::size_t>(remaining));
    LoadFromBytes(bytes);
}

void TJPEGImage::LoadFromBytes(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        jpeg::Fail("the data is empty");
    // The decode runs before any member changes, so a decode that throws leaves the image as it
    // was.
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    jpeg::DecodedPicture picture = jpeg::Decode(data);

    data_ = std::move(data);
    grayscale_ = picture.grayscale;
    progressive_ = picture.progressive;
    bitmap_ = std::move(picture.bitmap);
    Changed();
}

void TJPEGImage::SaveToStream(rtl::TStream& stream) const
{
    // Saves the original encoded bytes unchanged. Nothing is re-encoded from the bitmap.
    if (data_.empty())
        throw EInvalidGraphic("Cannot save an empty picture");
    stream.WriteBuffer(data_.data(), data_.size());
}

void TJPEGImage::DrawTo(TCanvas& canvas, const TRect& dest) const { canvas.StretchDraw(dest, *bitmap_); }

// The constructor cannot throw. An empty state_ means this thread has no decoder prepared ahead of
// time.
TJPEGDecodingThread::TJPEGDecodingThread() noexcept
{
    try {
        state_ = jpeg::BeginThread();
    } catch (const std::exception&) {
        state_.reset();  // each picture prepares the decoder itself, and says why it cannot
    }
}

TJPEGDecodingThread::~TJPEGDecodingThread() = default;

}  // namespace vcl
