// StartPreview.h - what the maker's Preview button runs.
//   PreviewCheckMessages : why a preview cannot start (the error texts, in order)
//   StartPreview         : a new full-screen preview of the show, with its sound
#pragma once

#include <preview/PreviewSettings.h>

#include <rtl/Component.h>

#include <string>
#include <string_view>
#include <vector>

#include "previewwin/PreviewForm.h"
#include "previewwin/PreviewSound.h"

namespace previewwin {

// The title the title box shows until the user types one.
inline constexpr std::string_view kDefaultTitleText = "Enter your screen saver title here !";

// The messages the Preview button shows instead of a preview, in order:
// the title one when the title is empty or still the default text, then the
// pictures one when the list is empty. No message: the preview may start.
std::vector<std::string> PreviewCheckMessages(std::string_view title, int pictureCount);

// Creates and shows a new preview window (a new one each time) over the whole
// screen, then starts the sound when its file exists. Every close of the
// preview stops the sound. Errors of the players are passed on after the
// window is shown; the preview then runs silent. owner frees a preview still
// open when it goes (the main window).
TPreviewForm* StartPreview(rtl::TComponent* owner, preview::PreviewSettings settings, PreviewSound sound);

}  // namespace previewwin
