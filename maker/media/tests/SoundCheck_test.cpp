// Which sound files can be played: real sounds pass; empty, foreign, corrupt
// and cut files are refused with their reason. The odd files are made here.
#include <gtest/gtest.h>

#include <testsupport/OddFiles.h>
#include <testsupport/TestData.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/SoundCheck.h"

namespace media {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::Joined;

Bytes Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutText(Bytes& b, const char* text)
{
    for (; *text; ++text)
        b.push_back(static_cast<std::uint8_t>(*text));
}

// A RIFF WAVE file of 16-bit mono PCM whose data chunk declares `declared`
// bytes and holds `held`.
Bytes Wave(std::uint32_t declared, std::uint32_t held)
{
    Bytes b;
    PutText(b, "RIFF");
    Put32(b, 36 + declared);
    PutText(b, "WAVEfmt ");
    Put32(b, 16);
    for (std::uint32_t v : {0x00010001u, 22050u, 44100u, 0x00100002u})
        Put32(b, v);
    PutText(b, "data");
    Put32(b, declared);
    b.resize(b.size() + held, 0);
    return b;
}

// `count` silent MPEG-1 layer 3 frames of 128 kbit/s at 44.1 kHz (417 bytes each).
Bytes Mp3Frames(int count) { return testsupport::MpegAudioFrames({0xFF, 0xFB, 0x90, 0x00}, 417, count); }

Bytes WithId3Tag(Bytes audio, std::uint32_t tagSize)
{
    Bytes b;
    PutText(b, "ID3");
    for (std::uint8_t v : {3, 0, 0})
        b.push_back(v);
    for (int shift : {21, 14, 7, 0})
        b.push_back(static_cast<std::uint8_t>((tagSize >> shift) & 0x7F));
    b.resize(b.size() + tagSize, 0xFF);  // a tag's bytes may look like a frame's sync
    b.insert(b.end(), audio.begin(), audio.end());
    return b;
}

TEST(SoundProblem, PlayableSoundsPass)
{
    for (const char* name : {"mp3_tone.mp3", "mp3_stereo.mp3", "pv_tone.mp3", "pv_tone.wav", "vcl_tone.wav"}) {
        const Bytes bytes = Contents(testsupport::DataPath(name));
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(SoundProblem(bytes, name), std::nullopt) << name;
    }
    EXPECT_EQ(SoundProblem(WithId3Tag(Mp3Frames(3), 300000), "C:\\cover art.MP3"), std::nullopt);
    EXPECT_EQ(SoundProblem(Wave(1000, 1000), "tone.wav"), std::nullopt);
    // A recorder that streams its sound cannot state its length: the sound
    // runs to the end of the file, here with half a sample at its end.
    EXPECT_EQ(SoundProblem(testsupport::StreamedWave(Wave(1000, 1000)), "streamed.wav"), std::nullopt);
    EXPECT_EQ(SoundProblem(testsupport::StreamedWave(Joined(Wave(1000, 1000), {7})), "streamed.wav"), std::nullopt);
    EXPECT_EQ(SoundProblem(Mp3Frames(3), "no extension"), std::nullopt) << "judged by its content";
}

TEST(SoundProblem, UnplayableSoundsAreRefusedWithTheReason)
{
    const Bytes mp3 = Contents(testsupport::DataPath("mp3_tone.mp3"));
    const Bytes wav = Contents(testsupport::DataPath("pv_tone.wav"));
    Bytes garbage(5000);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<std::uint8_t>(i * 7919 % 251);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"empty MP3", {}, "a.mp3", "the file is empty"},
        {"empty WAV", {}, "a.wav", "the file is empty"},
        {"corrupt MP3", garbage, "a.mp3", "it holds no MP3 sound"},
        {"MP3 cut after its first frame", Bytes(mp3.begin(), mp3.begin() + 300), "a.mp3", "it holds no MP3 sound"},
        {"MP3 of its tag alone", WithId3Tag({}, 300000), "a.mp3", "it holds no sound after its tag"},
        {"a WAV named .mp3", wav, "a.mp3", "it holds no MP3 sound"},
        {"corrupt WAV", garbage, "a.wav", "it holds no WAV sound"},
        {"WAV cut in its header", Bytes(wav.begin(), wav.begin() + 30), "a.wav", "its sound format is cut short"},
        {"WAV cut in its data", Wave(100000, 500), "a.wav", "it is cut short"},
        {"WAV of a size past the end that is not the unknown length", Wave(0xFFFFFFFE, 500), "a.wav",
         "it is cut short (the file ends inside its sound data)"},
        {"WAV of an unknown length and no sound", testsupport::StreamedWave(Wave(0, 0)), "a.wav",
         "it holds no sound data"},
        {"WAV without data", Wave(0, 0), "a.wav", "it holds no sound data"},
        {"MIDI of another kind", wav, "a.mid", "it holds no MIDI sound"},
        {"a picture", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}, "a.jpg", "it is not a sound"},
        {"no known kind", garbage, "a.ogg", "it is not a sound"},
        // Layers I and II are MPEG audio that Windows has no codec for.
        {"Layer II named .mp3", testsupport::LayerTwoFrames(40), "a.mp3",
         "it is MPEG audio Layer II, which Windows cannot play"},
        {"Layer I named .mp3", testsupport::LayerOneFrames(40), "a.mp3",
         "it is MPEG audio Layer I, which Windows cannot play"},
        {"Layer II after a tag", WithId3Tag(testsupport::LayerTwoFrames(3), 5000), "C:\\radio.MP3",
         "it is MPEG audio Layer II"},
        {"Layer II named .mp2", testsupport::LayerTwoFrames(40), "a.mp2", "it is MPEG audio Layer II"},
        {"Layer II without a name", testsupport::LayerTwoFrames(40), "no extension", "it is MPEG audio Layer II"},
        // MPEG-2 Layer II at 22.05 kHz and 64 kbit/s: 417-byte frames.
        {"MPEG-2 Layer II", testsupport::MpegAudioFrames({0xFF, 0xF5, 0x80, 0xC0}, 417, 40), "a.mp3",
         "it is MPEG audio Layer II"},
        // The first two frames decide, as for the screensaver's decoder.
        {"Layer II then Layer III", Joined(testsupport::LayerTwoFrames(2), Mp3Frames(20)), "a.mp3",
         "it is MPEG audio Layer II"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> problem = SoundProblem(c.bytes, c.name);
        ASSERT_TRUE(problem) << c.what;
        EXPECT_EQ(problem->rfind(c.reason, 0), 0u) << c.what << ": " << *problem;
    }
}

