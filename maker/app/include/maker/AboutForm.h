// AboutForm.h - the about box and the splash window.
//   TAboutForm   banner, slogan, version and an Exit button; frees itself on close
//   TLogoForm    the splash window of the start-up: the picture carried as
//                resource PROGRAM6, decoded in memory
#pragma once

#include <vcl/ExtCtrls.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

namespace maker {

class TAboutForm : public vcl::TForm {
public:
    using vcl::TForm::TForm;

    vcl::TImage* AboutImage = nullptr;
    vcl::TBevel* AboutBevel = nullptr;
    vcl::TLabel* Label4 = nullptr;
    vcl::TLabel* Label1 = nullptr;
    vcl::TButton* btnExit = nullptr;

    void FormClose(rtl::TObject* sender, vcl::TCloseAction& action);
    void btnExitClick(rtl::TObject* sender);
    void AboutBtnClick(rtl::TObject* sender);

protected:
    void CreateComponents() override;
};

class TLogoForm : public vcl::TForm {
public:
    using vcl::TForm::TForm;

    vcl::TImage* LogoAdvImage = nullptr;

    // Shows the splash picture; a picture that cannot be had is reported and
    // the splash stays empty.
    void FormCreate(rtl::TObject* sender);

protected:
    void CreateComponents() override;
};

}  // namespace maker
