// The status window's dialog component: the stack of status texts.
#include "wizard/dlgcmp_TInstallStatusDlg.h"

#include <vcl/Application.h>
#include <vcl/Screen.h>

#include "kit/NotificationParameters.h"
#include "kit/exceptions_Tarvel.h"

namespace wizard {

TInstallStatusDlg::TInstallStatusDlg(rtl::TComponent* Owner) : TCustomBaseInstallDlg(Owner) {}

TInstallStatusDlg::~TInstallStatusDlg()
{
    // The window goes with the dialog (it is hidden by then at the latest).
    delete StatusForm();  // owned by the application, which lets a component go early
}

TDialogFormClass TInstallStatusDlg::FormClass() const { return FormClassOf<vcl::TForm, TInstallStatusForm>(); }

TInstallStatusForm* TInstallStatusDlg::StatusForm() const noexcept { return dynamic_cast<TInstallStatusForm*>(Form()); }

void TInstallStatusDlg::Translate()
{
    TCustomBaseInstallDlg::Translate();
    FormLanguage = kit::trlEnglish;
}

void TInstallStatusDlg::Notify(kit::TInstallContainer* Sender, kit::TNotificationCode Code, rtl::TObject* Param)
{
    if (DialogManager())
        return;
    if (Code == kit::nmPushStatus) {
        if (!Param)
            throw kit::IException(kit::fmt, "%s got a nil PO parameter", {Name()});
        auto* message = dynamic_cast<kit::TMessageParameter*>(Param);
        if (!message)
            throw kit::IException(kit::fmt, "The PO object passed to %s is not a TMessageParameter object", {Name()});
        currentText_ = message->StatusText;
        messages_.push_back(currentText_);
        ShowStatusText();
    } else if (Code == kit::nmPopStatus) {
        if (!messages_.empty())
            messages_.pop_back();
        if (!messages_.empty()) {
            currentText_ = messages_.back();
            ShowStatusText();
        } else {
            HideStatusText();
        }
    }
}

void TInstallStatusDlg::ShowStatusText()
{
    TInstallStatusForm* form = StatusForm();
    if (!form) {
        form = vcl::MakeForm<TInstallStatusForm>(vcl::Application);
        SetForm(form);
        AssignDialogProperties();
        // Centred here, by the rule of the kit's windows; the width follows
        // each text below.
        form->Position = vcl::poDesigned;
        form->SetTop(RoundHalfEven(vcl::Screen->Height() * 0.5 - form->Height() * 0.5));
    }
    vcl::TLabel& label = *form->lblMessage;
    label.SetAlign(vcl::alNone);
    label.SetWordWrap(false);
    label.SetCaption(currentText_);
    Translate();
    // The label takes the size of its (translated) text.
    label.SetAutoSize(false);
    label.SetAutoSize(true);
    label.SetTop(RoundHalfEven(form->ClientHeight() * 0.5 - label.Height() * 0.5));

    int textWidth = 0;
    {
        vcl::TWindowCanvas canvas(form->Handle());
        canvas.Font().Assign(form->Font());
        textWidth = canvas.TextWidth(label.Caption());
    }
    const int frame = form->pnlBack->Left() + form->pnlMessage->Left() + label.Left() + 25;
    const TStatusSpan span = StatusWindowSpan(textWidth, frame, vcl::Screen->Width());
    form->SetBounds(span.Left, form->Top(), span.Width, form->Height());

    form->Show();
    form->Refresh();
    vcl::Application->ProcessMessages();
}

void TInstallStatusDlg::HideStatusText()
{
    if (TInstallStatusForm* form = StatusForm()) {
        form->Hide();
        vcl::Application->ProcessMessages();
    }
}

}  // namespace wizard
