// mpegdll.dll as a host sees it: bound by name at run time, driven through
// its 19 exports, checked against decodings made by an independent decoder.
#include "mpegdll/MpegDllEntries.h"

#include "mp3core/FrameReader.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "testsupport/OddFiles.h"
#include "testsupport/Process.h"
#include "testsupport/TestData.h"
#include "testsupport/Wait.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace mpegdll;
using namespace std::chrono_literals;

using testsupport::DataPath;

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::int16_t> ReadSamples(const std::string& path, std::size_t skip = 0)
{
    const auto bytes = ReadBytes(path);
    std::vector<std::int16_t> s;
    for (std::size_t i = skip; i + 1 < bytes.size(); i += 2)
        s.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return s;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::string TempFile(const char* name)
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + name;
}

// The library, bound the way the player component binds it.
struct Dll : MpegDllEntries {
    HMODULE module = nullptr;

    void Load()
    {
        module = LoadLibraryW(testsupport::BuiltProgram(L"mpegdll.dll").c_str());
        ASSERT_NE(module, nullptr);
        ASSERT_EQ(BindEntries(module, *this), "") << "exports missing";
        ASSERT_NE(init(), 0);
    }

    void OpenFile(const std::string& path)
    {
        open(path.c_str(), kModeFile, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
};

class MpegDll : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(dll.Load()); }
    void TearDown() override
    {
        if (dll.module) {
            dll.deinit();
            FreeLibrary(dll.module);
        }
    }

    bool WaitEnd()
    {
        return testsupport::WaitUntil([this] { return endFlag.load() != 0; });
    }

    std::uint8_t* Flag() { return reinterpret_cast<std::uint8_t*>(&endFlag); }

    Dll dll;
    std::atomic<std::uint8_t> endFlag{0};
};

struct Fixture {
    const char* mp3;
    const char* reference;  // the same file decoded to raw 16-bit PCM by `lame --decode`
    int rate;
    int channels;
    std::size_t frames;  // the sample frames of the encoded sound
};

const Fixture kFixtures[] = {
    {"mp3_tone.mp3", "mp3_tone_ref.raw", 22050, 1, 33075},
    {"mp3_stereo.mp3", "mp3_stereo_ref.raw", 44100, 2, 13230},
};

// Decoded and reference samples agree in count exactly and in value within a
// few steps (decoders round their synthesis differently).
void ExpectMatchesReference(const std::vector<std::int16_t>& got, const std::vector<std::int16_t>& want)
{
    ASSERT_EQ(got.size(), want.size());
    int worst = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, std::abs(got[i] - want[i]));
    EXPECT_LE(worst, 4);
}

TEST_F(MpegDll, DecodesToPcmFileLikeTheReferenceDecoder)
{
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.mp3);
        const std::string out = TempFile("mpegdll_decode.wav");
        dll.OpenFile(DataPath(f.mp3));
        ASSERT_EQ(dll.lastError(), kErrNone);
        EXPECT_EQ(dll.getLength(), static_cast<int>(f.frames * 1000 / f.rate));
        EXPECT_EQ(dll.getFrequency(), f.rate);
        EXPECT_EQ(dll.getLayer(), 3);
        EXPECT_GT(dll.getBitrate(), 0);
        dll.setOutputDevice(kDevicePcmFile, out.c_str());
        ASSERT_EQ(dll.lastError(), kErrNone);
        ASSERT_EQ(dll.play(0, 0, Flag()), 0);
        ASSERT_TRUE(WaitEnd());
        EXPECT_EQ(dll.getPlayerMode(), kPlayerEnded);
        EXPECT_EQ(dll.getCurrentPos(), dll.getLength());
        dll.close();
        EXPECT_EQ(dll.getPlayerMode(), kPlayerClosed);

        const auto wav = ReadBytes(out);
        ASSERT_GE(wav.size(), 44u);
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(wav[22], f.channels);
        EXPECT_EQ(Le32(wav, 24), static_cast<std::uint32_t>(f.rate));
        EXPECT_EQ(Le32(wav, 40), wav.size() - 44);
        ExpectMatchesReference(ReadSamples(out, 44), ReadSamples(DataPath(f.reference)));
        DeleteFileA(out.c_str());
    }
}

