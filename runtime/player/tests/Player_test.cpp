// The screensaver player as the system runs it, under Wine: a copy of the
// player named like a created screensaver, its media file beside it.
//   /s       the first picture fills the screen (read from the X display);
//            a key ends it; a JPEG picture (decoded by Windows) likewise
//   /p       the show draws inside a window the test makes, and ends with it
//   /c       the settings window tells what the show holds
//   damaged  a missing or damaged media file shows the background and a
//            short text, and the player keeps running until a key
//   failing  a media file removed during the show gives the damaged-file
//            text; pictures that all fail, again and again, cost little
//            of a processor
//   odd      unreadable pictures are left out of the show, and with none
//            readable it says so; a sound that cannot play costs nothing
//   MP3      decoded with the decoder library in the system folder and,
//            when it is not there, with the decoder built into the player
//   sounds   every sound of unusual make the maker accepts (MP3 behind tags
//            or other data, each WAV format Windows plays) reaches the sound
//            device
#include <gtest/gtest.h>

#include <media/MediaFile.h>

#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>

#include <testsupport/OddFiles.h>
#include <testsupport/Process.h>
#include <testsupport/Pump.h>
#include <testsupport/SoundDevice.h>
#include <testsupport/TestData.h>
#include <testsupport/Window.h>
#include <testsupport/XDisplay.h>

#include "PlayerTestSupport.h"

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::DataPath;

using playertest::kSaverClass;
using playertest::Near;
using playertest::kSaverName;
using playertest::PlayerTest;

// Colours of the quadrants of pv_quad.bmp (0x00RRGGBB).
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// The four quadrants of a capture of the whole picture, each in its colour.
bool ShowsQuadrants(const testsupport::Picture& p)
{
    const int w = p.Width(), h = p.Height();
    return w > 0 && Near(p.At(w / 4, h / 4), kRed) && Near(p.At(3 * w / 4, h / 4), kGreen) &&
           Near(p.At(w / 4, 3 * h / 4), kBlue) && Near(p.At(3 * w / 4, 3 * h / 4), kWhite);
}

// The background (black) with some light text in the middle, as the show
// tells why it has no pictures.
bool ShowsTextOnBackground(const testsupport::Picture& p)
{
    if (p.Empty() || !Near(p.At(5, 5), 0) || !Near(p.At(p.Width() - 5, p.Height() - 5), 0))
        return false;
    return !p.Part(0, p.Height() / 2 - 20, p.Width(), p.Height() / 2 + 20).IsUniform();
}

// The show's first picture, a BMP or a JPEG (which the player decodes with
// Windows' own decoder), fills the screen from a topmost window.
class FirstPictureTest : public PlayerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FirstPictureTest, FillsTheScreenAndAKeyEndsTheShow)
{
    WriteShow("", {DataPath(GetParam()), DataPath("pv_quad.bmp")});
    auto saver = Run(L"/s");
    HWND window = testsupport::FindWindowWait(saver->Id(), kSaverClass);
    ASSERT_NE(window, nullptr);
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const RECT area = testsupport::WindowArea(window);
    EXPECT_EQ(area.left, screen.left);
    EXPECT_EQ(area.top, screen.top);
    EXPECT_EQ(area.right, screen.right);
    EXPECT_EQ(area.bottom, screen.bottom);
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);

    const auto shot = testsupport::WaitForXArea(screen, ShowsQuadrants, 10s);
    EXPECT_TRUE(ShowsQuadrants(shot)) << "the first picture never covered the screen";

    PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
    const auto code = saver->Wait(10s);
    ASSERT_TRUE(code) << "a key did not end the show";
    EXPECT_EQ(*code, 0u);
}

INSTANTIATE_TEST_SUITE_P(Pictures, FirstPictureTest, ::testing::Values("pv_quad.bmp", "pv_quad.jpg"),
                         [](const auto& info) { return std::string_view(info.param).ends_with(".jpg") ? "Jpeg" : "Bmp"; });

