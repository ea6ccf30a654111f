// LumComm.h - the routines the maker's windows share.
//   ShowInfoMessage, ShowErrorMessage   a beep, then an information (error) box with OK
//   MakerBeep                           the maker's one beep sound
//   AskSaveQuestion                     a beep, then a Yes/No/Cancel confirmation
//   plus the names of LumNames.h (StripBlanks, IsSupportedImage, ProjectFolderExists ...)
//
// Every box goes through the component layer's message dialog, so tests
// script the answers (vcl::TMessageDialogScript).
#pragma once

#include <maker/LumNames.h>

#include <vcl/MessageDialog.h>

#include <string_view>

namespace maker {

void MakerBeep();
void ShowInfoMessage(std::string_view text);
void ShowErrorMessage(std::string_view text);
// A beep, then `text` as a confirmation with Yes, No and Cancel; the button pressed.
vcl::TModalResult AskSaveQuestion(std::string_view text);

}  // namespace maker
