// TSubForm: the options dialog.
#include <maker/SubForm.h>

#include <maker/LumComm.h>

#include <rtl/StrUtils.h>

#include "FormBuild.h"

namespace maker {

std::string CutToCharacters(std::string_view text, std::size_t limit)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character starts at every byte that is not a continuation byte.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == limit)
                return std::string(text.substr(0, i));
            ++count;
        }
    }
    return std::string(text);
}

TSubForm::TSubForm(rtl::TComponent* owner) : vcl::TForm(owner) {}

void TSubForm::CreateComponents()
{
    vcl::TForm::CreateComponents();
    SetName("SubForm");
    SetCaption("SubCall Form");
    SetBorderStyle(vcl::bsSingle);
    SetBorderIcons(0);
    SetClientSize(617, 225);
    Position = vcl::poScreenCenter;

    SubPageControl = Make<vcl::TPageControl>(this, this, "SubPageControl", 0, 0, 617, 185);
    TransitionTab = MakePage(this, SubPageControl, "TransitionTab", "        Transition        ");
    AuthorInfoTab = MakePage(this, SubPageControl, "AuthorInfoTab", "  Author Informaion  ");
    SubPageControl->SetActivePage(TransitionTab);
    SubPageControl->OnChange = [this](rtl::TObject* s) { SubPageControlChange(s); };

    TransitionGroup = Make<vcl::TGroupBox>(this, TransitionTab, "TransitionGroup", 7, 3, 592, 139);
    TransitionGroup->SetCaption("  Transition  ");
    StaticText2 = Make<vcl::TStaticText>(this, TransitionGroup, "StaticText2", 16, 18);
    StaticText2->SetCaption("Check Transition to ...");
    StaticText2->SetHint("check Transition to your screen saver.");
    StaticText2->ShowHint = true;

    struct Box {
        vcl::TCheckBox** field;
        const char* name;
        const char* caption;
        int left, top;
    };
    const Box boxes[] = {
        {&SlideLeft, "SlideLeft", " Slide Left", 24, 42},
        {&ZoomIn, "ZoomIn", " Zoom In", 152, 42},
        {&WipeLeft, "WipeLeft", " Wipe Left", 309, 42},
        {&LinesHorizental, "LinesHorizental", " Bias Left Down", 445, 42},
        {&SlideRight, "SlideRight", " Slide Right", 24, 66},
        {&ZoomOut, "ZoomOut", " Zoom Out", 152, 66},
        {&WipeRight, "WipeRight", " Wipe Right", 309, 66},
        {&LinesVertical, "LinesVertical", " Bias Right Down", 445, 66},
        {&SlideUp, "SlideUp", " Slide Up", 24, 90},
        {&BlindHorizental, "BlindHorizental", " Random Horizental", 152, 90},
        {&WipeUp, "WipeUp", " Wipe Up", 309, 90},
        {&DissolveLarge, "DissolveLarge", " Bias Left Up", 445, 90},
        {&SlideDown, "SlideDown", " Slide Down", 24, 114},
        {&BlindVertical, "BlindVertical", " Random Vertical", 152, 114},
        {&WipeDown, "WipeDown", " Wipe Down", 309, 114},
        {&DissolveSmall, "DissolveSmall", " Bias Right Up", 445, 114},
    };
    for (const Box& b : boxes) {
        // Each box reaches to the next column.
        const int width = b.left == 24 ? 125 : b.left == 152 ? 152 : 132;
        auto* box = Make<vcl::TCheckBox>(this, TransitionGroup, b.name, b.left, b.top, width, 17);
        box->SetCaption(b.caption);
        box->SetChecked(true);
        box->TabStop = true;
        *b.field = box;
    }

    GroupBox3 = Make<vcl::TGroupBox>(this, AuthorInfoTab, "GroupBox3", 7, 3, 592, 93);
    GroupBox3->SetCaption("   Author information   ");
    StaticText7 = Make<vcl::TStaticText>(this, GroupBox3, "StaticText7", 16, 18);
    StaticText7->SetCaption("You can advertise your company and URL.");
    StaticText8 = Make<vcl::TStaticText>(this, GroupBox3, "StaticText8", 40, 42);
    StaticText8->SetCaption("Enter your URL.");
    EDUrl = Make<vcl::TEdit>(this, GroupBox3, "EDUrl", 184, 38, 393, 23);
    EDUrl->SetText(project::kDefaultAuthorUrl);
    StaticText9 = Make<vcl::TStaticText>(this, GroupBox3, "StaticText9", 40, 66);
    StaticText9->SetCaption("Enter your company name.");
    EDCompanyName = Make<vcl::TEdit>(this, GroupBox3, "EDCompanyName", 184, 62, 393, 23);
    EDCompanyName->SetText(project::kDefaultCompany);
    GroupBox4 = Make<vcl::TGroupBox>(this, AuthorInfoTab, "GroupBox4", 7, 100, 592, 46);
    GroupBox4->SetCaption("   Copyright   ");
    StaticText10 = Make<vcl::TStaticText>(this, GroupBox4, "StaticText10", 40, 18);
    StaticText10->SetCaption("Enter your copyright.");
    EDCopyright = Make<vcl::TEdit>(this, GroupBox4, "EDCopyright", 184, 14, 393, 23);
    EDCopyright->SetText("Copyright (C) Orwen & Associates");
    for (vcl::TEdit* edit : {EDUrl, EDCompanyName, EDCopyright}) {
        edit->TabStop = true;
        edit->OnChange = [this](rtl::TObject* s) { EDUrlChange(s); };
    }

    OKButton = Make<vcl::TButton>(this, this, "OKButton", 409, 192, 89, 27);
    OKButton->SetCaption("Apply");
    OKButton->OnClick = [this](rtl::TObject* s) { OKButtonClick(s); };
    CancelButton = Make<vcl::TButton>(this, this, "CancelButton", 510, 192, 89, 27);
    CancelButton->SetCaption("Cancel");
    CancelButton->OnClick = [this](rtl::TObject* s) { CancelButtonClick(s); };

    // The dialog has no close box, yet the system still sends a close request
    // (Alt+F4): it leaves as Cancel does, so the main window is never left disabled.
    OnCloseQuery = [this](rtl::TObject* s, bool& canClose) {
        canClose = false;
        if (Visible())
            CancelButtonClick(s);
    };
}