TEST_F(PlayerTest, ShowIgnoresASmallMouseTremorButEndsOnARealMove)
{
    WriteShow();
    auto saver = Run(L"-S");
    HWND window = testsupport::FindWindowWait(saver->Id(), kSaverClass);
    ASSERT_NE(window, nullptr);
    // Where the mouse rests when the show has started.
    std::this_thread::sleep_for(500ms);
    POINT rest{};
    GetCursorPos(&rest);
    SetCursorPos(rest.x + 2, rest.y + 1);
    const auto early = saver->Wait(1s);
    EXPECT_FALSE(early) << "a tremor of two pixels ended the show (exit code " << early.value_or(0) << ")";
    SetCursorPos(rest.x + 40, rest.y + 30);
    EXPECT_TRUE(saver->Wait(10s)) << "a real move did not end the show";
}

// The display settings' little screen, made by the test itself.
class ParentWindow {
public:
    ParentWindow()
    {
        hwnd_ = CreateWindowExW(0, L"STATIC", L"little screen", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | SS_BLACKRECT,
                                100, 100, 152, 112, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~ParentWindow() { Destroy(); }
    void Destroy()
    {
        if (hwnd_)
            DestroyWindow(std::exchange(hwnd_, nullptr));
    }
    HWND Get() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
};

// Wine draws a child window whose parent belongs to another process into a
// surface of its own that never reaches the display, so what the little
// screen shows cannot be read from the X display here; the same renderer is
// read from the display in the full-screen tests above. This test checks
// what the system sees of the window: inside the given one, covering its
// client area, visible, and gone with it.
TEST_F(PlayerTest, PreviewLivesInsideTheGivenWindowAndEndsWithIt)
{
    WriteShow();
    ParentWindow parent;
    ASSERT_NE(parent.Get(), nullptr);
    auto saver = Run(L"/p " + std::to_wstring(reinterpret_cast<std::uintptr_t>(parent.Get())));

    HWND child = nullptr;
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        child = FindWindowExW(parent.Get(), nullptr, kSaverClass, nullptr);
        return child != nullptr && IsWindowVisible(child);
    })) << "no window inside the little screen";
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 152);
    EXPECT_EQ(client.bottom, 112);
    RECT inParent{};
    GetWindowRect(child, &inParent);
    const RECT parentClient = testsupport::ClientArea(parent.Get());
    EXPECT_TRUE(EqualRect(&inParent, &parentClient));
    EXPECT_TRUE(GetWindowLongW(child, GWL_STYLE) & WS_CHILD);
    EXPECT_FALSE(saver->Wait(1s)) << "the player ended while its window was there";

    parent.Destroy();
    EXPECT_TRUE(saver->Wait(10s)) << "the player outlived its window";
}

// Started for a window that is not there, the player ends at once.
TEST_F(PlayerTest, PreviewForAWindowThatIsGoneEndsAtOnce)
{
    WriteShow();
    auto saver = Run(L"/p 12345678");
    EXPECT_TRUE(saver->Wait(10s));
}

TEST_F(PlayerTest, SettingsWindowTellsWhatTheShowHolds)
{
    WriteShow();
    auto saver = Run(L"/c");
    HWND box = testsupport::FindWindowWait(saver->Id(), L"#32770");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(testsupport::WindowText(box), kSaverName);
    const std::wstring text = testsupport::MessageBoxText(box);
    for (const wchar_t* part : {L"2 pictures", L"list order", L"http://example.org/sea", L"Wave Works",
                                L"(c) 2026 Wave Works", L"Without sound"})
        EXPECT_NE(text.find(part), std::wstring::npos)
            << "missing \"" << rtl::WideToUtf8(part) << "\" in " << rtl::WideToUtf8(text);
    testsupport::PressDialogButton(box, IDOK);
    EXPECT_TRUE(saver->Wait(10s));
}

