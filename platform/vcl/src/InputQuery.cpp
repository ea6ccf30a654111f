/*
 * Asks the user for one line of text in a modal dialog and returns the edited value. The dialog
 * has a prompt label, an edit box prefilled with the current value, and OK and Cancel buttons.
 * TInputQueryForm holds the caption, prompt and initial value until CreateComponents builds the
 * controls. InputQuery selects the edit box's text, runs the form modally, and copies the text
 * back only when the result is mrOk.
 */
#include <vcl/InputQuery.h>

#include <vcl/Application.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

#include <memory>

namespace vcl {

namespace {

class TInputQueryForm : public TForm {
public:
    TInputQueryForm(TComponent* owner, std::string_view caption, std::string_view prompt, std::string_view value)
        : TForm(owner), caption_(caption), prompt_(prompt), value_(value)
    {}

    // Set in CreateComponents and read by InputQuery after the form is made.
    TEdit* Edit = nullptr;

protected:
    void CreateComponents() override
    {
        TForm::CreateComponents();
        SetCaption(caption_);
        SetBorderStyle(bsDialog);
        SetBorderIcons(biSystemMenu);
        Position = poScreenCenter;
        SetClientSize(320, 104);

        auto* prompt = new TLabel(this);
        prompt->SetParent(this);
        // The prompt is shown literally, so "&" is not turned into an accelerator.
        prompt->SetShowAccelChar(false);
        prompt->SetBounds(12, 12, 296, 17);
        prompt->SetCaption(prompt_);

        Edit = new TEdit(this);
        Edit->SetParent(this);
        Edit->SetBounds(12, 34, 296, 21);
        Edit->SetText(value_);

        auto* ok = new TButton(this);
        ok->SetParent(this);
        ok->SetBounds(152, 68, 75, 25);
        ok->SetCaption("OK");
        // Enter presses OK, and Escape (through Cancel below) closes with mrCancel.
        ok->SetDefault(true);
        ok->ModalResult = mrOk;

        auto* cancel = new TButton(this);
        cancel->SetParent(this);
        cancel->SetBounds(233, 68, 75, 25);
        cancel->SetCaption("Cancel");
        cancel->Cancel = true;
        cancel->ModalResult = mrCancel;

        SetActiveControl(Edit);
    }

private:
    std::string caption_;
    std::string prompt_;
    std::string value_;
};

}  // namespace

bool InputQuery(std::string_view caption, std::string_view prompt, std::string& value)
{
    std::unique_ptr<TInputQueryForm> form(MakeForm<TInputQueryForm>(nullptr, caption, prompt, value));
    form->Edit->SelectAll();
    // On Cancel or on closing the window, value is left unchanged.
    if (form->ShowModal() != mrOk)
        return false;
    value = form->Edit->Text();
    return true;
}

}  // namespace vcl
