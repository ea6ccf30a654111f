// StartPreview.h - what the maker's Preview button runs.
//   StartPreview : a new full-screen preview of the show, with its sound
#pragma once

#include <preview/PreviewSettings.h>

#include <rtl/Component.h>

#include "previewwin/PreviewForm.h"
#include "previewwin/PreviewSound.h"

namespace previewwin {

// Creates and shows a new preview window (a new one each time) over the whole
// screen, then starts the sound when its file exists. Every close of the
// preview stops the sound. Errors of the players are passed on after the
// window is shown; the preview then runs silent. owner frees a preview still
// open when it goes (the main window).
TPreviewForm* StartPreview(rtl::TComponent* owner, preview::PreviewSettings settings, PreviewSound sound);

}  // namespace previewwin
