// The framing of an MPEG audio stream, read without decoding it.
//   FrameHeader      one frame's four header bytes taken apart
//   ParseFrameHeader the header at some bytes, if they hold a valid one
//   Id3v2Size        the bytes of an ID3v2 tag that starts a stream
//   InfoTag          the Xing/Info header and LAME tag of a stream's first
//                    frame: its frame count and the encoder's delay and padding
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace mp3core {

struct FrameHeader {
    int version = 1;  // 1, 2 or 25 (MPEG 2.5)
    int layer = 3;
    int bitrateKbps = 0;
    int rate = 0;
    int channels = 0;
    bool crc = false;
    int samples = 0;  // sample frames the frame decodes to
    int bytes = 0;    // the whole frame, header included

    // True when `other` can follow this frame in the same stream.
    bool SameStream(const FrameHeader& other) const
    {
        return version == other.version && layer == other.layer && rate == other.rate && channels == other.channels;
    }
};

// Needs four bytes. Free-format frames (no bit rate in the header) are not
// taken: their length cannot be told from the header.
std::optional<FrameHeader> ParseFrameHeader(std::span<const std::uint8_t> bytes);

// Needs ten bytes: 0 when they start no ID3v2 tag.
std::size_t Id3v2Size(std::span<const std::uint8_t> bytes);

struct InfoTag {
    std::int64_t frames = -1;  // audio frames after this one; -1 when not stated
    bool gapless = false;      // the LAME tag gave the two values below
    int encoderDelay = 0;
    int encoderPadding = 0;
};

// The tag of the frame `frame` (header included) when it is a Xing or Info
// frame, which holds no sound.
std::optional<InfoTag> ParseInfoTag(std::span<const std::uint8_t> frame, const FrameHeader& header);

}  // namespace mp3core
