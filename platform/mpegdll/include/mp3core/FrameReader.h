// Reads an MPEG audio stream frame by frame from a ByteSource.
//   FrameReader  skips the ID3v2 tags at its start, finds the frame sync,
//                steps from frame to frame and over damaged bytes, ends
//                before trailing tags (ID3v1, APE): anything that is no frame
//                of the stream
#pragma once

#include "mp3core/ByteSource.h"
#include "mp3core/MpegFrames.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mp3core {

class FrameReader {
public:
    struct Frame {
        FrameHeader header;
        std::span<const std::uint8_t> bytes;  // header included; valid until the next call
        std::int64_t offset = 0;              // of its first byte in the source
    };

    // How many bytes that are no frame Next steps over at most before it
    // gives up: far more than an encoder puts between frames, and as far as
    // libmpg123 looks for a stream's first frame, so that the decoder library
    // and this reader find the same sound.
    static constexpr std::size_t kSearchLimit = 64 * 1024 - 1;

    // Reads `source` from where it stands, which is taken as byte `offset`;
    // `atFrame` when a frame of the stream is known to start there.
    FrameReader(ByteSource& source, std::int64_t offset, bool atFrame = false);

    // Steps over the ID3v2 tags at the current position, one after another,
    // each by the size its header states, however large (a tag with a
    // damaged header is no tag: Next searches its bytes like any others).
    void SkipId3v2Tags();
    // True when no byte is left to read.
    bool AtEnd();
    // The source offset of the next byte to read.
    std::int64_t Position() const { return base_ + static_cast<std::int64_t>(pos_); }
    // The next frame. Without a `stream` to match, the first frame found must
    // be followed by a frame like it (or by the end), so stray sync bytes are
    // not taken; the same holds after damaged bytes. Nothing at the end or
    // when no frame starts within kSearchLimit bytes; GaveUp tells which.
    std::optional<Frame> Next(const FrameHeader* stream);
    // True when the last Next found nothing because it stepped over
    // kSearchLimit bytes; reading on searches the bytes after them.
    bool GaveUp() const { return gaveUp_; }

private:
    std::size_t Fill(std::size_t want);

    ByteSource& source_;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;    // the first unread byte in buffer_
    std::size_t end_ = 0;    // one past the last byte read into buffer_
    std::int64_t base_ = 0;  // the source offset of buffer_[0]
    bool atEnd_ = false;
    bool inStep_ = false;  // the last frame ended where the next one starts
    bool gaveUp_ = false;
};

}  // namespace mp3core
