// JPEG pictures.
//   EJPEG                a JPEG picture that cannot be decoded (an EInvalidGraphic)
//   EJPEGDecoderUnavailable  the decoder cannot work now; nothing is known
//                        about the picture
//   TJPEGImage           a JPEG picture: the file's bytes and the decoded bitmap
//   TJPEGDecodingThread  what the program's decoder keeps on a thread that
//                        decodes many pictures, while it lives
//
// Loading decodes at once, so a corrupt or truncated file is refused when it
// is loaded, never later while drawing. Baseline and progressive pictures in
// colour, grayscale and CMYK/YCCK (Adobe) are decoded to a 24-bit bitmap.
#pragma once

#include <vcl/Bitmap.h>
#include <vcl/Graphics.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vcl {

namespace jpeg {
class ThreadState;
}

class EJPEG : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

// The decoder could not be made ready (the Windows imaging component, or
// COM on the decoding thread, is not to be had now). It tells nothing about
// the picture, which may be decoded another time: not an EInvalidGraphic.
class EJPEGDecoderUnavailable : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

class TJPEGImage : public TGraphic {
public:
    TJPEGImage();
    ~TJPEGImage() override;

    int Width() const override { return bitmap_->Width(); }
    int Height() const override { return bitmap_->Height(); }
    bool Empty() const override { return bitmap_->Empty(); }
    std::unique_ptr<TGraphic> Clone() const override;

    // True for a picture stored with one channel.
    bool Grayscale() const { return grayscale_; }
    bool ProgressiveEncoding() const { return progressive_; }

    // The decoded picture (24 bits per pixel; empty before a load).
    const TBitmap& Bitmap() const { return *bitmap_; }

    void Assign(const TJPEGImage& source);

    // Reads from the stream's position to its end and decodes. Throws EJPEG
    // (with the decoder's reason) for data that is not a complete JPEG
    // picture, EOutOfResources when memory runs short, and
    // EJPEGDecoderUnavailable when the decoder cannot work now; the previous
    // content is then kept.
    void LoadFromStream(rtl::TStream& stream) override;
    void LoadFromBytes(std::span<const std::uint8_t> bytes);
    // Writes the bytes the picture was loaded from.
    void SaveToStream(rtl::TStream& stream) const override;

protected:
    void DrawTo(TCanvas& canvas, const TRect& dest) const override;

private:
    std::vector<std::uint8_t> data_;
    std::unique_ptr<TBitmap> bitmap_;  // never null
    bool grayscale_ = false;
    bool progressive_ = false;
};

// Made on a thread before the first of many pictures it decodes, and ended
// on that thread after the last: the pictures then share what the decoder
// keeps (the Windows imaging component: one COM apartment and one imaging
// factory for the thread, instead of one for each picture). When the thread
// cannot be prepared, it keeps nothing and each picture prepares its own.
class TJPEGDecodingThread {
public:
    TJPEGDecodingThread() noexcept;
    ~TJPEGDecodingThread();
    TJPEGDecodingThread(const TJPEGDecodingThread&) = delete;
    TJPEGDecodingThread& operator=(const TJPEGDecodingThread&) = delete;

private:
    std::unique_ptr<jpeg::ThreadState> state_;
};

}  // namespace vcl
