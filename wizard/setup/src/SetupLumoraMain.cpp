// SetupLumora: installs the screensaver maker. Started by the loader of the
// product's distributable, or with -b to build that distributable.
#include <kit/ComStartup.h>
#include <vcl/Application.h>
#include <vcl/ComSecurity.h>
#include <vcl/DllSearch.h>
#include <wizard/DialogUnits.h>
#include <wizard/PageUnits.h>

#include <windows.h>

#include <exception>

#include "setup/package.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // The setup runs elevated from the loader's temporary folder (or from
    // wherever a distributable is built): a library planted there or in the
    // current directory must never be loaded, so libraries come from the
    // system folder only.
    vcl::LimitDllSearchToSystemFolder();
    kit::TComStartup com;  // shell links and the folder browser need COM on this thread
    // Before any object is made: the desktop's shell may be another
    // account's (vcl/ComSecurity.h).
    vcl::SetElevatedComSecurity();
    wizard::TDialogUnits dialogUnits({wizard::FrameworkUnits(), wizard::PageUnits()});
    vcl::Application->Initialize();
    int exitCode = 0;
    setup::TMainForm* mainForm = nullptr;
    try {
        // Building the form reads the command line: a bad parameter ends here.
        vcl::Application->CreateForm(mainForm);
        vcl::Application->Run();
    } catch (const std::exception& error) {
        vcl::Application->ShowException(error);
        exitCode = 1;
    }
    // The forms and their install objects go while the dialog registries
    // they unregister from still exist.
    vcl::Application->DestroyComponents();
    return exitCode;
}
