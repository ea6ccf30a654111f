// The maker's message boxes.
#include <maker/LumComm.h>

#include <windows.h>

namespace maker {

// Every box below beeps first; MessageBeep(0) plays the default system sound.
void MakerBeep() { MessageBeep(0); }

void ShowInfoMessage(std::string_view text)
{
    MakerBeep();
    vcl::MessageDlg(text, vcl::mtInformation, vcl::mbOK);
}

void ShowErrorMessage(std::string_view text)
{
    MakerBeep();
    vcl::MessageDlg(text, vcl::mtError, vcl::mbOK);
}

// The caller gets MessageDlg's answer, so Yes, No and Cancel can be told apart.
vcl::TModalResult AskSaveQuestion(std::string_view text)
{
    MakerBeep();
    return vcl::MessageDlg(text, vcl::mtConfirmation, vcl::mbYesNoCancel);
}

}  // namespace maker
