// The full-screen preview on the real screen (Wine + Xvfb, 800x600): what it
// shows, and every way of closing it with what each must undo.
#include <previewwin/PreviewSound.h>
#include <previewwin/StartPreview.h>

#include <mpegplay/MPEGPlay.h>

#include <rtl/Unicode.h>

#include <vcl/Application.h>
#include <vcl/Bitmap.h>
#include <vcl/MPlayer.h>

#include <gtest/gtest.h>

#include "PreviewTestSupport.h"

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace previewtest;
using namespace previewwin;
using namespace std::chrono_literals;
using preview::PreviewSettings;
using preview::Transition;

PreviewSettings OnePicture(const std::string& picture, Transition transition, bool original = false)
{
    PreviewSettings s;
    s.Pictures = {picture};
    s.InOrder = true;
    s.OriginalSize = original;
    s.BackgroundColor = 0;
    s.IntervalSeconds = 600;  // one frame is all these tests look at
    s.Transitions[static_cast<int>(transition)] = true;
    return s;
}

// A preview that is open: its window, and whether it has been destroyed.
struct OpenPreview {
    TPreviewForm* form = nullptr;
    bool destroyed = false;
    HWND window = nullptr;

    void Start(PreviewSettings settings, PreviewSound sound = {})
    {
        form = StartPreview(nullptr, std::move(settings), std::move(sound));
        form->OnDestroy = [this](rtl::TObject*) { destroyed = true; };
        window = form->Handle();
    }
    bool AwaitDestroyed()
    {
        return PumpUntil([this] { return destroyed; }, 3s);
    }
    ~OpenPreview()
    {
        if (!destroyed && form)
            delete form;
    }
};

// ---------------------------------------------------------------- what it shows

