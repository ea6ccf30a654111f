// Reads an MPEG audio stream frame by frame from a ByteSource.
//   FrameReader  skips a leading ID3v2 tag, finds the frame sync, steps from
//                frame to frame and over damaged bytes, ends before trailing
//                tags (ID3v1, APE): anything that is no frame of the stream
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

    // Reads `source` from where it stands, which is taken as byte `offset`;
    // `atFrame` when a frame of the stream is known to start there.
    FrameReader(ByteSource& source, std::int64_t offset, bool atFrame = false);

    // Steps over an ID3v2 tag at the current position, if there is one.
    void SkipId3v2();
    // The next frame. Without a `stream` to match, the first frame found must
    // be followed by a frame like it (or by the end), so stray sync bytes are
    // not taken; the same holds after damaged bytes. Nothing at the end or
    // when no frame starts within the search limit.
    std::optional<Frame> Next(const FrameHeader* stream);

private:
    std::size_t Fill(std::size_t want);

    ByteSource& source_;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;    // the first unread byte in buffer_
    std::size_t end_ = 0;    // one past the last byte read into buffer_
    std::int64_t base_ = 0;  // the source offset of buffer_[0]
    bool atEnd_ = false;
    bool inStep_ = false;  // the last frame ended where the next one starts
};

}  // namespace mp3core
