// PreviewForm.h - the full-screen preview window.
//   TPreviewForm : a topmost borderless window over the whole screen that
//                  runs the show (a TSaverThread) on a thread of its own; a
//                  key, a click or more than a few mouse moves a second
//                  (MouseBudget, refilled by Timer1) close it
//
// Lifetime. The window owns its renderer and its canvas: every way of closing
// (ClosePreview, a close sent by the system, the owner destroying the form)
// stops the renderer and waits for its thread before anything it draws on
// goes away. Closing frees the form (after the messages waiting now).
//
// While the preview is open the system is told a screensaver runs, the cursor
// is hidden, the system's own screensaver cannot start, and the timer
// resolution is raised so that the transitions' 2 and 4 ms pauses keep their
// length. All of it is undone once, by whichever close comes first.
#pragma once

#include "previewwin/ShowSession.h"

#include <preview/PreviewSettings.h>
#include <preview/SaverThread.h>

#include <vcl/Forms.h>
#include <vcl/Timer.h>

#include <functional>
#include <memory>

#include "previewwin/GdiCanvasTarget.h"

namespace previewwin {

class TPreviewForm : public vcl::TForm {
public:
    static constexpr int kMouseBudget = 6;  // moves or releases tolerated between two ticks of Timer1

    // owner: the component that frees a preview still open when it goes
    // (nullptr: the preview frees itself only by closing).
    TPreviewForm(rtl::TComponent* owner, preview::PreviewSettings settings);
    ~TPreviewForm() override;

    // Refills MouseBudget once a second.
    vcl::TTimer* Timer1 = nullptr;

    // Ends the preview: runs once, and input arriving afterwards is ignored.
    void ClosePreview();
    // A mouse move or button release: spends one of MouseBudget, and closes
    // the preview once none is left.
    void SpendMouseBudget();

    // What stops the preview's sound; run once by the first close of any kind.
    void SetSoundStop(std::function<void()> stop) { stopSound_ = std::move(stop); }

    // Shows the window, then starts the renderer (FormShow).
    void SetVisible(bool visible) override;

    // --- handlers -------------------------------------------------------------------
    // Tells the system a screensaver runs, hides the cursor, refills MouseBudget.
    void FormCreate(rtl::TObject* sender);
    // Starts the renderer on the window's whole area (once).
    void FormShow(rtl::TObject* sender);
    // The window draws nothing itself: the clip rectangle only widens the
    // renderer's DrawArea.
    void FormPaint(const preview::Rect& clip);
    // A close that does not come through ClosePreview ends the preview too,
    // and frees the window.
    void FormClose(rtl::TObject* sender, vcl::TCloseAction& action);
    void FormMouseDown();  // closes the preview
    void FormMouseMove();  // SpendMouseBudget
    void FormMouseUp();    // SpendMouseBudget
    void Timer1Timer(rtl::TObject* sender);

    int MouseBudget() const noexcept { return mouseBudget_; }
    // True while a renderer thread exists (from the show until the first close).
    bool RendererRunning() const noexcept { return renderer_ != nullptr; }
    // The error that ended the renderer's frames early; empty when none.
    std::string RendererError() const;

protected:
    void CreateComponents() override;
    void CreateParams(vcl::TCreateParams& params) override;
    void DoCreate() override;
    void DoClose(vcl::TCloseAction& action) override;
    void WndProc(vcl::TMessage& message) override;

private:
    // The part of every close: renderer joined, system state restored, and
    // the sound stopped unless the form is being destroyed by its owner (whose
    // players then close themselves). Runs once; never throws.
    void EndPreview(bool stopSound) noexcept;

    preview::PreviewSettings settings_;
    std::unique_ptr<GdiCanvasTarget> canvas_;
    std::unique_ptr<preview::TSaverThread> renderer_;  // uses canvas_: always goes first
    std::string rendererError_;
    std::function<void()> stopSound_;
    int mouseBudget_ = kMouseBudget;
    bool closing_ = false;  // ClosePreview has run
    bool ended_ = false;    // EndPreview has run
    TShowSession session_;
};

}  // namespace previewwin
