// TInstallStatusForm: the status window, a borderless box in the middle of the
// screen with a picture and one line of text. Windows build.
#pragma once

#include <vcl/ExtCtrls.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

namespace wizard {

class TInstallStatusForm : public vcl::TForm {
public:
    using vcl::TForm::TForm;

    vcl::TPanel* pnlBack = nullptr;  // its raised bevel is the window's frame
    vcl::TImage* Image1 = nullptr;
    vcl::TPanel* pnlMessage = nullptr;
    vcl::TLabel* lblMessage = nullptr;

protected:
    void CreateComponents() override;
};

}  // namespace wizard
