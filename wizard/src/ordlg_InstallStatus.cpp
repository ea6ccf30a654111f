// The status window.
#include "wizard/ordlg_InstallStatus.h"

#include "wizard/FormPictures.h"

namespace wizard {

// Builds the borderless status window: a client-aligned back panel holding a picture 49 pixels
// wide on the left and a padded message panel whose word-wrapped label fills the rest.
void TInstallStatusForm::CreateComponents()
{
    vcl::TForm::CreateComponents();
    SetBorderStyle(vcl::bsNone);
    // With no border icons the window has no system menu or close box.
    SetBorderIcons(0);
    SetClientSize(428, 58);
    Position = vcl::poScreenCenter;
    Font().SetName("Arial");
    Font().SetHeight(-11);
    Font().SetColor(vcl::clBlack);

    // Every control is owned by the form, so the form frees them whatever their parent.
    pnlBack = new vcl::TPanel(this);
    pnlBack->SetName("pnlBack");
    pnlBack->SetParent(this);
    pnlBack->SetAlign(vcl::alClient);

    Image1 = new vcl::TImage(this);
    Image1->SetName("Image1");
    Image1->SetParent(pnlBack);
    Image1->SetWidth(49);
    Image1->SetAlign(vcl::alLeft);
    Image1->SetCenter(true);
    DrawStatusPicture(Image1->Picture());

    pnlMessage = new vcl::TPanel(this);
    pnlMessage->SetName("pnlMessage");
    pnlMessage->SetParent(pnlBack);
    pnlMessage->SetAlign(vcl::alClient);
    pnlMessage->SetBevelOuter(vcl::bvNone);
    pnlMessage->SetBorderWidth(5);

    lblMessage = new vcl::TLabel(this);
    lblMessage->SetName("lblMessage");
    lblMessage->SetParent(pnlMessage);
    lblMessage->SetAlign(vcl::alClient);
    lblMessage->SetWordWrap(true);
    lblMessage->SetShowAccelChar(false);  // the texts show as they stand
}

}  // namespace wizard
