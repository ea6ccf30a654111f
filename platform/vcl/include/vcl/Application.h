// The application object: message loop, main form and exception display.
//   TApplication   Initialize, CreateForm, Run, ProcessMessages, HandleMessage,
//                  WaitWithMessages,
//                  Terminate/Terminated, ExeName, Title, MainForm, Handle,
//                  OnException, HandleException, ShowException
//   Application    the one application object of the program
//
// A program's entry point:
//
//   int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
//       vcl::Application->Initialize();
//       TMainForm* mainForm = nullptr;
//       vcl::Application->CreateForm(mainForm);   // the first form is the main form
//       vcl::Application->Run();                  // until the main form closes
//       return 0;
//   }
//
// The message loop gives keyboard messages to the form first: KeyPreview,
// menu shortcuts, then dialog navigation: Tab (Shift+Tab) moves the focus in
// tab order, Enter clicks the focused button or else the Default button, Esc
// the Cancel button, Alt with an underlined letter ("&Next") clicks that
// button or focuses that control. A control that asks for a key through
// WM_GETDLGCODE (a multi-line edit wants Enter and Tab) keeps it. All of that
// lives in KeyboardNavigation.cpp.
//
// Errors at the callback boundary. The application object installs the
// process's handler of rtl::GuardCallback when it is constructed, before the
// program's entry point runs (in every program that uses Application, as
// every program with a form does): every exception stopped in a window,
// timer, thread or enumeration procedure comes to HandleException. A program
// with an error reporting of its own installs its handler after that. One stopped on another thread (a worker, a library's
// playing thread) is handed over to the application's thread and reported
// from its message loop, with the application as sender (the object that
// failed may be gone by then).
#pragma once

#include <rtl/Component.h>
#include <rtl/Event.h>

#include <windows.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class TForm;

// OnException(Sender, E): replaces the standard display of unhandled errors.
using TExceptionEvent = rtl::Event<rtl::TObject*, const std::exception&>;

// The running program's full path (UTF-8) and its title, kept apart from
// the application object (ProgramTitle.cpp): a message box names the program
// also in programs that have no forms and no message loop of ours.
std::string ProgramFileName();
std::string ProgramTitle();  // by default the file name without extension
void SetProgramTitle(std::string_view title);

class TApplication : public rtl::TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Prepares the common controls. Safe to call more than once.
    void Initialize();

    // Creates a form of type T owned by the application, built in code (see
    // TForm), stores it in `reference` and makes the first one the main form.
    template <typename T, typename... Args>
    void CreateForm(T*& reference, Args&&... args);

    // Shows the main form (unless ShowMainForm is false) and processes
    // messages until Terminate is called or the main form closes.
    void Run();
    // Processes every waiting message and returns.
    void ProcessMessages();
    // Waits for one message and processes it (the modal loops use this).
    void HandleMessage();
    // Processes one waiting message; false when there was none.
    bool ProcessMessage();
    // Waits up to timeoutMs for `object` to be signalled while the windows
    // of this thread go on painting and answering; true when it was.
    bool WaitWithMessages(HANDLE object, DWORD timeoutMs);

    // Ends Run and the modal loops (posts WM_QUIT); Terminated is true from now on.
    void Terminate();
    bool Terminated() const noexcept { return terminated_; }

    // Full path of the running program, UTF-8.
    std::string ExeName() const;
    // The title used by message boxes of kind mtCustom and ShowException;
    // by default the program's file name without extension.
    std::string Title() const;
    void SetTitle(std::string_view title);

    TForm* MainForm() const noexcept { return mainForm_; }
    // Normally set by the first CreateForm; programs and tests may set it.
    void SetMainForm(TForm* form) noexcept { mainForm_ = form; }
    bool ShowMainForm = true;

    // A hidden top-level window of the application (owner of message boxes
    // when no form is active).
    HWND Handle();

    // Unhandled errors: called inside a catch block with the sender of the
    // event that failed. EAbort is ignored; otherwise OnException runs when
    // assigned, else ShowException. Never throws. On a thread other than the
    // application's the error waits for the application's message loop.
    void HandleException(rtl::TObject* sender) noexcept;
    // The same for an exception already caught (`error` may be null: nothing).
    void HandleException(rtl::TObject* sender, std::exception_ptr error) noexcept;
    // The standard display: the message (a period added when it ends in
    // another character) in an error box titled with Title.
    void ShowException(const std::exception& e);
    TExceptionEvent OnException;

    // Called by TForm: the number of modal loops running now.
    int ModalLevel() const noexcept { return modalLevel_; }

    // Internal: a form is going away.
    void FormDestroyed(TForm* form) noexcept;
    // Internal: the modal loops count themselves.
    void EnterModal() noexcept { ++modalLevel_; }
    void LeaveModal() noexcept { --modalLevel_; }

private:
    // Gives `msg` to the form's keyboard handling and, when that does not
    // use it, to its window (KeyboardNavigation.cpp).
    void DispatchWithKeyboard(MSG& msg);
    bool IsKeyMessage(MSG& msg, bool& previewed);
    bool IsDialogNavigation(MSG& msg);
    // Errors of other threads: kept until the application's thread reports them.
    void QueueException(std::exception_ptr error) noexcept;
    void HandleQueuedExceptions() noexcept;

    DWORD threadId_;  // the thread that runs the message loop
    std::mutex queuedMutex_;
    std::vector<std::exception_ptr> queued_;
    std::atomic<bool> hasQueued_{false};
    bool terminated_ = false;
    bool initialized_ = false;
    TForm* mainForm_ = nullptr;
    HWND handle_ = nullptr;
    int modalLevel_ = 0;
};

// The program's application object (lives for the whole run).
extern TApplication* const Application;

}  // namespace vcl

#include <vcl/Forms.h>

namespace vcl {

template <typename T, typename... Args>
void TApplication::CreateForm(T*& reference, Args&&... args)
{
    T* form = MakeForm<T>(this, std::forward<Args>(args)...);
    reference = form;
    if (!mainForm_)
        mainForm_ = form;
}

}  // namespace vcl
