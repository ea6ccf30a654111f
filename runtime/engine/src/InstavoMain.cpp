// Instavo: the setup program inside every screensaver setup the maker builds.
// The loader starts it with -c, -e and -s; the driver on its form installs
// the screensaver named in files.inf.
#include <kit/ComStartup.h>
#include <vcl/Application.h>
#include <vcl/ComSecurity.h>
#include <vcl/DllSearch.h>
#include <wizard/DialogUnits.h>
#include <wizard/PageUnits.h>

#include <windows.h>

#include "engine/SetupMainForm.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // The engine runs from the loader's temporary folder, which other
    // programs can write to: a library planted there must never be loaded
    // in place of the system's, so libraries come from the system folder
    // only.
    vcl::LimitDllSearchToSystemFolder();
    kit::TComStartup com;
    // Before any object is made: the desktop's shell may be another
    // account's (vcl/ComSecurity.h).
    vcl::SetElevatedComSecurity();
    wizard::TDialogUnits dialogUnits({wizard::FrameworkUnits(), wizard::PageUnits()});
    vcl::Application->Initialize();
    engine::TSetupMainForm* setupMainForm = nullptr;
    try {
        vcl::Application->CreateForm(setupMainForm);
    } catch (const std::exception& E) {
        vcl::Application->ShowException(E);
        vcl::Application->DestroyComponents();
        return 1;
    }
    vcl::Application->Run();
    // The installation has ended, well or not: the list the loader wrote for
    // it has served.
    setupMainForm->DropFilesInf();
    const bool startFailed = setupMainForm->StartFailed();
    // The form goes while the dialog units and COM are still there; its
    // driver starts the cleanup batch as it goes.
    vcl::Application->DestroyComponents();
    return startFailed ? 1 : 0;
}
