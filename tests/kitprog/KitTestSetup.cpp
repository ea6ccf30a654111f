// KitTestSetup.exe: a kit setup program for tests, never shipped. Its main
// form holds an install driver with one group of two files (KitTestForm);
// what a test changes comes from its settings file (KitTestSettings). It
// never restarts Windows: a reboot request is written to the settings'
// RebootRecord file.
//
// Exit code: 0, or 1 when the installation failed or the main form could
// not be made (the error has then been shown).
#include <windows.h>

#include <exception>
#include <memory>

#include "KitTestForm.h"
#include "KitTestSettings.h"
#include "kit/ComStartup.h"
#include "kit/InstallState.h"
#include "vcl/Application.h"

namespace {

// Where this run records reboot requests (the reboot seam takes no argument).
std::string rebootRecord;

bool RecordRebootRequest()
{
    kittestprog::AppendLine(rebootRecord, "reboot");
    return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    kit::TComStartup com;
    const kittestprog::TKitTestSettings settings = kittestprog::ReadKitTestSettings();
    rebootRecord = settings.RebootRecord;
    kit::RequestReboot = &RecordRebootRequest;

    vcl::Application->Initialize();
    kittestprog::TKitTestForm* form = nullptr;
    try {
        vcl::Application->CreateForm(form, settings);
    } catch (const std::exception& error) {
        vcl::Application->ShowException(error);
        return 1;
    }
    vcl::Application->Run();
    const int exitCode = form->BadInstall ? 1 : 0;
    // The driver goes while the kit it works with is still there: its
    // destructor starts the cleanup batch.
    vcl::Application->SetMainForm(nullptr);
    delete form;
    return exitCode;
}