// The system may name the screensaver by a short alias (SYSTEM.INI does):
// the media file is still found beside its long name.
TEST_F(PlayerTest, StartedByItsShortNameFindsTheMediaFileOfItsLongName)
{
    WriteShow();
    wchar_t shortPath[MAX_PATH]{};
    ASSERT_GT(GetShortPathNameW(ScreenSaver().c_str(), shortPath, MAX_PATH), 0u);
    ASSERT_NE(fs::path(shortPath).filename(), ScreenSaver().filename()) << "no short name to start it by";
    testsupport::ChildProcess saver(shortPath, L"/c", folder_.wstring());
    HWND box = testsupport::FindWindowWait(saver.Id(), L"#32770");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(testsupport::MessageBoxText(box).find(L"2 pictures"), std::wstring::npos)
        << rtl::WideToUtf8(testsupport::MessageBoxText(box));
    testsupport::PressDialogButton(box, IDOK);
    EXPECT_TRUE(saver.Wait(10s));
}

// Other sounds play through MCI from a temporary file, removed when the show ends.
TEST_F(PlayerTest, WaveSoundPlaysFromATemporaryFileRemovedAtTheEnd)
{
    WriteShow(DataPath("pv_tone.wav"));
    auto saver = Run(L"/s");
    HWND window = testsupport::FindWindowWait(saver->Id(), kSaverClass);
    ASSERT_NE(window, nullptr);
    const std::wstring prefix = L"LumoraShow" + std::to_wstring(saver->Id()) + L"-";
    auto temporaryFiles = [&] {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
            if (entry.path().filename().wstring().rfind(prefix, 0) == 0)
                ++n;
        return n;
    };
    EXPECT_TRUE(testsupport::WaitUntil([&] { return temporaryFiles() == 1; })) << "no temporary sound file";
    PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
    const auto code = saver->Wait(10s);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0u);
    EXPECT_EQ(temporaryFiles(), 0) << "the temporary sound file was left behind";
}

struct DamageCase {
    const char* name;
    std::size_t keepBytes;  // the media file is cut to this many bytes; 0: no media file at all
    const wchar_t* text;
};

class DamagedMediaTest : public PlayerTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedMediaTest, ShowsTheBackgroundAndAShortTextWithoutCrashing)
{
    const DamageCase& c = GetParam();
    if (c.keepBytes > 0) {
        WriteShow();
        fs::resize_file(MediaFile(), c.keepBytes);
    }
    auto saver = Run(L"/s");
    HWND window = testsupport::FindWindowWait(saver->Id(), kSaverClass);
    ASSERT_NE(window, nullptr);
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const auto shot = testsupport::WaitForXArea(screen, ShowsTextOnBackground, 10s);
    EXPECT_TRUE(ShowsTextOnBackground(shot)) << "no text on the background";
    EXPECT_FALSE(saver->Wait(500ms)) << "the player ended by itself";
    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    const auto code = saver->Wait(10s);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0u);

    auto settings = Run(L"/c");
    HWND box = testsupport::FindWindowWait(settings->Id(), L"#32770");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(testsupport::MessageBoxText(box).find(c.text), std::wstring::npos)
        << rtl::WideToUtf8(testsupport::MessageBoxText(box));
    testsupport::PressDialogButton(box, IDOK);
    EXPECT_TRUE(settings->Wait(10s));
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedMediaTest,
                         ::testing::Values(DamageCase{"Missing", 0, L"cannot be found"},
                                           DamageCase{"TooShort", 600, L"cannot be read"},
                                           DamageCase{"BodiesCutOff", 1108 + 2 * 96 + 10, L"cannot be read"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------- failures during the show

// A media file removed while the show runs (a screensaver uninstalled under
// it) leaves no pictures to show: the show says so with the damaged-file
// text, as it does for a media file cut short, and does not try its reads
// for ever.
TEST_F(PlayerTest, AMediaFileRemovedDuringTheShowShowsTheDamagedFileText)
{
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // The damaged-file text as this screen shows it.
    WriteShow();
    fs::resize_file(MediaFile(), 600);
    testsupport::Picture damaged;
    {
        auto saver = Run(L"/s");
        HWND window = testsupport::FindWindowWait(saver->Id(), kSaverClass);
        ASSERT_NE(window, nullptr);
        damaged = testsupport::WaitForXArea(screen, ShowsTextOnBackground, 10s);
        ASSERT_TRUE(ShowsTextOnBackground(damaged)) << "no damaged-file text to compare with";
        PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
        ASSERT_TRUE(saver->Wait(10s));
    }

    WriteShow();
    auto saver = Run(L"/s");
    HWND window = testsupport::FindWindowWait(saver->Id(), kSaverClass);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ShowsQuadrants(testsupport::WaitForXArea(screen, ShowsQuadrants, 10s))) << "the show did not start";
    // The player holds the file only while it reads a picture.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        std::error_code ec;
        fs::remove(MediaFile(), ec);
        return !fs::exists(MediaFile());
    })) << "the media file could not be removed";
    const testsupport::Picture shown = testsupport::WaitForXArea(screen, ShowsTextOnBackground, 10s);
    EXPECT_TRUE(ShowsTextOnBackground(shown)) << "the show went on without its pictures";
    EXPECT_LT(testsupport::DifferentShare(shown, damaged, 8), 0.001) << "not the damaged-file text";
    EXPECT_FALSE(saver->Wait(500ms)) << "the player ended by itself";
    PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
    const auto code = saver->Wait(10s);
    ASSERT_TRUE(code) << "a key did not end the show";
    EXPECT_EQ(*code, 0u);
}

