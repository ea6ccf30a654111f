// The MPEG player component: its order of calls into the decoder library
// (against a recording stand-in), its refusals, and real playback through
// our mpegdll.dll.
#include "mpegplay/MPEGPlay.h"

#include <rtl/Unicode.h>

#include <gtest/gtest.h>
#include <windows.h>

#include "testsupport/Process.h"
#include "testsupport/Pump.h"
#include "testsupport/TestData.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace mpegplay;
using namespace std::chrono_literals;

using testsupport::BuiltFolder;
using testsupport::DataPath;
using testsupport::PumpUntil;

std::string TempFile(const char* name)
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + name;
}

// Runs `call` and returns the TMPEGError it raised (fails when none).
template <class F>
TMPEGError RaisedBy(F call)
{
    try {
        call();
    } catch (const TMPEGError& e) {
        return e;
    }
    ADD_FAILURE() << "no TMPEGError raised";
    return TMPEGError("", 255);
}

TEST(MPEGPlayerLibraryPath, AppendsTheSeparatorOnlyWhereNeeded)
{
    const struct {
        const char* folder;
        const char* path;
    } cases[] = {
        {"", "mpegdll.dll"},
        {"C:", "C:mpegdll.dll"},
        {"C:\\", "C:\\mpegdll.dll"},
        {"C:\\Windows\\system32", "C:\\Windows\\system32\\mpegdll.dll"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMPEGPlayer::LibraryPath(c.folder), c.path) << c.folder;
}

TEST(MPEGError, TextsOfTheCodes)
{
    EXPECT_EQ(TMPEGError::TextOf(0), "MPEG library not loaded");
    EXPECT_EQ(TMPEGError::TextOf(2), "Incorrect mode");
    EXPECT_EQ(TMPEGError::TextOf(5), "Output device failure");
    // Beyond the table: a generic text that names the code.
    EXPECT_EQ(TMPEGError::TextOf(6), "MPEG decoder error 6");
    EXPECT_EQ(TMPEGError::TextOf(1234), "MPEG decoder error 1234");
}

// --- against the recording stand-in ------------------------------------------

class StubPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        player.PathToDLL = BuiltFolder() + "\\mpegdll_stub";
        player.SetTimerFreq(20);
        player.LoadDLL();
        module = GetModuleHandleW(rtl::Utf8ToWide(TMPEGPlayer::LibraryPath(player.PathToDLL)).c_str());
        ASSERT_NE(module, nullptr);
        log = reinterpret_cast<const char*(__stdcall*)()>(reinterpret_cast<void*>(GetProcAddress(module, "StubLog")));
        reset = reinterpret_cast<void(__stdcall*)()>(reinterpret_cast<void*>(GetProcAddress(module, "StubReset")));
        fail = reinterpret_cast<void(__stdcall*)(const char*, int)>(
            reinterpret_cast<void*>(GetProcAddress(module, "StubFail")));
        set = reinterpret_cast<void(__stdcall*)(const char*, int)>(
            reinterpret_cast<void*>(GetProcAddress(module, "StubSet")));
        ASSERT_TRUE(log && reset && fail && set);
        reset();
    }

    // The calls recorded since the last look.
    std::string Calls()
    {
        std::string all = log();
        std::string fresh = all.substr(seen);
        seen = all.size();
        return fresh;
    }

    TMPEGPlayer player;
    HMODULE module = nullptr;
    const char*(__stdcall* log)() = nullptr;
    void(__stdcall* reset)() = nullptr;
    void(__stdcall* fail)(const char*, int) = nullptr;
    void(__stdcall* set)(const char*, int) = nullptr;
    std::size_t seen = 0;
};