TEST_F(MpegDll, PlaysARangeAndRestartsItAfterTheEnd)
{
    const std::string out = TempFile("mpegdll_range.wav");
    dll.OpenFile(DataPath("mp3_tone.mp3"));
    dll.setOutputDevice(kDevicePcmFile, out.c_str());
    ASSERT_EQ(dll.play(500, 1000, Flag()), 0);
    ASSERT_TRUE(WaitEnd());
    EXPECT_EQ(dll.getCurrentPos(), 1000);
    endFlag = 0;
    dll.restart();
    ASSERT_EQ(dll.lastError(), kErrNone);
    ASSERT_TRUE(WaitEnd());
    dll.close();

    // Two passes of 22050 Hz frames 11025..22050 of the reference, one after the other.
    const auto ref = ReadSamples(DataPath("mp3_tone_ref.raw"));
    std::vector<std::int16_t> want(ref.begin() + 11025, ref.begin() + 22050);
    want.insert(want.end(), ref.begin() + 11025, ref.begin() + 22050);
    ExpectMatchesReference(ReadSamples(out, 44), want);

    // A start beyond the end is an empty pass that ends at once.
    dll.OpenFile(DataPath("mp3_tone.mp3"));
    endFlag = 0;
    ASSERT_EQ(dll.play(5000, 0, Flag()), 0);
    ASSERT_TRUE(WaitEnd());
    EXPECT_EQ(dll.getCurrentPos(), 1500);
    dll.close();
    EXPECT_EQ(ReadSamples(out, 44).size(), 0u);
    DeleteFileA(out.c_str());
}

// A stream held by the caller, served through the six callbacks.
struct MemoryStream {
    std::vector<std::uint8_t> bytes;
    std::size_t pos = 0;
    bool nonseekable = false;
    int opens = 0, closes = 0, restarts = 0;
    std::atomic<bool> loops{false};  // read from the start again at the end, until cleared

    static MemoryStream& Of(void* user) { return *static_cast<MemoryStream*>(user); }
    static void MPEGDLL_CALL Open(void* user, std::uint8_t* nonseek, void** ctx)
    {
        ++Of(user).opens;
        *nonseek = Of(user).nonseekable;
        *ctx = user;
    }
    static void MPEGDLL_CALL Close(void* user, void*) { ++Of(user).closes; }
    static void MPEGDLL_CALL Restart(void* user, void*, std::uint8_t* res)
    {
        ++Of(user).restarts;
        Of(user).pos = 0;
        *res = 1;
    }
    static void MPEGDLL_CALL Read(void* user, void*, void* buf, std::int32_t n, std::int32_t* got, std::uint8_t* res)
    {
        MemoryStream& s = Of(user);
        if (s.pos == s.bytes.size() && s.loops)
            s.pos = 0;
        const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), s.bytes.size() - s.pos);
        std::copy_n(s.bytes.begin() + static_cast<std::ptrdiff_t>(s.pos), k, static_cast<std::uint8_t*>(buf));
        s.pos += k;
        *got = static_cast<std::int32_t>(k);
        *res = 1;
    }
    static void MPEGDLL_CALL Seek(void* user, void*, std::int32_t dist, std::int32_t method, std::int32_t* res)
    {
        MemoryStream& s = Of(user);
        const long long base = method == 0   ? 0
                               : method == 1 ? static_cast<long long>(s.pos)
                                             : static_cast<long long>(s.bytes.size());
        const long long to = base + dist;
        if (to < 0 || to > static_cast<long long>(s.bytes.size())) {
            *res = -1;
            return;
        }
        s.pos = static_cast<std::size_t>(to);
        *res = static_cast<std::int32_t>(to);
    }
    static void MPEGDLL_CALL Size(void* user, void*, std::int32_t* res)
    {
        *res = static_cast<std::int32_t>(Of(user).bytes.size());
    }
};

