// Which sound files can be played: real sounds pass; empty, foreign, corrupt
// and cut files are refused with their reason. The odd files are made here.
#include <gtest/gtest.h>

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
Bytes Mp3Frames(int count)
{
    Bytes b(static_cast<std::size_t>(count) * 417, 0);
    for (std::size_t at = 0; at < b.size(); at += 417) {
        b[at] = 0xFF;
        b[at + 1] = 0xFB;
        b[at + 2] = 0x90;
    }
    return b;
}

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
        {"WAV without data", Wave(0, 0), "a.wav", "it holds no sound data"},
        {"MIDI of another kind", wav, "a.mid", "it holds no MIDI sound"},
        {"a picture", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}, "a.jpg", "it is not a sound"},
        {"no known kind", garbage, "a.ogg", "it is not a sound"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> problem = SoundProblem(c.bytes, c.name);
        ASSERT_TRUE(problem) << c.what;
        EXPECT_EQ(problem->rfind(c.reason, 0), 0u) << c.what << ": " << *problem;
    }
}

}  // namespace
}  // namespace media