TEST_F(StubPlayer, FirstPlaySendsPriorityDeviceAndPlayThenRestarts)
{
    player.SetStreamName("C:\\sounds\\tune.mp3");
    player.EndPos = 1500;
    player.Play();  // closed: opens first
    EXPECT_EQ(Calls(),
              "Open(C:\\sounds\\tune.mp3,0);GetLength();SetPriority(-2);SetOutputDevice(0,);Play(0,1500,flag);");
    EXPECT_TRUE(player.Opened());
    EXPECT_TRUE(player.Playing());
    EXPECT_EQ(player.PlayedXTimes(), 2);
    EXPECT_EQ(player.StreamLength(), 1500);

    player.Play();  // playing: nothing
    EXPECT_EQ(Calls(), "");
    player.Pause(true);
    EXPECT_TRUE(player.Paused());
    player.Play();  // paused: resumes
    EXPECT_EQ(Calls(), "Pause(0);Pause(1);");
    EXPECT_FALSE(player.Paused());

    player.Restart();
    EXPECT_EQ(Calls(), "Restart();");
    EXPECT_EQ(player.PlayedXTimes(), 3);

    player.Close();
    EXPECT_EQ(Calls(), "Close();");
    EXPECT_EQ(player.PlayedXTimes(), 0);
    player.Play();  // a new first play
    EXPECT_EQ(Calls(),
              "Open(C:\\sounds\\tune.mp3,0);GetLength();SetPriority(-2);SetOutputDevice(0,);Play(0,1500,flag);");
}

TEST_F(StubPlayer, SecondPlayAfterTheEndRestarts)
{
    set("endAfter", 30);
    int ends = 0;
    player.OnPlayEnd = [&](rtl::TObject* sender) {
        EXPECT_EQ(sender, &player);
        ++ends;
    };
    player.SetStreamName("a.mp3");
    player.Play();
    ASSERT_TRUE(PumpUntil([&] { return ends == 1; }, 10s));
    EXPECT_FALSE(player.Playing());
    EXPECT_FALSE(player.EndFlag());  // cleared before the event
    Calls();
    // The second pass does not end by itself: a slow first poll would
    // otherwise see its end before Playing is looked at.
    set("endAfter", 0);
    player.Play();
    EXPECT_EQ(Calls(), "Restart();");
    EXPECT_TRUE(player.Playing());
}

TEST_F(StubPlayer, RestartLoopOnAPassThatEndsAtOnceWaitsForTheTimer)
{
    set("endNow", 1);
    int ends = 0;
    player.OnPlayEnd = [&](rtl::TObject*) {
        ++ends;
        player.Restart();
    };
    player.SetStreamName("a.mp3");
    const auto start = std::chrono::steady_clock::now();
    player.Play();  // the first poll sees the end at once: one restart, then the timer's turn
    EXPECT_EQ(ends, 1);
    // At least 300 ms of ticks, however slowly the machine gives them.
    ASSERT_TRUE(PumpUntil([&] { return ends >= 3 && std::chrono::steady_clock::now() - start >= 300ms; }, 10s));
    const auto ticks =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start) / 20ms;
    EXPECT_LE(ends, 1 + ticks + 2);  // one per tick at most
    EXPECT_TRUE(player.Playing());
}

TEST_F(StubPlayer, PauseWhileStoppedIsAnIncorrectMode)
{
    const TMPEGError e = RaisedBy([&] { player.Pause(true); });
    EXPECT_EQ(std::string(e.what()), "Incorrect mode");
    EXPECT_EQ(e.ErrorCode(), 2);
    EXPECT_FALSE(player.Paused());
    EXPECT_NO_THROW(player.Pause(false));
    EXPECT_EQ(RaisedBy([&] { player.Restart(); }).ErrorCode(), 2);  // nothing open
    EXPECT_EQ(Calls(), "");
}