// A WAV file is judged by its sound format too: the formats Windows has no
// codec for are named, MPEG audio of Layers I and II in the words of a .mp3
// file of it.
TEST(SoundProblem, WaveFormatsWindowsCannotPlayAreNamed)
{
    using testsupport::WaveFile;
    const Bytes silence(800, 0);
    testsupport::WaveFormat adpcmWithoutFields{2, 1, 8000, 4096, 256, 4, {}};
    testsupport::WaveFormat extensibleAlaw{0xFFFE, 1, 8000, 8000, 1, 8, testsupport::ExtensibleFields(8, 6)};
    testsupport::WaveFormat extensibleOther = extensibleAlaw;
    extensibleOther.extra[10] = 0x12;  // a subformat GUID of no plain format tag
    testsupport::WaveFormat extensibleCut = extensibleAlaw;
    extensibleCut.extra.resize(10);
    const testsupport::WaveFormat mpegWithoutLayer{0x0050, 1, 44100, 16000, 1, 0, {}};
    struct Case {
        const char* what;
        Bytes bytes;
        std::optional<std::string> problem;
    };
    const Case cases[] = {
        {"MS ADPCM whatever its fields", WaveFile(adpcmWithoutFields, silence), std::nullopt},
        {"Layer II", testsupport::LayerTwoInWave(), SoundProblem(testsupport::LayerTwoFrames(40), "a.mp3")},
        {"MPEG audio of no stated layer", WaveFile(mpegWithoutLayer, silence),
         "it is sound in the WAV format 0x0050, which Windows cannot play"},
        {"extensible A-law", WaveFile(extensibleAlaw, silence),
         "it is sound in the WAV format 0xFFFE with the subformat 0x0006, which Windows cannot play"},
        {"extensible of another kind", WaveFile(extensibleOther, silence),
         "it is sound in the WAV format 0xFFFE with the subformat of another kind, which Windows cannot play"},
        {"extensible cut short", WaveFile(extensibleCut, silence), "its sound format is cut short"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SoundProblem(c.bytes, "a.wav"), c.problem) << c.what;
    EXPECT_EQ(*SoundProblem(testsupport::LayerTwoInWave(), "a.wav"), "it is MPEG audio Layer II, which Windows cannot play");
}

}  // namespace
}  // namespace media
