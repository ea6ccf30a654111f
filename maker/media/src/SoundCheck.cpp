#include "media/SoundCheck.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "ByteFields.h"
#include "media/MediaKind.h"
#include "media/WaveLayout.h"
#include "mp3core/ByteSource.h"
#include "mp3core/FrameReader.h"
#include "mp3core/StreamStart.h"

namespace media {
namespace {

using Bytes = std::span<const std::uint8_t>;

using bytefields::HasText;
using bytefields::Le16;
using bytefields::Le32;

// The refusal of MPEG audio of a layer Windows has no codec for, in the
// words of both a .mp3 and a .wav file that holds it.
std::string LayerProblem(int layer)
{
    return std::string("it is MPEG audio Layer ") + (layer == 1 ? "I" : "II") + ", which Windows cannot play";
}

// ---------------------------------------------------------------- MPEG audio

std::optional<std::string> Mp3Problem(Bytes bytes)
{
    // Read as the screensaver's decoder reads it, so that what passes here
    // is what it plays.
    mp3core::MemoryByteSource source(bytes);
    mp3core::FrameReader reader(source, 0);
    const mp3core::StreamStart start = mp3core::FindStreamStart(reader);
    switch (start.problem) {
    case mp3core::StartProblem::None:
        break;
    case mp3core::StartProblem::NothingAfterTags:
        return "it holds no sound after its tag (the file is cut short)";
    case mp3core::StartProblem::NoFrames:
        return "it holds no MP3 sound (no complete MPEG audio frames)";
    case mp3core::StartProblem::TooFarIn: {
        // The decoder looks no further; the rest tells the user whether
        // there is sound at all.
        std::optional<mp3core::FrameReader::Frame> later;
        while (!later && reader.GaveUp())
            later = reader.Next(nullptr);
        if (!later)
            return "it holds no MP3 sound (no complete MPEG audio frames)";
        return "its sound starts after " + std::to_string(later->offset - start.soundFrom) +
               " bytes of other data, more than the " + std::to_string(mp3core::FrameReader::kSearchLimit) +
               " the screen saver steps over to find it";
    }
    }
    // The installed screensaver decodes with Windows' own MP3 codec, which
    // has no other layer.
    if (start.first->header.layer != 3)
        return LayerProblem(start.first->header.layer);
    return std::nullopt;
}

// ---------------------------------------------------------------- RIFF files

// The sound formats the installed screensaver plays a WAV file in: MCI gives
// PCM and IEEE float to the sound device as they are, the others go through
// the codecs every Windows carries (ACM).
constexpr std::uint16_t kPlayedWaveFormats[] = {
    0x0001,  // PCM
    0x0003,  // IEEE float
    0x0002,  // Microsoft ADPCM
    0x0011,  // IMA ADPCM
    0x0031,  // GSM 6.10
    0x0006,  // A-law
    0x0007,  // mu-law
    0x0055,  // MPEG Layer-3
};
constexpr std::uint16_t kExtensibleFormat = 0xFFFE;
constexpr std::uint16_t kMpegFormat = 0x0050;
// The subformat of an extensible format is a GUID; a plain format tag T is
// the GUID T-0000-0010-8000-00AA00389B71, which these are the last 12 bytes of.
constexpr std::uint8_t kSubformatTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::string FormatNumber(std::uint32_t tag)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 12; shift >= 0; shift -= 4)
        text += kDigits[(tag >> shift) & 0xF];
    return text;
}

// Why Windows cannot play the sound format of the "fmt " chunk whose `size`
// bytes start at `at` (at least 16 of them are there).
std::optional<std::string> WaveFormatProblem(Bytes bytes, std::size_t at, std::size_t size)
{
    const std::uint16_t tag = Le16(bytes, at);
    if (std::ranges::find(kPlayedWaveFormats, tag) != std::end(kPlayedWaveFormats))
        return std::nullopt;
    if (tag == kExtensibleFormat) {
        if (size < 40)
            return "its sound format is cut short";
        const std::uint32_t subformat = Le32(bytes, at + 24);
        const bool plain = std::equal(std::begin(kSubformatTail), std::end(kSubformatTail), bytes.begin() + at + 28);
        if (plain && (subformat == 0x0001 || subformat == 0x0003))
            return std::nullopt;
        return "it is sound in the WAV format " + FormatNumber(tag) + " with the subformat " +
               (plain && subformat <= 0xFFFF ? FormatNumber(subformat) : std::string("of another kind")) +
               ", which Windows cannot play";
    }
    // MPEG audio states its layer (1, 2 or 4 for III) after the common fields.
    if (tag == kMpegFormat && size >= 20) {
        const std::uint16_t layer = Le16(bytes, at + 18);
        if (layer == 1 || layer == 2)
            return LayerProblem(layer);
    }
    return "it is sound in the WAV format " + FormatNumber(tag) + ", which Windows cannot play";
}

std::optional<std::string> WaveProblem(Bytes bytes)
{
    // Read as the screensaver's player reads it, so that what passes here
    // is what it plays: a data size of kLengthUnknown runs to the end of the
    // file.
    const WaveLayout layout = ReadWaveLayout(bytes);
    if (layout.fault == WaveFault::NotWave)
        return "it holds no WAV sound";
    if (layout.fault == WaveFault::FormatCutShort)
        return "its sound format is cut short";
    if (layout.formatSize > 0)
        if (auto problem = WaveFormatProblem(bytes, layout.formatAt, layout.formatSize))
            return problem;
    switch (layout.fault) {
    case WaveFault::None:
        return std::nullopt;
    case WaveFault::NoFormatBeforeData:
        return "it holds no sound format before its sound data";
    case WaveFault::EmptyData:
        return "it holds no sound data";
    case WaveFault::DataCutShort:
        return "it is cut short (the file ends inside its sound data)";
    case WaveFault::NotWave:
    case WaveFault::FormatCutShort:
    case WaveFault::NoData:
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