TEST_F(StubPlayer, RefusesBeforeCallingTheLibrary)
{
    // No name at all.
    TMPEGError e = RaisedBy([&] { player.Open(); });
    EXPECT_EQ(std::string(e.what()), "Can't play non-specified stream");
    EXPECT_EQ(e.ErrorCode(), 254);
    // A name that does not fit the library's 512-byte buffer with its zero.
    player.SetStreamName(std::string(512, 'a'));
    e = RaisedBy([&] { player.Open(); });
    EXPECT_EQ(std::string(e.what()), "Input stream error");
    EXPECT_EQ(e.ErrorCode(), 3);
    EXPECT_EQ(Calls(), "");
    player.SetStreamName(std::string(511, 'a'));
    EXPECT_NO_THROW(player.Open());
    EXPECT_EQ(Calls(), "Open(" + std::string(511, 'a') + ",0);GetLength();");

    // An output file that does not fit the 260-byte buffer.
    player.OutFilename = std::string(260, 'b');
    player.SetOutputDevice(TOutputDevice::pcmfile);
    e = RaisedBy([&] { player.Play(); });
    EXPECT_EQ(std::string(e.what()), "Output device failure");
    EXPECT_EQ(e.ErrorCode(), 5);
    EXPECT_FALSE(player.Playing());
    EXPECT_EQ(Calls(), "");
    player.OutFilename = std::string(259, 'b');
    player.Play();
    EXPECT_EQ(Calls(), "SetPriority(-2);SetOutputDevice(2," + std::string(259, 'b') + ");Play(0,0,flag);");
}

TEST_F(StubPlayer, LibraryErrorsBecomeTMPEGErrors)
{
    player.SetStreamName("a.mp3");
    fail("Open", 3);
    TMPEGError e = RaisedBy([&] { player.Open(); });
    EXPECT_EQ(std::string(e.what()), "Input stream error");
    EXPECT_FALSE(player.Opened());
    fail("Open", 0);

    fail("Play", 5);
    e = RaisedBy([&] { player.Play(); });
    EXPECT_EQ(e.ErrorCode(), 5);
    EXPECT_FALSE(player.Playing());
    EXPECT_EQ(player.PlayedXTimes(), 1);  // unchanged by the failed first play
    fail("Play", 0);
    player.Play();

    // A code beyond the table.
    fail("Restart", 9);
    e = RaisedBy([&] { player.Restart(); });
    EXPECT_EQ(std::string(e.what()), "MPEG decoder error 9");
    EXPECT_EQ(e.ErrorCode(), 9);
    EXPECT_EQ(player.LastErrorCode(), 9);
}

TEST_F(StubPlayer, SettersActOnTheOpenStreamAndTheLibrary)
{
    player.SetStreamName("a.mp3");
    player.Open();
    Calls();
    player.SetStreamName("b.mp3");  // closes the open stream
    EXPECT_FALSE(player.Opened());
    player.SetPlayerPriority(TPlayPriority::Highest);  // loaded: sent at once
    EXPECT_EQ(player.PlayerPriority(), TPlayPriority::Highest);
    EXPECT_EQ(Calls(), "Close();SetPriority(2);");
    player.Play();
    EXPECT_EQ(Calls(), "Open(b.mp3,0);GetLength();SetPriority(2);SetOutputDevice(0,);Play(0,0,flag);");

    // pcmfile needs the file name first.
    player.SetOutputDevice(TOutputDevice::pcmfile);
    EXPECT_EQ(player.OutputDevice(), TOutputDevice::wavemapper);
    player.OutFilename = "out.wav";
    player.SetOutputDevice(TOutputDevice::pcmfile);
    EXPECT_EQ(player.OutputDevice(), TOutputDevice::pcmfile);

    player.SetTimerFreq(0);
    EXPECT_FALSE(player.UseTimer);
}

