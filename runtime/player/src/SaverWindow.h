// SaverWindow.h - the window a screensaver shows its pictures in.
//   SaverWindow : the show over the whole virtual screen (every monitor),
//                 ended by a key, a click or a real mouse move; or the show
//                 inside another program's window (the display settings'
//                 little screen), ended with that window
//
// The window owns its renderer, which draws on a thread of its own: every
// way the window goes stops the renderer and waits for its thread first.
// When there are no pictures to show (none in the media file, none that can
// be read, or the media file removed while the show runs), the window shows
// the background and the reason in a short text instead; a picture that
// cannot be read is left out of the show.
#pragma once

#include "ShowSource.h"
#include "ShowSound.h"

#include <previewwin/GdiCanvasTarget.h>
#include <previewwin/ShowSession.h>
#include <preview/SaverThread.h>

#include <windows.h>

#include <memory>
#include <string>

namespace player {

class SaverWindow {
public:
    // The show over every monitor, topmost, with the cursor hidden.
    static std::unique_ptr<SaverWindow> FullScreen(std::string mediaPath, LoadedShow show);
    // The show inside `parent`'s client area; nullptr when `parent` is no window.
    static std::unique_ptr<SaverWindow> InsideWindow(HWND parent, std::string mediaPath, LoadedShow show);

    ~SaverWindow();
    SaverWindow(const SaverWindow&) = delete;
    SaverWindow& operator=(const SaverWindow&) = delete;

    // Runs the thread's message loop until the window is gone.
    static int RunMessageLoop();

private:
    enum class Kind { FullScreen, Inside };
    SaverWindow(Kind kind, std::string mediaPath, LoadedShow show);

    void Create(HWND parent, const RECT& bounds);
    void StartShow();
    void StopShow() noexcept;
    // Stops the renderer and waits for its thread; the sound goes on.
    void StopRenderer() noexcept;
    // None of the pictures can be read: the window shows why instead.
    void ShowNoPictureReadable();
    void Close();
    void PaintProblem(HDC dc) const;
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    Kind kind_;
    std::string mediaPath_;
    LoadedShow show_;
    HWND window_ = nullptr;
    std::unique_ptr<previewwin::GdiCanvasTarget> canvas_;
    std::unique_ptr<preview::TSaverThread> renderer_;  // uses canvas_: always goes first
    std::unique_ptr<ShowSound> sound_;
    bool haveMousePoint_ = false;
    POINT mousePoint_{};
    previewwin::TShowSession session_;
};

}  // namespace player
