// The common layout and behaviour of the kit's wizard pages. Windows build.
//
//   TWizardPageForm   a page: the button bar (Back, Next, Finish, and on the
//                     welcome page Cancel), the theme picture on the left and
//                     the text area; it prepares its buttons each time it is
//                     shown and loads the install's theme when it has none
//   TWizardPageDlg    the dialog of such a page: registers its page, gives a
//                     stand-alone page its OK buttons and theme, and shows
//                     the page by itself on its own notification when it has
//                     no dialog manager
//
// A page either lives inside a wizard (its Next and Finish move the wizard
// on) or is shown stand-alone by its dialog (Next and Finish close it with
// OK).
#pragma once

#include <vcl/ExtCtrls.h>

#include "kit/NotificationCodes.h"
#include "kit/cmp_TTranslateControls.h"
#include "wizard/BaseInstallForms.h"
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

// How a page's frame is laid out.
struct TWizardPageDesign {
    const char* Caption = "";
    int ClientWidth = 470;
    bool StayOnTop = false;
    bool WelcomeButtons = false;  // Cancel instead of Finish, other places
};

class TWizardPageForm : public TBaseInstallForm {
public:
    vcl::TPanel* Panel1 = nullptr;
    vcl::TPanel* Panel3 = nullptr;  // the button bar
    vcl::TBevel* Bevel1 = nullptr;
    kit::TTranslateBitBtn* BackBtn = nullptr;
    kit::TTranslateBitBtn* ProceedBtn = nullptr;
    kit::TTranslateBitBtn* FinishBtn = nullptr;  // nullptr on the welcome page
    kit::TTranslateBitBtn* CancelBtn = nullptr;  // the welcome page only
    vcl::TPanel* Panel2 = nullptr;
    vcl::TImage* ThemeBitmap = nullptr;  // the theme picture
    vcl::TPanel* Panel4 = nullptr;       // the page's text area

    // Back shows unless the page is the wizard's first; Next and Finish
    // follow whether it is the last (the welcome page keeps Next); the
    // visible one of them takes the focus.
    void PrepareForm() override;

protected:
    // DM := FindDialogManager(ManagerType), Order := PageOrder.
    TWizardPageForm(rtl::TComponent* Owner, TManagerType ManagerType, int PageOrder);

    // Builds the frame; the page then adds its texts to Panel4.
    void CreatePageLayout(const TWizardPageDesign& Design);
    // A word-wrapped text at the bottom of what Panel4 holds so far.
    kit::TTranslateLabel* AddText(const char* Name, const char* Caption, int Glid);
    // An empty label that keeps a distance.
    kit::TTranslateLabel* AddSpacer(const char* Name, int Height);

    void CreateParams(vcl::TCreateParams& Params) override;
};

class TWizardPageDlg : public TBaseInstallDlg {
public:
    ~TWizardPageDlg() override;

    // The live form's language and translation, then: Back hidden, the
    // theme picture applied and, stand-alone, Next and Finish closing the
    // page with OK.
    void AssignDialogProperties() override;
    // Without a dialog manager, the dialog's own notification shows the page.
    void Notify(kit::TInstallContainer* Sender, kit::TNotificationCode Code, rtl::TObject* Param) override;

    kit::TNotificationCode StandAloneCode() const noexcept { return standAloneCode_; }

protected:
    TWizardPageDlg(rtl::TComponent* Owner, TFormClass<TBaseInstallForm> PageClass, TManagerType ManagerType,
                   kit::TNotificationCode StandAloneCode);

    // The live form as a page; nullptr without one.
    TWizardPageForm* Page() const noexcept;

private:
    TBIFRegistration entry_;
    kit::TNotificationCode standAloneCode_;
};

}  // namespace wizard