// The processor time a process has used so far, in seconds: the sum over
// its threads, which is how Wine gives another process's times (its
// GetProcessTimes gives the caller's own); negative when it cannot be read.
double ProcessorSeconds(DWORD processId)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    auto ticks = [](const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
    std::uint64_t total = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != processId)
            continue;
        const HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
        if (!thread)
            continue;
        FILETIME created{}, ended{}, kernel{}, user{};
        if (GetThreadTimes(thread, &created, &ended, &kernel, &user))
            total += ticks(kernel) + ticks(user);
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return static_cast<double>(total) / 1e7;
}

// A show whose pictures can none be had while another program holds the
// media file: with no interval and no transition the player tries them again
// and again, and still uses little of a processor. Measured as the processor
// time the player's process used over a few seconds: a round of four failed
// reads a second costs well under a millisecond, against a limit of 2 %.
// (Under Wine most of the cost of a failed open is the server's, so reads
// every few milliseconds show in the player's own time as a few percent.)
TEST_F(PlayerTest, AShowWhosePicturesAllFailUsesLittleOfAProcessor)
{
    media::MediaSettings s = Settings();
    s.intervalSeconds = 0;
    s.transitions = {};
    WriteShow(s, "", std::vector<std::string>(4, DataPath("pv_quad.bmp")));
    auto saver = Run(L"/s");
    HWND window = testsupport::FindWindowWait(saver->Id(), kSaverClass);
    ASSERT_NE(window, nullptr);
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    ASSERT_TRUE(ShowsQuadrants(testsupport::WaitForXArea(screen, ShowsQuadrants, 10s))) << "the show did not start";

    // Held without sharing, as a program that rewrites the file holds it;
    // the player opens it only for the moment of a read.
    std::unique_ptr<void, decltype(&CloseHandle)> held(nullptr, CloseHandle);
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        const HANDLE h =
            CreateFileW(MediaFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            held.reset(h);
        return held != nullptr;
    })) << "the media file could not be held";
    std::this_thread::sleep_for(1s);  // the frame in progress ends; the reads fail from now on
    const double before = ProcessorSeconds(saver->Id());
    ASSERT_GT(before, 0) << "the processor time of the player cannot be read";
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(5s);
    const double used = ProcessorSeconds(saver->Id()) - before;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    held.reset();
    EXPECT_LT(used / elapsed, 0.02) << "the player used " << used << " s of processor time in " << elapsed << " s";

    EXPECT_FALSE(saver->Wait(0ms)) << "the player ended by itself";
    PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
    const auto code = saver->Wait(10s);
    ASSERT_TRUE(code) << "a key did not end the show";
    EXPECT_EQ(*code, 0u);
}

// ------------------------------------------------------------ what users bring

