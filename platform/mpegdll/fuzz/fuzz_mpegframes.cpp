// Fuzz target: any bytes read frame by frame as the player's decoder reads an
// MP3 stream. Every frame must lie inside the bytes, after the one before it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "mp3core/FrameReader.h"
#include "mp3core/MpegFrames.h"
#include "mp3core/StreamStart.h"

namespace {

class Bytes final : public mp3core::ByteSource {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    long Read(void* buffer, std::size_t count) override
    {
        // Short reads, as a file or a callback may give them.
        const std::size_t n = std::min({count, size_ - pos_, std::size_t{777}});
        if (n > 0)
            std::memcpy(buffer, data_ + pos_, n);
        pos_ += n;
        return static_cast<long>(n);
    }
    long Seek(long, int) override { return -1; }
    bool Seekable() const override { return false; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes source(data, size);
    mp3core::FrameReader reader(source, 0);
    auto frame = mp3core::FindStreamStart(reader).first;
    if (!frame)
        return 0;
    const mp3core::FrameHeader stream = frame->header;
    std::int64_t end = 0;
    for (; frame; frame = reader.Next(&stream)) {
        if (frame->offset < end || frame->offset + frame->header.bytes > static_cast<std::int64_t>(size) ||
            frame->bytes.size() != static_cast<std::size_t>(frame->header.bytes) ||
            std::memcmp(frame->bytes.data(), data + frame->offset, frame->bytes.size()) != 0)
            __builtin_trap();
        end = frame->offset + frame->header.bytes;
    }
    return 0;
}
