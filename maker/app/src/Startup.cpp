// The maker's main routine.
#include <maker/Startup.h>

#include <maker/AboutForm.h>
#include <maker/MainForm.h>
#include <maker/SubForm.h>

#include <vcl/Application.h>

#include <memory>

namespace maker {

int RunMaker()
{
    vcl::Application->Initialize();
    vcl::Application->SetTitle("Lumora 2.0");

    // The splash belongs to the application but is not its main form.
    std::unique_ptr<TLogoForm> logo;
    try {
        logo.reset(vcl::MakeForm<TLogoForm>(nullptr));
        logo->Show();
        logo->Repaint();
    } catch (...) {
        vcl::Application->HandleException(nullptr);
    }

    TMainForm* mainForm = nullptr;
    vcl::Application->CreateForm(mainForm);
    TSubForm* subForm = nullptr;
    vcl::Application->CreateForm(subForm);
    mainForm->SetOptionsForm(subForm);

    if (logo) {
        Sleep(2000);
        logo->Hide();
        logo.reset();
    }

    vcl::Application->Run();
    // The windows go now, while the kit's lists that the install driver and
    // its files are in still exist (they end with the program's statics).
    vcl::Application->DestroyComponents();
    return 0;
}

}  // namespace maker
