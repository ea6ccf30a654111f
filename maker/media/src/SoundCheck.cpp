#include "media/SoundCheck.h"

#include <algorithm>
#include <array>
#include <string>

#include "media/MediaKind.h"

namespace media {
namespace {

using Bytes = std::span<const std::uint8_t>;

bool HasText(Bytes bytes, std::size_t at, std::string_view text)
{
    if (at > bytes.size() || bytes.size() - at < text.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (bytes[at + i] != static_cast<std::uint8_t>(text[i]))
            return false;
    return true;
}

std::uint32_t Le32(Bytes bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// ---------------------------------------------------------------- MPEG audio

struct FrameHeader {
    int version = 0;  // header bits: 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int layer = 0;    // 1, 2 or 3
    int sampleRate = 0;
    std::size_t length = 0;  // the whole frame in bytes, header included
};

// The frame header at `at`, when its four bytes are one: sync, a defined
// version, layer, bit rate (free format is left out: it has no length of its
// own) and sample rate.
std::optional<FrameHeader> FrameAt(Bytes bytes, std::size_t at)
{
    if (at > bytes.size() || bytes.size() - at < 4)
        return std::nullopt;
    const std::uint8_t b1 = bytes[at + 1], b2 = bytes[at + 2];
    if (bytes[at] != 0xFF || (b1 & 0xE0) != 0xE0)
        return std::nullopt;
    FrameHeader h;
    h.version = (b1 >> 3) & 3;
    const int layerBits = (b1 >> 1) & 3;
    const int rateIndex = (b2 >> 4) & 15;
    const int sampleIndex = (b2 >> 2) & 3;
    if (h.version == 1 || layerBits == 0 || rateIndex == 0 || rateIndex == 15 || sampleIndex == 3)
        return std::nullopt;
    h.layer = 4 - layerBits;
    static constexpr std::array<std::array<int, 15>, 5> kRates{{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 layer 1
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1 layer 2
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1 layer 3
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG-2 and 2.5 layer 1
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG-2 and 2.5 layers 2, 3
    }};
    const bool mpeg1 = h.version == 3;
    const int table = mpeg1 ? h.layer - 1 : (h.layer == 1 ? 3 : 4);
    const long bitRate = kRates[static_cast<std::size_t>(table)][static_cast<std::size_t>(rateIndex)] * 1000L;
    static constexpr std::array<int, 3> kSampleRates{44100, 48000, 32000};
    h.sampleRate = kSampleRates[static_cast<std::size_t>(sampleIndex)] >> (mpeg1 ? 0 : h.version == 2 ? 1 : 2);
    const int padding = (b2 >> 1) & 1;
    if (h.layer == 1)
        h.length = static_cast<std::size_t>((12 * bitRate / h.sampleRate + padding) * 4);
    else if (h.layer == 3 && !mpeg1)
        h.length = static_cast<std::size_t>(72 * bitRate / h.sampleRate + padding);
    else
        h.length = static_cast<std::size_t>(144 * bitRate / h.sampleRate + padding);
    return h;
}

// Past the ID3 version 2 tags at the start (a tag with cover art can be large).
std::size_t AfterId3Tags(Bytes bytes)
{
    std::size_t at = 0;
    while (HasText(bytes, at, "ID3") && bytes.size() - at >= 10) {
        std::size_t size = 0;
        for (int i = 6; i < 10; ++i)
            size = size << 7 | (bytes[at + static_cast<std::size_t>(i)] & 0x7F);
        const bool footer = (bytes[at + 5] & 0x10) != 0;
        at += 10 + size + (footer ? 10 : 0);
    }
    return at;
}

std::optional<std::string> Mp3Problem(Bytes bytes)
{
    const std::size_t start = AfterId3Tags(bytes);
    if (start >= bytes.size())
        return "it holds no sound after its tag (the file is cut short)";
    // Two whole frames in a row that agree tell MPEG audio from bytes that
    // only look like one header by chance.
    for (std::size_t at = start; at + 4 <= bytes.size(); ++at) {
        const std::optional<FrameHeader> first = FrameAt(bytes, at);
        if (!first)
            continue;
        const std::size_t next = at + first->length;
        const std::optional<FrameHeader> second = FrameAt(bytes, next);
        if (second && second->version == first->version && second->layer == first->layer &&
            second->sampleRate == first->sampleRate && second->length <= bytes.size() - next)
            return std::nullopt;
    }
    return "it holds no MP3 sound (no complete MPEG audio frames)";
}

// ---------------------------------------------------------------- RIFF files

std::optional<std::string> WaveProblem(Bytes bytes)
{
    if (!HasText(bytes, 0, "RIFF") || !HasText(bytes, 8, "WAVE"))
        return "it holds no WAV sound";
    bool format = false;
    for (std::size_t at = 12; bytes.size() - at >= 8;) {
        const std::uint32_t size = Le32(bytes, at + 4);
        const std::size_t left = bytes.size() - at - 8;
        if (HasText(bytes, at, "fmt ")) {
            if (size < 16 || left < 16)
                return "its sound format is cut short";
            format = true;
        } else if (HasText(bytes, at, "data")) {
            if (!format)
                return "it holds no sound format before its sound data";
            if (size == 0)
                return "it holds no sound data";
            if (size > left)
                return "it is cut short (the file ends inside its sound data)";
            return std::nullopt;
        }
        if (size > left)
            break;
        at += 8 + size + (size & 1);
        if (at > bytes.size())
            break;
    }
    return "it holds no sound data (the file is cut short)";
}

std::optional<std::string> MidiProblem(Bytes bytes)
{
    if (!HasText(bytes, 0, "MThd") || bytes.size() < 14)
        return "it holds no MIDI sound";
    return std::nullopt;
}

std::optional<std::string> RmiProblem(Bytes bytes)
{
    if (!HasText(bytes, 0, "RIFF") || !HasText(bytes, 8, "RMID"))
        return "it holds no RMI sound";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> SoundProblem(std::span<const std::uint8_t> bytes, std::string_view fileName)
{
    if (bytes.empty())
        return "the file is empty";
    MediaKind kind = SniffMediaKind({}, fileName);
    if (kind == MediaKind::Unknown)
        kind = SniffMediaKind(bytes.first(std::min<std::size_t>(bytes.size(), 16)), fileName);
    switch (kind) {
    case MediaKind::Mp3:
        return Mp3Problem(bytes);
    case MediaKind::Wave:
        return WaveProblem(bytes);
    case MediaKind::Midi:
        return MidiProblem(bytes);
    case MediaKind::Rmi:
        return RmiProblem(bytes);
    case MediaKind::Jpeg:
    case MediaKind::Bitmap:
    case MediaKind::Unknown:
        break;
    }
    return "it is not a sound the screen saver can play (MP3, WAV, MID or RMI)";
}

}  // namespace media