// Pictures no decoder can read and sounds no player can play, in a media file
// as an older maker wrote them: the show leaves them out and shows what it
// can; with no readable picture at all it says so.
struct OddShowCase {
    const char* name;
    bool goodPicture;         // pv_quad.bmp after the unreadable pictures
    bool unreadablePictures;  // every picture of testsupport::UnreadablePictures
    const char* sound;        // one of testsupport::UnplayableSounds, or none
};

class OddShowTest : public PlayerTest, public ::testing::WithParamInterface<OddShowCase> {};

TEST_P(OddShowTest, ShowsThePicturesItCanReadOrSaysThatItCannot)
{
    const OddShowCase& c = GetParam();
    std::vector<std::string> pictures;
    if (c.unreadablePictures)
        for (const testsupport::OddFile& odd : testsupport::UnreadablePictures())
            pictures.push_back(rtl::PathToUtf8(testsupport::WriteOddFile(folder_, odd)));
    if (c.goodPicture)
        pictures.push_back(DataPath("pv_quad.bmp"));
    std::string sound;
    for (const testsupport::OddFile& odd : testsupport::UnplayableSounds())
        if (c.sound && odd.name == c.sound)
            sound = rtl::PathToUtf8(testsupport::WriteOddFile(folder_, odd));
    media::MediaSettings s = Settings();
    s.intervalSeconds = 5;  // an unreadable picture shown as a turn of its own would be seconds of background
    WriteShow(s, sound, pictures);

    auto saver = Run(L"/s");
    HWND window = testsupport::FindWindowWait(saver->Id(), kSaverClass);
    ASSERT_NE(window, nullptr);
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (c.goodPicture) {
        const auto shot = testsupport::WaitForXArea(screen, ShowsQuadrants, 4s);
        EXPECT_TRUE(ShowsQuadrants(shot)) << "the readable picture was not shown at once";
    } else {
        const auto shot = testsupport::WaitForXArea(screen, ShowsTextOnBackground, 10s);
        EXPECT_TRUE(ShowsTextOnBackground(shot)) << "a blank screen instead of the text";
    }
    EXPECT_FALSE(saver->Wait(500ms)) << "the player ended by itself";
    PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
    const auto code = saver->Wait(10s);
    ASSERT_TRUE(code) << "a key did not end the show";
    EXPECT_EQ(*code, 0u);
}

INSTANTIATE_TEST_SUITE_P(Bodies, OddShowTest,
                         ::testing::Values(OddShowCase{"UnreadablePicturesLeftOut", true, true, nullptr},
                                           OddShowCase{"NoPictureReadable", false, true, nullptr},
                                           OddShowCase{"CorruptMp3", true, false, "corrupt.mp3"},
                                           OddShowCase{"CutWave", true, true, "cut.wav"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------- MP3 sound

std::vector<std::uint8_t> Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path SystemDecoder()
{
    wchar_t folder[MAX_PATH]{};
    GetSystemDirectoryW(folder, MAX_PATH);
    return fs::path(folder) / L"mpegdll.dll";
}

// True when process `pid` has a module of this file name loaded.
bool HasModule(DWORD pid, const std::wstring& name)
{
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snap == INVALID_HANDLE_VALUE)
        return false;
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Module32FirstW(snap, &entry); more && !found; more = Module32NextW(snap, &entry))
        found = _wcsicmp(entry.szModule, name.c_str()) == 0;
    CloseHandle(snap);
    return found;
}

class Mp3SoundTest : public PlayerTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove(SystemDecoder(), ignored);
        PlayerTest::TearDown();
    }
};