TEST_F(MpegDll, StreamModeDecodesThroughTheCallbacks)
{
    for (const bool nonseekable : {false, true}) {
        SCOPED_TRACE(nonseekable ? "one-way stream" : "seekable stream");
        MemoryStream stream{ReadBytes(DataPath("mp3_tone.mp3"))};
        stream.nonseekable = nonseekable;
        const std::string out = TempFile("mpegdll_stream.wav");
        dll.open(nullptr, kModeStream, &MemoryStream::Open, &MemoryStream::Close, &MemoryStream::Restart,
                 &MemoryStream::Read, &MemoryStream::Seek, &MemoryStream::Size, &stream);
        ASSERT_EQ(dll.lastError(), kErrNone);
        EXPECT_EQ(stream.opens, 1);
        // A one-way stream has no length to tell; a seekable one has.
        EXPECT_EQ(dll.getLength(), nonseekable ? 0 : 1500);
        dll.setOutputDevice(kDevicePcmFile, out.c_str());
        ASSERT_EQ(dll.play(0, 0, Flag()), 0);
        ASSERT_TRUE(WaitEnd());
        endFlag = 0;
        dll.restart();  // plays the whole stream a second time
        ASSERT_EQ(dll.lastError(), kErrNone);
        ASSERT_TRUE(WaitEnd());
        if (nonseekable) {
            EXPECT_GE(stream.restarts, 1);
        }
        dll.close();
        EXPECT_EQ(stream.closes, 1);

        auto want = ReadSamples(DataPath("mp3_tone_ref.raw"));
        const std::size_t once = want.size();
        want.insert(want.end(), want.begin(), want.begin() + static_cast<std::ptrdiff_t>(once));
        ExpectMatchesReference(ReadSamples(out, 44), want);
        DeleteFileA(out.c_str());
    }
}

// A one-way stream cannot seek, and a seek while it plays says so. The pass
// must still be playing when the seek comes, however busy the machine: the
// stream gives its frames again and again until the check is done, and it
// plays to the sound device, whose pace makes the playing thread wait
// between buffers and so lets the call in.
TEST_F(MpegDll, SeekOnAOneWayStreamIsRefusedWhileItPlays)
{
    MemoryStream stream{testsupport::MpegAudioFrames({0xFF, 0xFB, 0x90, 0x00}, 417, 20)};  // silent layer 3 frames
    stream.nonseekable = true;
    stream.loops = true;
    dll.open(nullptr, kModeStream, &MemoryStream::Open, &MemoryStream::Close, &MemoryStream::Restart,
             &MemoryStream::Read, &MemoryStream::Seek, &MemoryStream::Size, &stream);
    ASSERT_EQ(dll.lastError(), kErrNone);
    dll.setOutputDevice(kDeviceWaveMapper, "");
    ASSERT_EQ(dll.play(0, 0, Flag()), 0) << "LastError " << dll.lastError();
    dll.seek(100);
    EXPECT_EQ(dll.lastError(), kErrNonSeekable);
    EXPECT_EQ(dll.getPlayerMode(), kPlayerPlaying);
    stream.loops = false;
    dll.close();
    EXPECT_EQ(stream.closes, 1);
}

// The library looks for a stream's first frame as far past its tags as the
// screensaver's own reader does (mp3core::FrameReader::kSearchLimit), so the
// maker's check, the library and the built-in decoder agree on every sound.
TEST_F(MpegDll, FindsTheFirstFrameAsFarInAsThePlayersReader)
{
    const auto tone = ReadBytes(DataPath("mp3_tone.mp3"));
    const std::string path = TempFile("mpegdll_far_in.mp3");
    constexpr std::size_t kLimit = mp3core::FrameReader::kSearchLimit;
    for (const std::size_t before : {kLimit, kLimit + 1}) {
        SCOPED_TRACE(before);
        {
            std::ofstream f(path, std::ios::binary | std::ios::trunc);
            const auto other = testsupport::Joined(testsupport::Id3v2Tag(100000), testsupport::Garbage(before));
            f.write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
            f.write(reinterpret_cast<const char*>(tone.data()), static_cast<std::streamsize>(tone.size()));
        }
        dll.OpenFile(path);
        EXPECT_EQ(dll.lastError(), before <= kLimit ? kErrNone : kErrInput);
        dll.close();
    }
    DeleteFileA(path.c_str());
}

