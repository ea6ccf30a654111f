// One verdict on every sound of unusual make, from both sides: the maker's
// check when the sound is chosen, and the installed screensaver's reading of
// it. What the check accepts, the screensaver finds; what the screensaver
// cannot find, the check refuses with the reason. An MP3 is read by both
// here (and, in the Windows build, opened by the screensaver's own decoder);
// a WAV file plays through MCI, which the player's tests under Wine show
// reaching the sound device (Player_test).
#include <gtest/gtest.h>

#include <media/MediaKind.h>
#include <media/SoundCheck.h>

#include <mp3core/ByteSource.h>
#include <mp3core/FrameReader.h>
#include <mp3core/StreamStart.h>

#include <testsupport/OddFiles.h>

#ifdef _WIN32
#include <mp3core/Mp3Decoder.h>
#endif

#include <memory>
#include <string>

namespace {

using testsupport::OddFile;

bool IsMp3(const OddFile& sound) { return media::SniffMediaKind({}, sound.name) == media::MediaKind::Mp3; }

// Whether the installed screensaver finds sound it can decode in the MP3.
bool PlayerFindsSound(const OddFile& sound)
{
    mp3core::MemoryByteSource source(sound.bytes);
    mp3core::FrameReader reader(source, 0);
    const mp3core::StreamStart start = mp3core::FindStreamStart(reader);
    const bool found = start.first && start.first->header.layer == 3;
#ifdef _WIN32
    mp3core::Mp3Decoder decoder;
    EXPECT_EQ(decoder.Open(std::make_unique<mp3core::MemoryByteSource>(sound.bytes)), found)
        << "the decoder and its reading of the start disagree";
#endif
    return found;
}

TEST(SoundVerdicts, WhatTheCheckAcceptsThePlayerPlays)
{
    for (const OddFile& sound : testsupport::PlayableSounds()) {
        SCOPED_TRACE(sound.name + " (" + sound.why + ")");
        const std::optional<std::string> problem = media::SoundProblem(sound.bytes, sound.name);
        EXPECT_EQ(problem, std::nullopt);
        if (IsMp3(sound)) {
            EXPECT_TRUE(PlayerFindsSound(sound));
        }
    }
}

TEST(SoundVerdicts, WhatThePlayerCannotPlayTheCheckRefusesWithTheReason)
{
    for (const OddFile& sound : testsupport::UnplayableSounds()) {
        SCOPED_TRACE(sound.name);
        const std::optional<std::string> problem = media::SoundProblem(sound.bytes, sound.name);
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->find(sound.why), std::string::npos) << *problem;
        if (IsMp3(sound)) {
            EXPECT_FALSE(PlayerFindsSound(sound));
        }
    }
}

}  // namespace