// mp3_tone.mp3 decodes to 33075 mono samples (tests/data/mp3_README.txt);
// the PCM file is a WAV file of them, after its 44-byte header.
TEST_P(Mp3SoundTest, PlaysTheSoundThroughTheDecoderThatIsThere)
{
    const bool libraryPresent = GetParam();
    std::error_code ignored;
    fs::remove(SystemDecoder(), ignored);
    if (libraryPresent)
        fs::copy_file(rtl::Utf8Path(testsupport::BuiltFolder()) / "mpegdll.dll", SystemDecoder());
    const fs::path pcm = folder_ / "decoded.wav";
    SetEnvironmentVariableW(L"LUMORA_PLAYER_PCM_FILE", pcm.wstring().c_str());
    WriteShow(DataPath("mp3_tone.mp3"));

    auto saver = Run(L"/s");
    HWND window = testsupport::FindWindowWait(saver->Id(), kSaverClass);
    ASSERT_NE(window, nullptr);
    const auto reference = Contents(DataPath("mp3_tone_ref.raw"));
    ASSERT_EQ(reference.size(), 33075u * 2);
    const bool decoded = testsupport::WaitUntil([&] {
        std::error_code e;
        return fs::file_size(pcm, e) >= 44 + reference.size() && !e;
    });
    EXPECT_EQ(HasModule(saver->Id(), L"mpegdll.dll"), libraryPresent);
    PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
    ASSERT_TRUE(saver->Wait(10s));
    ASSERT_TRUE(decoded) << "the sound was not decoded";

    const auto wav = Contents(pcm);
    ASSERT_GE(wav.size(), 44 + reference.size());
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The built-in decoder hands the frames to the system's MP3 codec, which
    // (Wine's, at least) rounds apart from the reference's decoder by one
    // step more at the loudest samples than the library does.
    const int tolerance = libraryPresent ? 2 : 3;
    int off = 0;
    for (std::size_t i = 0; i + 1 < reference.size(); i += 2) {
        const auto got = static_cast<std::int16_t>(wav[44 + i] | wav[44 + i + 1] << 8);
        const auto want = static_cast<std::int16_t>(reference[i] | reference[i + 1] << 8);
        if (std::abs(got - want) > tolerance)
            ++off;
    }
    EXPECT_EQ(off, 0) << "samples differ from the reference decoding";
}

INSTANTIATE_TEST_SUITE_P(Decoder, Mp3SoundTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "LibraryInSystemFolder" : "BuiltIn"; });

// ------------------------------------------------------- sounds of every make

// Every sound of unusual make that the maker accepts (testsupport::
// PlayableSounds) reaches the sound device: what the device is given
// (testsupport::SoundCapture) holds sound. An MP3 plays through the decoder built into the
// player, as on a machine that never had the maker, and through the decoder
// library where the system folder has it; a WAV file through MCI.
class PlayableSoundTest : public PlayerTest, public ::testing::WithParamInterface<std::string> {
protected:
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove(SystemDecoder(), ignored);
        PlayerTest::TearDown();
    }
};

TEST_P(PlayableSoundTest, ReachesTheSoundDevice)
{
    const auto sounds = testsupport::PlayableSounds();
    const auto sound = std::ranges::find(sounds, GetParam(), &testsupport::OddFile::name);
    ASSERT_NE(sound, sounds.end());
    WriteShow(rtl::PathToUtf8(testsupport::WriteOddFile(folder_, *sound)));
    const bool mp3 = fs::path(sound->name).extension() == ".mp3";
    for (const bool library : {false, true}) {
        if (library && !mp3)
            break;
        SCOPED_TRACE(library ? "with the decoder library" : "without the decoder library");
        std::error_code ignored;
        fs::remove(SystemDecoder(), ignored);
        if (library)
            fs::copy_file(rtl::Utf8Path(testsupport::BuiltFolder()) / "mpegdll.dll", SystemDecoder());
        const testsupport::SoundCapture device(folder_);
        auto saver = Run(L"/s");
        HWND window = testsupport::FindWindowWait(saver->Id(), kSaverClass);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return device.HeardSound(); })) << "nothing reached the sound device";
        if (mp3) {
            EXPECT_EQ(HasModule(saver->Id(), L"mpegdll.dll"), library);
        }
        PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
        const auto code = saver->Wait(10s);
        ASSERT_TRUE(code) << "a key did not end the show";
        EXPECT_EQ(*code, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, PlayableSoundTest, ::testing::ValuesIn([] {
                             std::vector<std::string> names;
                             for (const testsupport::OddFile& sound : testsupport::PlayableSounds())
                                 names.push_back(sound.name);
                             return names;
                         }()),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

}  // namespace