TEST_F(MpegDll, ReportsFailuresThroughLastError)
{
    const std::string notMp3 = TempFile("mpegdll_not_mp3.bin");
    {
        std::ofstream f(notMp3, std::ios::binary);
        f << std::string(4096, 'x');
    }
    struct Case {
        const char* what;
        void (*call)(Dll&, const std::string&);
        std::int32_t code;
    };
    const Case cases[] = {
        {"missing file", [](Dll& d, const std::string&) { d.OpenFile(DataPath("mp3_no_such_file.mp3")); }, kErrInput},
        {"not MPEG audio", [](Dll& d, const std::string& p) { d.OpenFile(p); }, kErrInput},
        {"stream mode without callbacks",
         [](Dll& d, const std::string&) {
             d.open(nullptr, kModeStream, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
         },
         kErrInput},
        {"pause with nothing open", [](Dll& d, const std::string&) { d.pause(0); }, kErrMode},
        {"restart with nothing open", [](Dll& d, const std::string&) { d.restart(); }, kErrMode},
        {"unknown device", [](Dll& d, const std::string&) { d.setOutputDevice(1, ""); }, kErrOutput},
        {"PCM file without a name", [](Dll& d, const std::string&) { d.setOutputDevice(kDevicePcmFile, ""); },
         kErrOutput},
        {"close with nothing open", [](Dll& d, const std::string&) { d.close(); }, kErrNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.call(dll, notMp3);
        EXPECT_EQ(dll.lastError(), c.code);
    }
    EXPECT_NE(dll.play(0, 0, Flag()), 0);  // nothing open
    EXPECT_EQ(dll.lastError(), kErrMode);

    dll.OpenFile(DataPath("mp3_tone.mp3"));
    ASSERT_EQ(dll.lastError(), kErrNone);
    dll.pause(0);  // opened, never played
    EXPECT_EQ(dll.lastError(), kErrMode);
    dll.restart();
    EXPECT_EQ(dll.lastError(), kErrMode);
    dll.setOutputDevice(kDevicePcmFile, "Z:\\no\\such\\folder\\out.wav");
    EXPECT_NE(dll.play(0, 0, Flag()), 0);
    EXPECT_EQ(dll.lastError(), kErrOutput);
    EXPECT_EQ(endFlag.load(), 0);
    DeleteFileA(notMp3.c_str());
}

// The test machine's sound device is a silent one; how fast it consumes
// the sound is its own affair, so only the order of events is checked.
TEST_F(MpegDll, PlaysThroughTheWaveMapperAndPauses)
{
    dll.OpenFile(DataPath("mp3_tone.mp3"));
    dll.setPriority(THREAD_PRIORITY_LOWEST);
    ASSERT_EQ(dll.lastError(), kErrNone);
    dll.setOutputDevice(kDeviceWaveMapper, "");
    ASSERT_EQ(dll.lastError(), kErrNone);
    ASSERT_EQ(dll.play(0, 0, Flag()), 0) << "LastError " << dll.lastError();
    EXPECT_EQ(dll.getPlayerMode(), kPlayerPlaying);
    // Paused once some of the sound has played (however slowly the device
    // takes it), so the restart below has a position to go back from.
    testsupport::WaitUntil([&] { return dll.getCurrentPos() != 0; });
    dll.pause(0);
    ASSERT_EQ(dll.lastError(), kErrNone);
    EXPECT_EQ(dll.getPlayerMode(), kPlayerPaused);
    // A buffer the device had taken before the pause may still be reported
    // done a moment after it (on a busy machine); from then on nothing moves.
    std::this_thread::sleep_for(200ms);
    const int pausedAt = dll.getCurrentPos();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(dll.getCurrentPos(), pausedAt);
    dll.pause(1);
    ASSERT_EQ(dll.lastError(), kErrNone);
    EXPECT_EQ(dll.getPlayerMode(), kPlayerPlaying);
    // Restarting a paused pass plays it from its start, unpaused.
    dll.pause(0);
    dll.restart();
    ASSERT_EQ(dll.lastError(), kErrNone);
    EXPECT_EQ(dll.getPlayerMode(), kPlayerPlaying);
    EXPECT_LT(dll.getCurrentPos(), pausedAt);
    ASSERT_TRUE(WaitEnd());
    EXPECT_EQ(dll.getCurrentPos(), 1500);
    dll.close();
}

}  // namespace