TEST_F(StubPlayer, PollReportsPositionAndEndsPlaying)
{
    set("length", 1000);
    set("pos", 5000);  // beyond the length: reported as 0
    std::vector<std::pair<int, int>> updates;
    player.OnPosUpdate = [&](rtl::TObject*, int pos, int len) { updates.emplace_back(pos, len); };
    player.SetStreamName("a.mp3");
    player.Play();
    ASSERT_FALSE(updates.empty());  // the first tick runs at once
    EXPECT_EQ(updates.front(), std::make_pair(0, 1000));
    set("pos", 250);
    ASSERT_TRUE(PumpUntil([&] { return updates.back().first == 250; }, 10s));

    // Without OnPlayEnd the end turns Playing off and EndFlag stays set.
    set("endAfter", 1);
    player.Restart();
    ASSERT_TRUE(PumpUntil([&] { return !player.Playing(); }, 10s));
    EXPECT_TRUE(player.EndFlag());
    const TMPEGError e = RaisedBy([&] { player.Pause(true); });
    EXPECT_EQ(e.ErrorCode(), 2);
    // A pass that does not end by itself: the stand-in's playing thread
    // would otherwise set the flag again a millisecond after the restart.
    set("endAfter", 0);
    player.Restart();
    EXPECT_FALSE(player.EndFlag());
    EXPECT_TRUE(player.Playing());
}

TEST_F(StubPlayer, StreamModeHandsTheCallbacksToTheLibrary)
{
    // The stand-in calls each callback once during Open and records the answers.
    player.FromStream = true;
    player.Open();  // no name needed; unassigned events give the defaults
    EXPECT_EQ(Calls(), "Open(<null>,1,callbacks);[open 0,null; read 0,0,; seek -1; size -1; restart 0; close]"
                       "GetLength();");

    // The maker's file-stream events: a seekable file stream on StreamName.
    AssignFileStreamEvents(player);
    player.SetStreamName(DataPath("mp3_tone.mp3"));  // closes the open stream
    player.Open();
    EXPECT_EQ(Calls(), "Close();Open(<null>,1,callbacks);[open 0,ctx; read 4,1,\xFF\xF3\x80\xC4; seek 2; size 12746; "
                       "restart 1; close]GetLength();");
}

TEST_F(StubPlayer, NotLoadedOperationsAndUnload)
{
    player.SetStreamName("a.mp3");
    player.Open();
    Calls();
    // A reference of our own keeps the log readable after the player lets go.
    const std::wstring path = rtl::Utf8ToWide(TMPEGPlayer::LibraryPath(player.PathToDLL));
    HMODULE keep = LoadLibraryW(path.c_str());
    player.Unload();
    EXPECT_EQ(Calls(), "Close();deinit();");
    EXPECT_FALSE(player.IsLoaded());
    FreeLibrary(keep);
    EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
    EXPECT_NO_THROW(player.Unload());  // nothing loaded: no error

    const std::function<void()> ops[] = {
        [&] { player.Open(); },      [&] { player.Play(); },  [&] { player.Pause(true); },
        [&] { player.Restart(); },   [&] { player.Close(); }, [&] { player.GetCurrentPos(); },
        [&] { player.GetLength(); },
    };
    for (const auto& op : ops) {
        const TMPEGError e = RaisedBy(op);
        EXPECT_EQ(std::string(e.what()), "MPEG library not loaded");
        EXPECT_EQ(e.ErrorCode(), 0);
    }
    // Setters never raise for it.
    EXPECT_NO_THROW(player.SetPlayerPriority(TPlayPriority::Idle));
    EXPECT_NO_THROW(player.SetStreamName("b.mp3"));
}

TEST_F(StubPlayer, DestroyingAnOpenPlayerClosesTheStreamFirst)
{
    auto owned = std::make_unique<TMPEGPlayer>();
    owned->PathToDLL = player.PathToDLL;
    owned->LoadDLL();  // the same stand-in, loaded twice
    owned->SetStreamName("a.mp3");
    owned->Play();
    Calls();
    owned.reset();
    EXPECT_EQ(Calls(), "Close();");
}

// --- loading refusals --------------------------------------------------------

