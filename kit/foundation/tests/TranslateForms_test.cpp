// The translator on a real form: which texts of which control change, the
// GLID controls, the controls hidden while they change, and the fonts the
// controls' windows get.
#include <vcl/Application.h>
#include <vcl/ComCtrls.h>
#include <vcl/ExtCtrls.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

#include "testsupport/Window.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>

#include "kit/cmp_TTranslateControls.h"
#include "kit/cmp_TTranslator.h"
#include "rtl/Unicode.h"

using namespace vcl;
using testsupport::TWindowFont;
using testsupport::WindowFont;
using testsupport::WindowTextUtf8;

namespace {

std::string ColumnText(TListView& view, int index)
{
    wchar_t text[128] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = 128;
    SendMessageW(view.Handle(), LVM_GETCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
    return rtl::WideToUtf8(text);
}

// A label that fails to take one text, as a broken control would.
class TFailingLabel : public TLabel {
public:
    using TLabel::TLabel;
    // Throws only for "Weiter >", which is the German text for entry 5. The English "Next >" set
    // on this label therefore passes, and the throw comes during translation.
    void SetText(std::string_view text) override
    {
        if (text == "Weiter >")
            throw rtl::Exception(std::string("cannot show this text"));
        TLabel::SetText(text);
    }
};

// One of every kind of control whose texts the translator knows.
class TTextsForm : public TForm {
public:
    using TForm::TForm;
    kit::TTranslateBitBtn* ByGLID = nullptr;       // GLID 5
    kit::TTranslateBitBtn* MissingGLID = nullptr;  // GLID 9: the target has no text
    kit::TTranslateBitBtn* NoGLID = nullptr;       // GLID 0
    // GLID below zero: the test expects neither its caption nor its hint to change.
    kit::TTranslateBitBtn* NegativeGLID = nullptr;
    // Its English caption "< Previous" differs from entry 5's text, so a German "Weiter >" shows
    // that the lookup went by GLID and not by text.
    kit::TTranslateLabel* LabelGLID = nullptr;
    TLabel* Label = nullptr;
    TButton* Button = nullptr;
    TCheckBox* CheckBox = nullptr;
    TEdit* Edit = nullptr;
    TMemo* Memo = nullptr;
    TListBox* ListBox = nullptr;
    TComboBox* ComboBox = nullptr;
    TRadioGroup* RadioGroup = nullptr;
    TListView* ListView = nullptr;
    TPanel* Panel = nullptr;
    TButton* InPanel = nullptr;

protected:
    // Creates a control with the form as both owner and parent. It sits at x 8 in a 150 by 23 box
    // and gets its English text. The callers space the tops 24 pixels apart.
    template <typename T>
    T* Make(const char* caption, int top)
    {
        auto* c = new T(this);
        c->SetParent(this);
        c->SetBounds(8, top, 150, 23);
        c->SetText(caption);
        return c;
    }
    void CreateComponents() override
    {
        // The form's own caption is translated too. "Next >" matches entry 5 by text.
        SetCaption("Next >");
        SetClientSize(420, 400);
        ByGLID = Make<kit::TTranslateBitBtn>("Next >", 0);
        ByGLID->GLID = 5;
        ByGLID->SetHint("Cancel");
        MissingGLID = Make<kit::TTranslateBitBtn>("Finish", 24);
        MissingGLID->GLID = 9;
        NoGLID = Make<kit::TTranslateBitBtn>("Cancel", 48);
        NoGLID->SetHint("Next >");
        NegativeGLID = Make<kit::TTranslateBitBtn>("Cancel", 72);
        NegativeGLID->GLID = -1;
        NegativeGLID->SetHint("Next >");
        LabelGLID = Make<kit::TTranslateLabel>("< Previous", 96);
        LabelGLID->GLID = 5;
        Label = Make<TLabel>("Cancel", 120);
        Button = Make<TButton>("  ", 144);  // blank texts are left alone
        // Lower-case "next >" still matches "Next >", and the test expects "Weiter >".
        CheckBox = Make<TCheckBox>("next >", 168);
        Edit = Make<TEdit>("Cancel", 192);
        Memo = Make<TMemo>("", 216);
        Memo->SetHeight(40);
        // The two memo lines together match the multi-line #28 block of the English table, which
        // the German table gives as a single line.
        rtl::TStringList lines;
        lines.SetText("Select the components\nyou want");
        Memo->SetLines(lines);
        ListBox = new TListBox(this);
        ListBox->SetParent(this);
        ListBox->SetBounds(200, 0, 150, 60);
        ListBox->Items().Add("Cancel");
        // Has no English entry, so it stays as it is.
        ListBox->Items().Add("Unknown");
        // The combo's text is its value and stays; only its item list is translated.
        ComboBox = Make<TComboBox>("Cancel", 264);
        ComboBox->Items().Add("Next >");
        RadioGroup = new TRadioGroup(this);
        RadioGroup->SetParent(this);
        RadioGroup->SetBounds(200, 70, 150, 80);
        RadioGroup->SetText("Cancel");
        RadioGroup->Items().Add("Next >");
        RadioGroup->Items().Add("Cancel");
        ListView = new TListView(this);
        ListView->SetParent(this);
        ListView->SetBounds(200, 160, 200, 80);
        // Column 0 matches entry 6. "Drive" has no entry and stays.
        ListView->AddColumn("Cancel", 80);
        ListView->AddColumn("Drive", 80);
        Panel = new TPanel(this);
        Panel->SetParent(this);
        Panel->SetBounds(200, 250, 200, 60);
        // The panel has no text of its own; the button inside it checks that translation reaches
        // nested children.
        Panel->SetText("");
        InPanel = new TButton(this);
        InPanel->SetParent(Panel);
        InPanel->SetBounds(8, 8, 100, 23);
        InPanel->SetText("Next >");
    }
};

class TranslatorOnForms : public ::testing::Test {
protected:
    // Both tables pair numbered entries with texts. The target is set to German before the form is
    // built, and the form is shown with its messages processed before any case reads it.
    void SetUp() override
    {
        Application->Initialize();
        translator.lgEnglish().Strings().SetText(
            "5;Next >\n6;Cancel\n4;< Previous\n#28\nSelect the components\nyou want\n#");
        translator.lgGerman().Strings().SetText("5;Weiter >\n6;Abbrechen\n4;< Zurück\n#28\nKomponenten wählen\n#");
        translator.TranslateIntoLanguage = kit::trlGerman;
        form.reset(MakeForm<TTextsForm>(nullptr));
        form->Show();
        Application->ProcessMessages();
    }
    kit::TTranslator translator{nullptr};
    std::unique_ptr<TTextsForm> form;
};

TEST_F(TranslatorOnForms, EachKindOfControlChangesItsDisplayTexts)
{
    // Returns the language the form is now in. That is German, because the German table has
    // entries.
    EXPECT_EQ(translator.TranslateComponent(kit::trlEnglish, form.get()), kit::trlGerman);
    // Lets the windows take their new texts before they are read back through their handles.
    Application->ProcessMessages();
    TTextsForm& f = *form;
    const struct {
        const char* what;
        std::string got;
        const char* expected;
    } cases[] = {
        {"form caption", WindowTextUtf8(f.Handle()), "Weiter >"},
        {"GLID 5 caption, on the window", WindowTextUtf8(f.ByGLID->Handle()), "Weiter >"},
        {"GLID 5 hint (not translated)", f.ByGLID->Hint(), "Cancel"},
        {"GLID 9 missing in the target", f.MissingGLID->Caption(), "Finish"},
        {"GLID 0 caption", f.NoGLID->Caption(), "Abbrechen"},
        {"GLID 0 hint", f.NoGLID->Hint(), "Weiter >"},
        {"negative GLID caption", f.NegativeGLID->Caption(), "Cancel"},
        {"negative GLID hint", f.NegativeGLID->Hint(), "Next >"},
        {"label by GLID", f.LabelGLID->Caption(), "Weiter >"},
        {"label", f.Label->Caption(), "Abbrechen"},
        {"blank button", f.Button->Caption(), "  "},
        {"check box, any letter case", WindowTextUtf8(f.CheckBox->Handle()), "Weiter >"},
        {"edit (a value)", f.Edit->Text(), "Cancel"},
        {"memo", f.Memo->Lines().Join("|"), "Komponenten wählen"},
        {"list box item 0", f.ListBox->Items()[0], "Abbrechen"},
        {"list box item 1", f.ListBox->Items()[1], "Unknown"},
        {"combo box item", f.ComboBox->Items()[0], "Weiter >"},
        {"combo box text (a value)", f.ComboBox->Text(), "Cancel"},
        {"radio group caption", f.RadioGroup->Caption(), "Abbrechen"},
        {"radio button 0, on the window", WindowTextUtf8(f.RadioGroup->Button(0)->Handle()), "Weiter >"},
        {"radio button 1", f.RadioGroup->Button(1)->Caption(), "Abbrechen"},
        {"list view column 0, on the header", ColumnText(*f.ListView, 0), "Abbrechen"},
        {"list view column 1", ColumnText(*f.ListView, 1), "Drive"},
        {"button in a panel", f.InPanel->Caption(), "Weiter >"},
    };
    // Each case streams its label, so a failure names the control it came from.
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;

    // Every control shows again, and a label sizes itself to its new text.
    for (TControl* control :
         {static_cast<TControl*>(f.Label), static_cast<TControl*>(f.NoGLID), static_cast<TControl*>(f.InPanel)})
        EXPECT_TRUE(control->Visible()) << control->Caption();
    // Checks the native window as well, not only the Visible property.
    EXPECT_TRUE(IsWindowVisible(f.NoGLID->Handle()));
    EXPECT_TRUE(f.Label->AutoSize());
    // Measures "Abbrechen" (9 characters) with the label's effective font. An auto-sized label
    // must be exactly that wide, which holds only if its size was recomputed after the new text.
    HDC dc = GetDC(f.Handle());
    SelectObject(dc, f.Label->EffectiveFont().Handle());
    SIZE extent{};
    GetTextExtentPoint32W(dc, L"Abbrechen", 9, &extent);
    ReleaseDC(f.Handle(), dc);
    EXPECT_EQ(f.Label->Width(), extent.cx);
}

TEST_F(TranslatorOnForms, EmptyTargetTableKeepsTheSourceLanguage)
{
    // The Spanish table is empty, so nothing changes and the call returns the source language,
    // English.
    translator.TranslateIntoLanguage = kit::trlSpanish;
    EXPECT_EQ(translator.TranslateComponent(kit::trlEnglish, form.get()), kit::trlEnglish);
    EXPECT_EQ(form->NoGLID->Caption(), "Cancel");

    // Into another language for one call; the target is restored.
    EXPECT_EQ(translator.TranslateComponentInto(kit::trlEnglish, kit::trlGerman, form.get()), kit::trlGerman);
    // TranslateComponentInto used German for this call only; the check below shows the stored
    // target is still Spanish.
    EXPECT_EQ(form->NoGLID->Caption(), "Abbrechen");
    EXPECT_EQ(translator.TranslateIntoLanguage, kit::trlSpanish);
    // A null component changes nothing and returns the source language.
    EXPECT_EQ(translator.TranslateComponent(kit::trlEnglish, nullptr), kit::trlEnglish);
}

TEST_F(TranslatorOnForms, ControlsShowAgainWhenATranslationFails)
{
    // Its English text matches entry 5, so translating it into German reaches the text that
    // throws.
    auto* failing = new TFailingLabel(form.get());
    failing->SetParent(form.get());
    failing->SetText("Next >");
    // The test expects this button to stay untranslated, since the exception ends the pass.
    auto* later = new TButton(form.get());
    later->SetParent(form.get());
    later->SetText("Cancel");

    EXPECT_THROW(translator.TranslateComponent(kit::trlEnglish, form.get()), rtl::Exception);
    // Even though the pass threw, the label is shown again and keeps AutoSize.
    EXPECT_TRUE(failing->Visible());
    EXPECT_TRUE(failing->AutoSize());
    EXPECT_EQ(later->Caption(), "Cancel") << "the translation stopped at the failure";
}

TEST_F(TranslatorOnForms, FontsFollowTheTargetLanguage)
{
    // 6 is below the minimum the translator applies and 12 is above it. The loop therefore sees
    // one size raised and one kept.
    form->Button->Font().SetSize(6);
    form->Edit->Font().SetSize(12);
    // Russian gets one entry so its table is not empty. Spanish stays empty and falls back to
    // English's rules.
    translator.lgRussian().Strings().SetText("5;Далее >");

    const struct {
        kit::TTrvlLanguage into;
        const char* face;
        int charset;
    } cases[] = {
        {kit::trlRussian, "Arial", 204},
        {kit::trlGerman, "MS Sans Serif", 0},
        {kit::trlSpanish, "Arial", 0},  // empty table: English's rules
    };
    for (const auto& c : cases) {
        // ApplyFontInto sets the fonts for the given language without touching
        // TranslateIntoLanguage, which stays German throughout the loop.
        translator.ApplyFontInto(c.into, form.get());
        Application->ProcessMessages();
        EXPECT_EQ(translator.TranslateIntoLanguage, kit::trlGerman);
        // Native windows keep the font they were given; the form and the
        // label draw with their TFont.
        for (TWinControl* control : {static_cast<TWinControl*>(form->Button), static_cast<TWinControl*>(form->Edit),
                                     static_cast<TWinControl*>(form->InPanel)}) {
            // Reads the font selected into the native window.
            const TWindowFont font = WindowFont(control->Handle());
            EXPECT_EQ(font.face, c.face) << int(c.into) << " " << control->Caption();
            EXPECT_EQ(font.charset, c.charset) << int(c.into) << " " << control->Caption();
        }
        EXPECT_EQ(WindowFont(form->Button->Handle()).points, 8) << "raised to the minimum";
        EXPECT_EQ(WindowFont(form->Edit->Handle()).points, 12) << "larger sizes stay";
        EXPECT_EQ(form->Font().Name(), c.face);
        EXPECT_EQ(form->Font().Charset(), c.charset);
        EXPECT_EQ(form->Label->EffectiveFont().Name(), c.face);
    }

    // A language's own font replaces the rules.
    translator.lgGerman().FontOverride = true;
    // With FontOverride on, German's own name and size win over the rules.
    translator.lgGerman().Font().SetName("Courier New");
    translator.lgGerman().Font().SetSize(14);
    // ApplyFont uses TranslateIntoLanguage, still German, so the override applies.
    translator.ApplyFont(form.get());
    const TWindowFont font = WindowFont(form->InPanel->Handle());
    EXPECT_EQ(font.face, "Courier New");
    EXPECT_EQ(font.points, 14);
}

}  // namespace
