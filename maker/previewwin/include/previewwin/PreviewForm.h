// PreviewForm.h - the full-screen preview window.
//   TPreviewForm : a topmost borderless window over the whole screen that
//                  runs the show renderer on a thread of its own; a key, a
//                  click or more than a few mouse moves a second close it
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

#include <preview/PreviewSettings.h>
#include <preview/RendererThread.h>

#include <vcl/Forms.h>

#include <functional>
#include <memory>

#include "previewwin/GdiCanvasTarget.h"

namespace previewwin {

class TPreviewForm : public vcl::TForm {
public:
    static constexpr int kMouseBudget = 6;        // moves or releases tolerated per second
    static constexpr UINT kBudgetTimerMs = 1000;  // Timer1: refills the budget
    static constexpr UINT_PTR kBudgetTimerId = 1;

    // owner: the component that frees a preview still open when it goes
    // (nullptr: the preview frees itself only by closing).
    TPreviewForm(rtl::TComponent* owner, preview::PreviewSettings settings);
    ~TPreviewForm() override;

    // Ends the preview: runs once, and input arriving afterwards is ignored.
    void ClosePreview();

    // What stops the preview's sound; run once by the first close of any kind.
    void SetSoundStop(std::function<void()> stop) { stopSound_ = std::move(stop); }

    // Shows the window, then starts the renderer (once).
    void SetVisible(bool visible) override;

    int MouseBudget() const noexcept { return mouseBudget_; }
    // True while a renderer thread exists (from the show until the first close).
    bool RendererRunning() const noexcept { return renderer_ != nullptr; }
    // The error that ended the renderer's frames early; empty when none.
    std::string RendererError() const;

protected:
    void CreateComponents() override;
    void CreateParams(vcl::TCreateParams& params) override;
    void CreateWindowHandle() override;
    void DoCreate() override;
    void DoClose(vcl::TCloseAction& action) override;
    void WndProc(vcl::TMessage& message) override;

private:
    void StartRenderer();
    void SpendMouseBudget();
    // The part of every close: renderer joined, system state restored, and
    // the sound stopped unless the form is being destroyed by its owner (whose
    // players then close themselves). Runs once; never throws.
    void EndPreview(bool stopSound) noexcept;

    preview::PreviewSettings settings_;
    std::unique_ptr<GdiCanvasTarget> canvas_;
    std::unique_ptr<preview::RendererThread> renderer_;  // uses canvas_: always goes first
    std::string rendererError_;
    std::function<void()> stopSound_;
    int mouseBudget_ = kMouseBudget;
    bool closing_ = false;  // ClosePreview has run
    bool ended_ = false;    // EndPreview has run
    bool screensaverFlagSet_ = false;
    bool cursorHidden_ = false;
    bool timerResolutionRaised_ = false;
};

}  // namespace previewwin