TEST(PreviewWindow, CoversTheScreenTopmostWithoutBorder)
{
    OpenPreview preview;
    preview.Start(OnePicture(DataPath("pv_quad.bmp"), Transition::WipeLeft));
    RECT r{};
    GetWindowRect(preview.window, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
    const LONG style = GetWindowLongW(preview.window, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME));
    EXPECT_TRUE(GetWindowLongW(preview.window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(IsWindowVisible(preview.window));
    EXPECT_EQ(testsupport::WindowText(preview.window), L"Preview Form");
    EXPECT_TRUE(preview.form->RendererRunning());
    preview.form->ClosePreview();
    EXPECT_TRUE(preview.AwaitDestroyed());
}

// One transition brings in a stretched picture of four coloured quadrants;
// once it has ended the screen shows the whole picture, each quadrant in place.
struct QuadCase {
    const char* file;
    Transition transition;
};
void PrintTo(const QuadCase& c, std::ostream* os) { *os << c.file << " " << preview::TransitionName(c.transition); }

class PreviewShowsPicture : public ::testing::TestWithParam<QuadCase> {};

TEST_P(PreviewShowsPicture, EndsOnTheWholePictureStretchedOverTheScreen)
{
    OpenPreview preview;
    preview.Start(OnePicture(DataPath(GetParam().file), GetParam().transition));
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    // Well inside each quadrant, and near the screen's corners.
    const std::vector<Probe> probes = {
        {w / 4, h / 4, 0xFF0000},
        {3 * w / 4, h / 4, 0x00FF00},
        {w / 4, 3 * h / 4, 0x0000FF},
        {3 * w / 4, 3 * h / 4, 0xFFFFFF},
        {5, 5, 0xFF0000},
        {w - 6, 5, 0x00FF00},
        {5, h - 6, 0x0000FF},
        {w - 6, h - 6, 0xFFFFFF},
        {w / 2 - 20, h / 2 - 20, 0xFF0000},
        {w / 2 + 20, h / 2 + 20, 0xFFFFFF},
    };
    EXPECT_EQ(AwaitScreen(probes, 8s), "");
    EXPECT_EQ(preview.form->RendererError(), "");
    preview.form->ClosePreview();
    EXPECT_TRUE(preview.AwaitDestroyed());
}

INSTANTIATE_TEST_SUITE_P(Transitions, PreviewShowsPicture,
                         ::testing::Values(QuadCase{"pv_quad.bmp", Transition::SlideLeft},
                                           QuadCase{"pv_quad.jpg", Transition::ZoomOut},
                                           QuadCase{"pv_quad.bmp", Transition::DissolveSmall}),
                         [](const ::testing::TestParamInfo<QuadCase>& info) {
                             return std::string(preview::TransitionName(info.param.transition));
                         });

// "Original": a 400x300 picture stands centred at its own size on 800x600,
// over the background colour, which may be a system colour.
TEST(PreviewWindow, OriginalSizeCentresThePictureOverTheBackground)
{
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 600);
    PreviewSettings s = OnePicture(DataPath("pv_yellow400x300.bmp"), Transition::WipeDown, true);
    s.BackgroundColor = 0xFF000000u | COLOR_HIGHLIGHT;  // a system colour, resolved by the canvas
    const COLORREF sys = GetSysColor(COLOR_HIGHLIGHT);
    const std::uint32_t background = (GetRValue(sys) << 16) | (GetGValue(sys) << 8) | GetBValue(sys);
    OpenPreview preview;
    preview.Start(s);
    EXPECT_EQ(AwaitScreen({{200, 150, 0xFFFF00},
                           {599, 449, 0xFFFF00},
                           {400, 300, 0xFFFF00},
                           {198, 300, background},
                           {602, 300, background},
                           {400, 147, background},
                           {400, 452, background},
                           {5, 5, background}},
                          8s),
              "");
    preview.form->ClosePreview();
    EXPECT_TRUE(preview.AwaitDestroyed());
}

// A picture that cannot be decoded shows the background, and the preview runs on.
TEST(PreviewWindow, UndecodablePictureShowsTheBackground)
{
    PreviewSettings s = OnePicture(DataPath("pv_tone.wav"), Transition::WipeUp);
    s.BackgroundColor = 0x00008000;  // green, 0x00BBGGRR
    OpenPreview preview;
    preview.Start(s);
    EXPECT_EQ(AwaitScreen({{100, 100, 0x008000}, {700, 500, 0x008000}}, 8s), "");
    EXPECT_TRUE(preview.form->RendererRunning());
    EXPECT_EQ(preview.form->RendererError(), "");
    preview.form->ClosePreview();
    EXPECT_TRUE(preview.AwaitDestroyed());
}

// ---------------------------------------------------------------- closing

// Every way of closing; after each: the renderer is joined, the system flag
// cleared, the cursor shown again, the sound stopped, the window gone.
struct CloseCase {
    const char* name;
    std::function<void(HWND)> close;
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class PreviewCloses : public ::testing::TestWithParam<CloseCase> {};

TEST_P(PreviewCloses, UndoesEverythingOnce)
{
    vcl::TMediaPlayer player;
    player.FileName = DataPath("pv_tone.wav");
    int stops = 0;
    int started = 0;
    PreviewSound sound;
    sound.fileName = player.FileName;
    sound.mediaPlayer = &player;
    sound.onStarted = [&] { ++started; };
    sound.onStop = [&] {
        ++stops;
        StopPreviewSound(sound);
    };

    const int cursorBefore = CursorCount();
    OpenPreview preview;
    preview.Start(OnePicture(DataPath("pv_quad.bmp"), Transition::WipeRight), sound);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(player.IsOpen());
    EXPECT_TRUE(ScreensaverRunningFlag());
    EXPECT_EQ(CursorCount(), cursorBefore - 1);
    PumpFor(200ms);  // the renderer is inside its transition or its interval
    ASSERT_TRUE(preview.form->RendererRunning());

    GetParam().close(preview.window);
    // Closed at once: the renderer is joined before the close returns (the
    // form itself goes with the messages that follow).
    if (!preview.destroyed) {
        EXPECT_FALSE(preview.form->RendererRunning());
    }
    EXPECT_TRUE(preview.AwaitDestroyed());
    EXPECT_FALSE(IsWindow(preview.window));
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(player.IsOpen());
    EXPECT_FALSE(ScreensaverRunningFlag());
    EXPECT_EQ(CursorCount(), cursorBefore);
}

void Send(HWND w, UINT msg, WPARAM wp = 0, LPARAM lp = 0) { SendMessageW(w, msg, wp, lp); }

INSTANTIATE_TEST_SUITE_P(
    EveryWay, PreviewCloses,
    ::testing::Values(CloseCase{"LeftClick", [](HWND w) { Send(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10)); }},
                      CloseCase{"RightClick", [](HWND w) { Send(w, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10)); }},
                      CloseCase{"Key", [](HWND w) { Send(w, WM_KEYDOWN, 'A', 1); }},
                      CloseCase{"PostedKeyThroughTheMessageLoop",
                                [](HWND w) {
                                    PostMessageW(w, WM_KEYDOWN, VK_ESCAPE, 1);
                                    vcl::Application->ProcessMessages();
                                }},
                      CloseCase{"AltF4", [](HWND w) { Send(w, WM_SYSKEYDOWN, VK_F4, 1 | (1 << 29)); }},
                      CloseCase{"SeventhMouseMove",
                                [](HWND w) {
                                    for (int i = 0; i < 7; ++i)
                                        Send(w, WM_MOUSEMOVE, 0, MAKELPARAM(10 + i, 10));
                                }},
                      CloseCase{"SystemClose", [](HWND w) { Send(w, WM_CLOSE); }},
                      CloseCase{"KeyThenSystemClose",
                                [](HWND w) {
                                    Send(w, WM_KEYDOWN, VK_SPACE, 1);
                                    Send(w, WM_CLOSE);
                                    Send(w, WM_LBUTTONDOWN, MK_LBUTTON, 0);
                                }}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST(PreviewWindow, SixMouseMovesStayOpenAndTheSeventhCloses)
{
    OpenPreview preview;
    preview.Start(OnePicture(DataPath("pv_quad.bmp"), Transition::WipeLeft));
    // Let Timer1 refill the budget after whatever the system sent at the show.
    PumpFor(1200ms);
    ASSERT_EQ(preview.form->MouseBudget(), TPreviewForm::kMouseBudget);
    for (int i = 0; i < 6; ++i)
        Send(preview.window, WM_MOUSEMOVE, 0, MAKELPARAM(100 + i, 100));
    EXPECT_EQ(preview.form->MouseBudget(), 0);
    EXPECT_TRUE(preview.form->RendererRunning());
    EXPECT_TRUE(IsWindowVisible(preview.window));
    // Mouse releases spend the same budget; a second later it is full again.
    PumpFor(1200ms);
    EXPECT_EQ(preview.form->MouseBudget(), TPreviewForm::kMouseBudget);
    for (int i = 0; i < 6; ++i)
        Send(preview.window, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    EXPECT_TRUE(preview.form->RendererRunning());
    Send(preview.window, WM_MOUSEMOVE, 0, MAKELPARAM(120, 100));
    EXPECT_FALSE(preview.form->RendererRunning());
    EXPECT_TRUE(preview.AwaitDestroyed());
}

TEST(PreviewWindow, SwallowsTheSystemScreensaverCommand)
{
    OpenPreview preview;
    preview.Start(OnePicture(DataPath("pv_quad.bmp"), Transition::WipeLeft));
    EXPECT_EQ(SendMessageW(preview.window, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 1);
    PumpFor(100ms);
    EXPECT_FALSE(preview.destroyed);
    EXPECT_TRUE(preview.form->RendererRunning());
    preview.form->ClosePreview();
    EXPECT_TRUE(preview.AwaitDestroyed());
}

// The owner going away during a long interval: the renderer's pause ends at
// once, its thread is joined, and the system state is restored.
TEST(PreviewWindow, DestroyedByItsOwnerDuringTheIntervalEndsAtOnce)
{
    const int cursorBefore = CursorCount();
    auto owner = std::make_unique<rtl::TComponent>(nullptr);
    PreviewSettings s = OnePicture(DataPath("pv_quad.bmp"), Transition::WipeLeft);
    s.IntervalSeconds = 4'000'000'000LL;  // beyond 32-bit milliseconds
    TPreviewForm* form = StartPreview(owner.get(), s, {});
    PumpFor(800ms);
    ASSERT_TRUE(form->RendererRunning());
    const auto start = std::chrono::steady_clock::now();
    owner.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_FALSE(ScreensaverRunningFlag());
    EXPECT_EQ(CursorCount(), cursorBefore);
}

// A new preview may start while the owner still holds the last one, which
// frees itself only with the messages that follow its close.
TEST(PreviewWindow, EachPreviewHasItsOwnWindow)
{
    rtl::TComponent owner(nullptr);
    TPreviewForm* first = StartPreview(&owner, OnePicture(DataPath("pv_quad.bmp"), Transition::WipeLeft), {});
    HWND firstWindow = first->Handle();
    first->ClosePreview();
    TPreviewForm* second = StartPreview(&owner, OnePicture(DataPath("pv_quad.bmp"), Transition::WipeLeft), {});
    EXPECT_NE(second->Handle(), firstWindow);
    EXPECT_TRUE(second->RendererRunning());
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(firstWindow); }, 3s));
    EXPECT_EQ(owner.ComponentCount(), 1);
    second->ClosePreview();
    EXPECT_TRUE(PumpUntil([&] { return owner.ComponentCount() == 0; }, 3s));
}

// ---------------------------------------------------------------- sound

// An MP3 goes to the MPEG player (here bound to the recording stand-in of the
// decoder library): opened when the preview starts, closed when it closes,
// also without the main window's own stop handling.
TEST(PreviewSoundPlayers, Mp3PlaysThroughTheMpegPlayerAndStopsOnClose)
{
    mpegplay::TMPEGPlayer player;
    player.PathToDLL = BuiltFolder() + "\\mpegdll_stub";
    player.UseTimer = false;
    player.LoadDLL();
    player.SetStreamName(DataPath("pv_tone.mp3"));
    PreviewSound sound;
    sound.fileName = DataPath("pv_tone.mp3");
    sound.mpegPlayer = &player;
    OpenPreview preview;
    preview.Start(OnePicture(DataPath("pv_quad.bmp"), Transition::WipeLeft), sound);
    EXPECT_TRUE(player.Opened());
    EXPECT_TRUE(player.Playing());
    preview.form->ClosePreview();
    EXPECT_FALSE(player.Opened());
    EXPECT_TRUE(preview.AwaitDestroyed());
    player.Unload();
}

TEST(PreviewSoundPlayers, MissingFileRunsSilent)
{
    vcl::TMediaPlayer player;
    int started = 0;
    PreviewSound sound;
    sound.fileName = DataPath("pv_no_such_sound.wav");
    sound.mediaPlayer = &player;
    sound.onStarted = [&] { ++started; };
    EXPECT_FALSE(StartPreviewSound(sound));
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(player.IsOpen());
    StopPreviewSound(sound);  // nothing to stop: no error
}

TEST(PreviewSoundPlayers, KindByExtension)
{
    EXPECT_TRUE(IsMp3SoundFile("C:\\a\\song.mp3"));
    EXPECT_TRUE(IsMp3SoundFile("C:\\a\\SONG.Mp3"));
    EXPECT_FALSE(IsMp3SoundFile("C:\\a\\song.wav"));
    EXPECT_FALSE(IsMp3SoundFile("C:\\a.mp3\\song"));
    EXPECT_FALSE(IsMp3SoundFile("C:\\a\\song.mp3x"));
}

}  // namespace