TEST(MPEGPlayerLoad, RefusesWhatItCannotUse)
{
    TMPEGPlayer player;
    player.PathToDLL = BuiltFolder() + "\\no_such_folder";
    TMPEGError e = RaisedBy([&] { player.LoadDLL(); });
    EXPECT_EQ(std::string(e.what()), "Can't load MPEG library");
    EXPECT_EQ(e.ErrorCode(), 0);

    // A library without one of the 19 entries (Seek, never called) is freed.
    player.PathToDLL = BuiltFolder() + "\\mpegdll_noseek";
    e = RaisedBy([&] { player.LoadDLL(); });
    EXPECT_EQ(std::string(e.what()), "MPEG library not loaded");
    EXPECT_EQ(e.ErrorCode(), 0);
    EXPECT_FALSE(player.IsLoaded());
    EXPECT_EQ(GetModuleHandleW(rtl::Utf8ToWide(TMPEGPlayer::LibraryPath(player.PathToDLL)).c_str()), nullptr);

    // A library whose init fails: its code, and the player stays unloaded.
    const std::string stubPath = TMPEGPlayer::LibraryPath(BuiltFolder() + "\\mpegdll_stub");
    HMODULE stub = LoadLibraryW(rtl::Utf8ToWide(stubPath).c_str());
    ASSERT_NE(stub, nullptr);
    reinterpret_cast<void(__stdcall*)(const char*, int)>(reinterpret_cast<void*>(GetProcAddress(stub, "StubSet")))(
        "init", 0);
    reinterpret_cast<void(__stdcall*)(const char*, int)>(reinterpret_cast<void*>(GetProcAddress(stub, "StubFail")))(
        "init", 1);
    player.PathToDLL = BuiltFolder() + "\\mpegdll_stub";
    e = RaisedBy([&] { player.LoadDLL(); });
    EXPECT_EQ(std::string(e.what()), "Internal decoder error");
    EXPECT_FALSE(player.IsLoaded());
    FreeLibrary(stub);
    EXPECT_EQ(GetModuleHandleW(rtl::Utf8ToWide(stubPath).c_str()), nullptr);  // the player let it go too
}

// --- with our decoder library ---------------------------------------------------

class RealPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        player.PathToDLL = BuiltFolder();
        player.SetTimerFreq(20);
        player.LoadDLL();
    }
    void TearDown() override { player.Unload(); }

    TMPEGPlayer player;
};

std::vector<std::int16_t> ReadSamples(const std::string& path, std::size_t skip)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> s;
    for (std::size_t i = skip; i + 1 < bytes.size(); i += 2)
        s.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return s;
}

TEST_F(RealPlayer, PlayEndRestartLoopKeepsGoing)
{
    const std::string out = TempFile("mpegplay_loop.wav");
    player.OutFilename = out;
    player.SetOutputDevice(TOutputDevice::pcmfile);
    player.SetStreamName(DataPath("mp3_tone.mp3"));
    int ends = 0;
    player.OnPlayEnd = [&](rtl::TObject*) {
        ++ends;
        player.Restart();  // as the maker loops its sound test
    };
    player.StartPos = 0;
    player.EndPos = player.StreamLength();
    player.Open();
    EXPECT_EQ(player.StreamLength(), 1500);
    player.Play();
    ASSERT_TRUE(PumpUntil([&] { return ends >= 3; }, 20s));
    EXPECT_TRUE(player.Playing());
    EXPECT_EQ(player.PlayedXTimes(), 2 + ends);
    player.Close();
    // Whole passes only: the file holds a multiple of the sound.
    const std::size_t samples = ReadSamples(out, 44).size();
    EXPECT_EQ(samples % 33075, 0u);
    EXPECT_GE(samples / 33075, static_cast<std::size_t>(ends));
    DeleteFileA(out.c_str());
}

