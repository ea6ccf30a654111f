// The MCI media player on the machine's sound device (a silent one in the
// test harness): open, play with a completion notice, stop, close, errors,
// and the sound-device count seam.
#include "vcl/MPlayer.h"

#include "testsupport/Process.h"
#include "testsupport/Pump.h"
#include "testsupport/TestData.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <functional>
#include <vector>

namespace {

using namespace vcl;
using namespace std::chrono_literals;
using testsupport::PumpUntil;

// The tests that play on the sound device run in a child process of this
// program, started by the test of the same name: under Wine the sound
// driver's own threads can crash the process while it ends, after its tests
// have passed. A child's exit code, which this process reads, is set before
// that, and this process never opens the device. The child ends with
// kPlayedAndPassed only when the body ran to its end without a failure.
constexpr UINT kPlayedAndPassed = 42;

void RunOnTheSoundDevice(std::string_view test)
{
    testsupport::ChildProcess child(testsupport::BuiltProgram(L"vcl_tests.exe"),
                                    L"--gtest_filter=OnTheSoundDevice.DISABLED_" +
                                        std::wstring(test.begin(), test.end()) + L" --gtest_also_run_disabled_tests");
    const auto code = child.Wait(60s);
    ASSERT_TRUE(code.has_value()) << "the test did not end";
    EXPECT_EQ(*code, kPlayedAndPassed) << "the test failed in its child process (its output is above)";
}

void EndChild() { ExitProcess(::testing::Test::HasFailure() ? 1 : kPlayedAndPassed); }

// TEST_ON_THE_SOUND_DEVICE(Suite, Name) { body }: Suite.Name runs the body
// in the child.
#define TEST_ON_THE_SOUND_DEVICE(suite, name)                    \
    void suite##_##name##Body();                                 \
    TEST(OnTheSoundDevice, DISABLED_##suite##_##name)            \
    {                                                            \
        suite##_##name##Body();                                  \
        EndChild();                                              \
    }                                                            \
    TEST(suite, name) { RunOnTheSoundDevice(#suite "_" #name); } \
    void suite##_##name##Body()

const std::string kTone = testsupport::DataPath("vcl_tone.wav");  // 0.5 s, 22050 Hz mono

TEST_ON_THE_SOUND_DEVICE(MediaPlayer, PlaysWaveAndNotifiesSuccess)
{
    TMediaPlayer player;
    player.FileName = kTone;
    player.Notify = false;
    player.Open();
    EXPECT_TRUE(player.IsOpen());
    EXPECT_EQ(player.Mode(), TMPModes::mpStopped);
    EXPECT_NEAR(static_cast<double>(player.Length()), 500.0, 5.0);

    std::vector<TMPNotifyValues> notices;
    std::vector<TMPModes> modes;
    player.OnNotify = [&](rtl::TObject* sender) {
        auto& p = dynamic_cast<TMediaPlayer&>(*sender);
        notices.push_back(p.NotifyValue());
        modes.push_back(p.Mode());
    };
    player.Notify = true;
    player.Play();
    ASSERT_TRUE(PumpUntil([&] { return !notices.empty(); }));
    EXPECT_EQ(notices, std::vector<TMPNotifyValues>{TMPNotifyValues::nvSuccessful});
    EXPECT_EQ(modes, std::vector<TMPModes>{TMPModes::mpStopped});
    EXPECT_EQ(player.Error(), 0u);

    player.Close();
    EXPECT_FALSE(player.IsOpen());
    EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
}

TEST_ON_THE_SOUND_DEVICE(MediaPlayer, ReplaysFromTheStartAfterTheEnd)
{
    // A notify handler that plays again when a play ended normally loops the
    // sound; every round must be a full play, not an instant end.
    TMediaPlayer player;
    player.FileName = kTone;
    player.DeviceType = TMPDeviceTypes::dtWaveAudio;
    player.Notify = false;
    player.Open();
    player.Notify = true;
    int rounds = 0;
    player.OnNotify = [&](rtl::TObject*) {
        TMediaPlayer& p = player;
        if (p.NotifyValue() == TMPNotifyValues::nvSuccessful && p.Mode() == TMPModes::mpStopped && ++rounds < 3)
            p.Play();
    };
    player.Play();
    ASSERT_TRUE(PumpUntil([&] { return rounds >= 3; }));
    EXPECT_GE(player.Position(), player.Length());
    player.Close();
}

TEST_ON_THE_SOUND_DEVICE(MediaPlayer, StopAbortsThePendingPlay)
{
    TMediaPlayer player;
    player.FileName = kTone;
    player.Notify = false;
    player.Open();
    std::vector<TMPNotifyValues> notices;
    player.OnNotify = [&](rtl::TObject*) { notices.push_back(player.NotifyValue()); };
    player.Notify = true;
    player.Play();
    player.Notify = false;
    player.Stop();
    EXPECT_EQ(player.Mode(), TMPModes::mpStopped);
    ASSERT_TRUE(PumpUntil([&] { return !notices.empty(); }));
    EXPECT_EQ(notices.front(), TMPNotifyValues::nvAborted);
    player.Close();
}

TEST_ON_THE_SOUND_DEVICE(MediaPlayer, WaitPlaysToTheEndBeforeReturning)
{
    TMediaPlayer player;
    player.FileName = kTone;
    player.Notify = false;
    player.Wait = true;
    player.Open();
    player.Play();
    EXPECT_EQ(player.Mode(), TMPModes::mpStopped);
    EXPECT_GE(player.Position(), player.Length());
}

TEST_ON_THE_SOUND_DEVICE(MediaPlayer, MissingFileRaisesWithMciMessage)
{
    TMediaPlayer player;
    player.FileName = "C:\\no such folder\\missing.wav";
    player.DeviceType = TMPDeviceTypes::dtWaveAudio;
    try {
        player.Open();
        FAIL() << "opening a missing file succeeded";
    } catch (const EMCIDeviceError& e) {
        EXPECT_NE(player.Error(), 0u);
        EXPECT_FALSE(player.ErrorMessage().empty());
        EXPECT_EQ(std::string(e.what()), player.ErrorMessage());
    }
    EXPECT_FALSE(player.IsOpen());
    EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
}

TEST(MediaPlayer, CommandsOnAClosedPlayerRaise)
{
    TMediaPlayer player;
    EXPECT_THROW(player.Play(), EMCIDeviceError);
    EXPECT_THROW(player.Stop(), EMCIDeviceError);
    EXPECT_NO_THROW(player.Close());
}

// A MIDI file of one half-second note, written by the test.
std::string WriteNoteFile()
{
    static const unsigned char bytes[] = {
        'M',  'T',  'h',  'd',  0,    0,    0,    6,    0,    0,    0,    1,
        0,    96,                                                                // format 0, one track, 96 ticks a beat
        'M',  'T',  'r',  'k',  0,    0,    0,    12,                            // the track: 12 bytes
        0x00, 0x90, 0x45, 0x60, 0x60, 0x80, 0x45, 0x00, 0x00, 0xFF, 0x2F, 0x00,  // note on, a beat later off, end
    };
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::string path =
        (std::filesystem::path(temp) / ("vcl_note_" + std::to_string(GetCurrentProcessId()) + ".mid")).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    return path;
}

TEST_ON_THE_SOUND_DEVICE(MediaPlayer, MidiFileOpensOnTheSequencerByItsExtension)
{
    const std::string path = WriteNoteFile();
    TMediaPlayer player;
    player.FileName = path;
    player.Notify = false;
    player.Open();
    // One beat at the default tempo of 120 beats a minute.
    EXPECT_EQ(player.Length(), 500u);
    EXPECT_EQ(player.Mode(), TMPModes::mpStopped);
    player.Wait = true;
    if (midiOutGetNumDevs() > 0) {
        player.Play();
        EXPECT_GE(player.Position(), 500u);
    } else {
        // Without a MIDI output the sequencer refuses to play; the player
        // reports MCI's own words.
        EXPECT_THROW(player.Play(), EMCIDeviceError);
        EXPECT_NE(player.Error(), 0u);
        EXPECT_FALSE(player.ErrorMessage().empty());
    }
    player.Close();
    std::filesystem::remove(path);
}

unsigned NoSoundCard() { return 0; }

TEST_ON_THE_SOUND_DEVICE(SoundDeviceCount, SeamReplacesAndRestoresTheSystemCount)
{
    const unsigned system = WaveOutDeviceCount();
    EXPECT_EQ(system, waveOutGetNumDevs());
    EXPECT_GE(system, 1u) << "the test harness provides a silent sound device";

    TWaveOutDeviceCountFunc old = SetWaveOutDeviceCountFunc(&NoSoundCard);
    EXPECT_EQ(WaveOutDeviceCount(), 0u);
    SetWaveOutDeviceCountFunc(old);
    EXPECT_EQ(WaveOutDeviceCount(), system);
}

}  // namespace
