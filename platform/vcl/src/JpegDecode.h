// The decoding step of TJPEGImage, private to this layer.
//
// A program chooses its JPEG decoder when it is linked, by linking exactly
// one of (platform/vcl/CMakeLists.txt):
//   lumora_vcl_jpeg_libjpeg   libjpeg, built into the program
//   lumora_vcl_jpeg_wic       the Windows imaging component, part of Windows
// Each defines Decode and BeginThread; the decoders themselves are
// DecodeWithLibjpeg and DecodeWithWic, which a test may call side by side.
#pragma once

#include <vcl/Bitmap.h>

#include <cstdint>
#include <memory>
#include <span>

namespace vcl::jpeg {

struct DecodedPicture {
    std::unique_ptr<TBitmap> bitmap;  // pf24bit
    bool grayscale = false;           // stored with one channel
    bool progressive = false;
};

// The largest picture decoded, in pixels.
constexpr std::int64_t kMaxPixels = 256LL * 1024 * 1024;

// Decodes a whole JPEG file. Throws EJPEG for data that is not a
// complete JPEG picture, EOutOfResources when memory runs short, and
// EJPEGDecoderUnavailable when the decoder cannot work on this thread now.
DecodedPicture Decode(std::span<const std::uint8_t> bytes);
DecodedPicture DecodeWithLibjpeg(std::span<const std::uint8_t> bytes);
DecodedPicture DecodeWithWic(std::span<const std::uint8_t> bytes);

// What a decoder keeps for one thread that decodes many pictures, from the
// thread's first picture to its last: made and ended on that thread.
class ThreadState {
public:
    virtual ~ThreadState() = default;
};

// The program's decoder's state for the calling thread; nothing when the
// decoder keeps none (libjpeg). Throws when the thread cannot be prepared.
std::unique_ptr<ThreadState> BeginThread();
// The Windows imaging component's: one COM apartment and one imaging
// factory, which every DecodeWithWic on the thread uses while it lives.
std::unique_ptr<ThreadState> BeginThreadWithWic();

// Throws EJPEG "The JPEG picture cannot be decoded: <reason>".
[[noreturn]] void Fail(const char* reason);
// Throws EOutOfResources: the memory to decode the picture could not be
// had, which says nothing about the picture itself.
[[noreturn]] void FailForMemory();
// Throws EJPEGDecoderUnavailable "The JPEG picture cannot be decoded now:
// <reason>": the decoder could not be made ready, which says nothing about
// the picture either.
[[noreturn]] void FailUnavailable(const char* reason);

// One row of CMYK pixels (C,M,Y,K bytes) to B,G,R. The inks count 0 for
// none, or 255 for none when `inverted` (as Adobe's writers store them).
void InksToBgr(const std::uint8_t* inks, std::uint8_t* bgr, unsigned width, bool inverted);

}  // namespace vcl::jpeg