TEST_F(RealPlayer, PlaysThroughTheWaveMapperToTheEnd)
{
    player.SetStreamName(DataPath("mp3_tone.mp3"));
    int lastPos = -1;
    bool ended = false;
    player.OnPosUpdate = [&](rtl::TObject*, int pos, int len) {
        EXPECT_EQ(len, 1500);
        lastPos = pos;
    };
    player.OnPlayEnd = [&](rtl::TObject*) { ended = true; };
    player.Open();
    player.Play();
    ASSERT_TRUE(PumpUntil([&] { return ended; }, 15s));
    EXPECT_EQ(lastPos, 1500);
    EXPECT_FALSE(player.Playing());
    player.Close();
}

TEST_F(RealPlayer, StreamModeReadsThroughTheFileStreamEvents)
{
    const std::string out = TempFile("mpegplay_stream.wav");
    AssignFileStreamEvents(player);
    player.FromStream = true;
    player.SetStreamName(DataPath("mp3_tone.mp3"));
    player.OutFilename = out;
    player.SetOutputDevice(TOutputDevice::pcmfile);
    bool ended = false;
    player.OnPlayEnd = [&](rtl::TObject*) { ended = true; };
    player.Play();
    ASSERT_TRUE(PumpUntil([&] { return ended; }, 10s));
    player.Close();
    const auto got = ReadSamples(out, 44);
    const auto want = ReadSamples(DataPath("mp3_tone_ref.raw"), 0);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_LE(std::abs(got[i] - want[i]), 4) << i;
    DeleteFileA(out.c_str());

    // Without the events the stream has nothing to give.
    TMPEGPlayer bare;
    bare.PathToDLL = BuiltFolder();
    bare.FromStream = true;
    bare.LoadDLL();
    const TMPEGError e = RaisedBy([&] { bare.Open(); });
    EXPECT_EQ(std::string(e.what()), "Input stream error");
}

TEST_F(RealPlayer, PlaysFilesWhoseNamesHoldAnyCharacters)
{
    const std::wstring dir = rtl::Utf8ToWide(TempFile(""));
    const std::wstring in = dir + L"T\u00f6ne \u266a \u4e2d.mp3";
    const std::wstring out = dir + L"\u00c9coute \u266a.wav";
    ASSERT_TRUE(CopyFileW(rtl::Utf8ToWide(DataPath("mp3_tone.mp3")).c_str(), in.c_str(), FALSE));
    player.SetStreamName(rtl::WideToUtf8(in));
    player.OutFilename = rtl::WideToUtf8(out);
    player.SetOutputDevice(TOutputDevice::pcmfile);
    bool ended = false;
    player.OnPlayEnd = [&](rtl::TObject*) { ended = true; };
    player.Play();
    ASSERT_TRUE(PumpUntil([&] { return ended; }, 10s));
    player.Close();
    WIN32_FILE_ATTRIBUTE_DATA info{};
    ASSERT_TRUE(GetFileAttributesExW(out.c_str(), GetFileExInfoStandard, &info));
    EXPECT_EQ(info.nFileSizeLow, 44u + 33075u * 2u);
    DeleteFileW(in.c_str());
    DeleteFileW(out.c_str());
}

TEST_F(RealPlayer, DestroyingWhilePlayingStopsTheLibrary)
{
    auto owned = std::make_unique<TMPEGPlayer>();
    owned->PathToDLL = BuiltFolder();
    owned->LoadDLL();
    owned->SetStreamName(DataPath("mp3_tone.mp3"));
    owned->Play();
    HMODULE lib = GetModuleHandleW(rtl::Utf8ToWide(TMPEGPlayer::LibraryPath(BuiltFolder())).c_str());
    ASSERT_NE(lib, nullptr);
    auto mode = reinterpret_cast<MpegGetPlayerModeFn>(reinterpret_cast<void*>(GetProcAddress(lib, "GetPlayerMode")));
    EXPECT_EQ(mode(), mpegdll::kPlayerPlaying);
    owned.reset();
    EXPECT_EQ(mode(), mpegdll::kPlayerClosed);
}

}  // namespace
