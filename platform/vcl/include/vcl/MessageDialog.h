// The message dialog and its test seam.
//   MessageDlg, ShowMessage          ask or tell the user; every call goes
//                                    through the current handler
//   TMsgDlgType, TMsgDlgBtn(s)       kinds (mtWarning ...) and buttons (mbYes ...)
//   TMessageDialogRequest            what one dialog was asked to show
//   SetMessageDialogHandler          replaces the handler (tests); an empty
//                                    handler restores the system's message box
//   RunSystemMessageDialog           the production handler
//   TMessageDialogScript             RAII for tests: records every dialog and
//                                    answers from a script
//
// A test scripts the dialogs like this (a real message box would wait forever
// on the test screen):
//
//   vcl::TMessageDialogScript dialogs;       // installed until the end of scope
//   dialogs.Answer(vcl::mrNo);               // the next dialog answers No
//   form->DoSomethingThatAsks();
//   ASSERT_EQ(dialogs.Shown().size(), 1u);
//   EXPECT_EQ(dialogs.Shown()[0].Text, "Save changes?");
//   EXPECT_EQ(dialogs.Shown()[0].Kind, vcl::mtConfirmation);
//
// With no scripted answer left, a dialog answers with its default button
// (OK, else Yes, else the first button given).
#pragma once

#include <vcl/Controls.h>

#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
};
using TMsgDlgButtons = unsigned;
inline constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
inline constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
inline constexpr TMsgDlgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

// One dialog as the code asked for it.
struct TMessageDialogRequest {
    std::string Text;
    std::string Caption;  // "Warning", "Error", "Information", "Confirm", or the application title
    TMsgDlgType Kind = mtCustom;
    TMsgDlgButtons Buttons = mbOK;
    int HelpContext = 0;
    UINT Beep = 0;  // the MessageBeep sound of the kind
    HWND Owner = nullptr;
};

// Returns the result of the button chosen (mrYes, mrOk, ...).
using TMessageDialogHandler = std::function<TModalResult(const TMessageDialogRequest&)>;

// Installs `handler` for every message dialog of the program (empty: the
// system's message box) and returns the handler in place before.
TMessageDialogHandler SetMessageDialogHandler(TMessageDialogHandler handler);

// Shows `request` through the current handler.
TModalResult ShowMessageDialog(const TMessageDialogRequest& request);

// The system's message box (plays the kind's sound, as the box does).
TModalResult RunSystemMessageDialog(const TMessageDialogRequest& request);

// The caption and sound of a kind, and the result of a button.
std::string MessageDialogCaption(TMsgDlgType kind);
UINT MessageDialogBeep(TMsgDlgType kind) noexcept;
TModalResult ButtonResult(TMsgDlgBtn button) noexcept;
// The button that Enter chooses: OK, else Yes, else the first one given.
TModalResult DefaultButtonResult(TMsgDlgButtons buttons) noexcept;

// Asks the user; returns the result of the button pressed.
TModalResult MessageDlg(std::string_view text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext = 0);
// Tells the user `text` with an OK button, titled with the application title.
void ShowMessage(std::string_view text);

// Records every dialog shown while alive and answers from a script.
class TMessageDialogScript {
public:
    TMessageDialogScript();
    ~TMessageDialogScript();
    TMessageDialogScript(const TMessageDialogScript&) = delete;
    TMessageDialogScript& operator=(const TMessageDialogScript&) = delete;

    // Queues the answer of the next dialog.
    void Answer(TModalResult result) { answers_.push_back(result); }
    const std::vector<TMessageDialogRequest>& Shown() const noexcept { return shown_; }
    // The texts shown, in order.
    std::vector<std::string> Texts() const;
    void Clear()
    {
        shown_.clear();
        answers_.clear();
    }

private:
    TMessageDialogHandler previous_;
    std::vector<TMessageDialogRequest> shown_;
    std::deque<TModalResult> answers_;
};

}  // namespace vcl
