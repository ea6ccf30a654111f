#include "mp3core/MpegFrames.h"

#include <cstring>

namespace mp3core {
namespace {

// Bit rates in kbit/s by bit rate index 1..14.
constexpr int kRatesV1[3][14] = {
    {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // layer I
    {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // layer II
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // layer III
};
constexpr int kRatesV2[2][14] = {
    {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},  // layer I
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},       // layers II and III
};
constexpr int kSampleRates[3] = {44100, 48000, 32000};

std::uint32_t Be32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

bool IsLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::optional<FrameHeader> ParseFrameHeader(std::span<const std::uint8_t> b)
{
    if (b.size() < 4 || b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int versionBits = (b[1] >> 3) & 3;
    const int layerBits = (b[1] >> 1) & 3;
    const int bitrateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    FrameHeader h;
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.layer = 4 - layerBits;
    h.crc = (b[1] & 1) == 0;
    h.bitrateKbps =
        h.version == 1 ? kRatesV1[h.layer - 1][bitrateIndex - 1] : kRatesV2[h.layer == 1 ? 0 : 1][bitrateIndex - 1];
    h.rate = kSampleRates[rateIndex] / (h.version == 1 ? 1 : h.version == 2 ? 2 : 4);
    h.channels = (b[3] >> 6) == 3 ? 1 : 2;
    const int padding = (b[2] >> 1) & 1;
    const int bits = h.bitrateKbps * 1000;
    if (h.layer == 1) {
        h.samples = 384;
        h.bytes = (12 * bits / h.rate + padding) * 4;
    } else if (h.layer == 2 || h.version == 1) {
        h.samples = 1152;
        h.bytes = 144 * bits / h.rate + padding;
    } else {
        h.samples = 576;
        h.bytes = 72 * bits / h.rate + padding;
    }
    return h;
}

std::size_t Id3v2Size(std::span<const std::uint8_t> b)
{
    if (b.size() < 10 || std::memcmp(b.data(), "ID3", 3) != 0 || b[3] == 0xFF || b[4] == 0xFF)
        return 0;
    std::size_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (b[static_cast<std::size_t>(i)] & 0x80)
            return 0;
        size = size << 7 | b[static_cast<std::size_t>(i)];
    }
    const bool footer = (b[5] & 0x10) != 0;
    return size + 10 + (footer ? 10 : 0);
}

std::optional<InfoTag> ParseInfoTag(std::span<const std::uint8_t> frame, const FrameHeader& header)
{
    // The tag follows the side information, which the frame leaves empty.
    std::size_t at = 4 + (header.crc ? 2 : 0);
    if (header.version == 1)
        at += header.channels == 1 ? 17 : 32;
    else
        at += header.channels == 1 ? 9 : 17;
    if (header.layer != 3 || frame.size() < at + 8)
        return std::nullopt;
    const std::uint8_t* p = frame.data() + at;
    if (std::memcmp(p, "Xing", 4) != 0 && std::memcmp(p, "Info", 4) != 0)
        return std::nullopt;
    const std::uint32_t flags = Be32(p + 4);
    at += 8;
    InfoTag tag;
    if (flags & 1) {
        if (frame.size() < at + 4)
            return std::nullopt;
        tag.frames = Be32(frame.data() + at);
        at += 4;
    }
    if (flags & 2)
        at += 4;  // stream bytes
    if (flags & 4)
        at += 100;  // table of contents
    if (flags & 8)
        at += 4;  // quality
    // The LAME tag: nine bytes naming the encoder, then twelve of settings,
    // then the delay and the padding, twelve bits each.
    if (frame.size() >= at + 24) {
        const std::uint8_t* lame = frame.data() + at;
        if (IsLetter(lame[0]) && IsLetter(lame[1]) && IsLetter(lame[2]) && IsLetter(lame[3])) {
            tag.gapless = true;
            tag.encoderDelay = lame[21] << 4 | lame[22] >> 4;
            tag.encoderPadding = (lame[22] & 0x0F) << 8 | lame[23];
        }
    }
    return tag;
}

}  // namespace mp3core