std::array<vcl::TCheckBox*, project::kTransitionFlagCount> TSubForm::TransitionsInFileOrder() const
{
    return {BlindHorizental, BlindVertical, DissolveLarge, DissolveSmall, LinesHorizental, LinesVertical,
            ZoomIn,          ZoomOut,       SlideDown,     SlideUp,       SlideLeft,       SlideRight,
            WipeDown,        WipeUp,        WipeLeft,      WipeRight};
}

void TSubForm::CaptionFromActiveSheet()
{
    if (vcl::TTabSheet* sheet = SubPageControl->ActivePage())
        SetCaption(rtl::Trim(sheet->Caption()));
}

void TSubForm::ShowOn(vcl::TTabSheet* sheet)
{
    SubPageControl->SetActivePage(sheet);
    CaptionFromActiveSheet();
    TakeSnapshot();
    Show();
}

TOptionsSnapshot TSubForm::GatherOptions() const
{
    TOptionsSnapshot options;
    const auto boxes = TransitionsInFileOrder();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        options.Transitions[i] = boxes[i]->Checked();
    options.Url = EDUrl->Text();
    options.CompanyName = EDCompanyName->Text();
    options.Copyright = EDCopyright->Text();
    return options;
}

void TSubForm::ApplyTransitions(const std::array<bool, project::kTransitionFlagCount>& transitions)
{
    const auto boxes = TransitionsInFileOrder();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->SetChecked(transitions[i]);
}

void TSubForm::ApplyAuthorInfo(std::string_view url, std::string_view companyName, std::string_view copyright)
{
    EDUrl->SetText(url);
    EDCompanyName->SetText(companyName);
    EDCopyright->SetText(copyright);
}

void TSubForm::ApplyOptions(const TOptionsSnapshot& options)
{
    ApplyTransitions(options.Transitions);
    ApplyAuthorInfo(options.Url, options.CompanyName, options.Copyright);
}

void TSubForm::TakeSnapshot()
{
    snapshot_ = GatherOptions();
    for (std::string* text : {&snapshot_.Url, &snapshot_.CompanyName, &snapshot_.Copyright})
        *text = CutToCharacters(*text, kAuthorTextLimit);
}

void TSubForm::RestoreSnapshot() { ApplyOptions(snapshot_); }

void TSubForm::SubPageControlChange(rtl::TObject*) { CaptionFromActiveSheet(); }

void TSubForm::EDUrlChange(rtl::TObject* sender) { OnAuthorTextChange(sender); }

void TSubForm::OKButtonClick(rtl::TObject*)
{
    OnApply(GatherOptions());
    Hide();
}

void TSubForm::CancelButtonClick(rtl::TObject* sender)
{
    MakerBeep();
    OnCancel(sender);
    RestoreSnapshot();
    Hide();
}

}  // namespace maker
