// Kit forms: the shipped configuration on a real form, a form translated
// twice (English -> German -> French), and the list of kit forms.
#include "kit/BaseTarvelForm.h"

#include <vcl/Application.h>
#include <vcl/StdCtrls.h>

#include "testsupport/Window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "kit/KitFormList.h"
#include "kit/cmp_TTranslateControls.h"
#include "kit/cmp_TTranslator.h"
#include "kit/routines_Components.h"
#include "rtl/Unicode.h"

using namespace vcl;
using testsupport::TWindowFont;
using testsupport::WindowFont;
using testsupport::WindowTextUtf8;

namespace {

// A page as the wizard's pages are made: a label, GLID buttons, a plain
// button and an edit.
class TPageForm : public kit::TBaseTarvelForm {
public:
    using TBaseTarvelForm::TBaseTarvelForm;
    // Set by CreateComponents, so they stay null until the form has built its controls; the tests
    // reach the controls through these.
    TLabel* Text = nullptr;
    kit::TTranslateBitBtn* BackBtn = nullptr;
    kit::TTranslateBitBtn* ProceedBtn = nullptr;
    kit::TTranslateBitBtn* CancelBtn = nullptr;
    TButton* SmallButton = nullptr;
    TEdit* LargeEdit = nullptr;

protected:
    void CreateComponents() override
    {
        SetCaption("Setup");
        SetClientSize(400, 200);
        Font().SetCharset(DEFAULT_CHARSET);  // a form's own setting: the kit form ends with ANSI
        Text = new TLabel(this);
        Text->SetParent(this);
        Text->SetBounds(8, 8, 300, 16);
        Text->SetText("Click Next to continue with the installation.");
        // Each GLID button sits on the row at y 160 with width 90, and only its left edge differs;
        // the GLID it gets is the key the translator's tables use for its text.
        auto button = [this](const char* caption, int glid, int left) {
            auto* b = new kit::TTranslateBitBtn(this);
            b->SetParent(this);
            b->SetBounds(left, 160, 90, 27);
            b->SetText(caption);
            // GLIDs 4, 5 and 6 match the keys of the table lines in
            // SecondTranslationStartsFromTheLanguageTheFormIsIn, so this is how each button's text
            // is found.
            b->GLID = glid;
            return b;
        };
        BackBtn = button("< Previous", 4, 8);
        ProceedBtn = button("Next >", 5, 104);
        CancelBtn = button("Cancel", 6, 200);
        SmallButton = new TButton(this);
        SmallButton->SetParent(this);
        SmallButton->SetBounds(8, 40, 90, 23);
        SmallButton->SetText("Proceed");
        // Six points is below the minimum of 8 that the first test expects the kit form to raise
        // it to.
        SmallButton->Font().SetSize(6);
        LargeEdit = new TEdit(this);
        LargeEdit->SetParent(this);
        LargeEdit->SetBounds(8, 80, 200, 23);
        // Twelve points is above the minimum and is expected to stay 12.
        LargeEdit->Font().SetSize(12);
    }
};

class KitForms : public ::testing::Test {
protected:
    // The application is initialized before every test, because each test creates and shows forms.
    void SetUp() override { Application->Initialize(); }

    // Shows a fresh page with no owner, so the returned pointer alone frees it; processing
    // messages afterwards lets the page finish showing before a test reads texts and fonts from
    // window handles.
    std::unique_ptr<TPageForm> ShowPage()
    {
        std::unique_ptr<TPageForm> page(MakeForm<TPageForm>(nullptr));
        page->Show();
        Application->ProcessMessages();
        return page;
    }
};

// Both setup programs carry one translator with every table empty: no text
// changes and every kit form gets Arial, ANSI charset, at least 8 points.
TEST_F(KitForms, ShippedConfigurationKeepsTheTextsAndSetsTheEnglishFont)
{
    // The translator is owned by this component; the assertion shows that creating and naming it
    // makes it the current translator the page picks up.
    rtl::TComponent mainForm(nullptr);
    auto* translator = new kit::TTranslator(&mainForm);
    kit::SetUniqueName(*translator, "MainTranslator");
    ASSERT_EQ(kit::CurrentTranslator(), translator);

    auto page = ShowPage();
    // PrepareForm runs before ApplyLanguage, the order in which a form is set up.
    page->PrepareForm();
    page->ApplyLanguage();

    EXPECT_EQ(page->FormLanguage, kit::trlEnglish);
    EXPECT_EQ(WindowTextUtf8(page->ProceedBtn->Handle()), "Next >");
    EXPECT_EQ(WindowTextUtf8(page->Handle()), "Setup");
    EXPECT_EQ(page->Text->Caption(), "Click Next to continue with the installation.");

    // Each window's expected size: a control already at or below the 8-point minimum ends at 8,
    // and a larger one keeps its size.
    const struct {
        const char* what;
        TWinControl* control;
        int points;
    } windows[] = {
        {"GLID button", page->ProceedBtn, 8},
        {"button below the minimum", page->SmallButton, 8},
        {"edit above the minimum", page->LargeEdit, 12},
    };
    for (const auto& w : windows) {
        // The font is read from the window itself, so the check covers what the system draws, not
        // only the form's font object.
        const TWindowFont font = WindowFont(w.control->Handle());
        EXPECT_EQ(font.face, "Arial") << w.what;
        EXPECT_EQ(font.charset, ANSI_CHARSET) << w.what;
        EXPECT_EQ(font.points, w.points) << w.what;
    }
    EXPECT_EQ(page->Font().Name(), "Arial");
    // The label is checked through EffectiveFont rather than a window handle.
    EXPECT_EQ(page->Text->EffectiveFont().Name(), "Arial");
    EXPECT_EQ(page->Text->EffectiveFont().Charset(), ANSI_CHARSET);
}

TEST_F(KitForms, WithoutTranslatorAFormKeepsItsFontWithTheAnsiCharset)
{
    // No translator may be current here, so the outcome depends on the form alone; the form's
    // DEFAULT_CHARSET still ends as ANSI.
    ASSERT_EQ(kit::CurrentTranslator(), nullptr);
    auto page = ShowPage();
    const std::string face = page->Font().Name();
    page->ApplyLanguage();
    EXPECT_EQ(page->Font().Name(), face);
    EXPECT_EQ(page->Font().Charset(), ANSI_CHARSET);
    EXPECT_EQ(WindowFont(page->ProceedBtn->Handle()).charset, ANSI_CHARSET);
    EXPECT_EQ(page->FormLanguage, kit::trlEnglish);
}

// A form translated into German and later into French: the French pass
// starts from the German texts, because FormLanguage then says German.
TEST_F(KitForms, SecondTranslationStartsFromTheLanguageTheFormIsIn)
{
    kit::TTranslator translator(nullptr);
    // Table lines are "key;text". French has no key 4, which is what keeps the back button German
    // later.
    translator.lgEnglish().Strings().SetText(
        "4;< Previous\n5;Next >\n6;Cancel\n12;Click Next to continue with the installation.");
    translator.lgGerman().Strings().SetText(
        "4;< Zurück\n5;Weiter >\n6;Abbrechen\n12;Klicken Sie auf Weiter, um fortzufahren.");
    translator.lgFrench().Strings().SetText("5;Suivant >\n6;Annuler\n12;Cliquez sur Suivant pour continuer.");

    auto page = ShowPage();
    translator.TranslateIntoLanguage = kit::trlGerman;
    page->ApplyLanguage();
    EXPECT_EQ(page->FormLanguage, kit::trlGerman);
    EXPECT_EQ(page->Text->Caption(), "Klicken Sie auf Weiter, um fortzufahren.");
    EXPECT_EQ(WindowTextUtf8(page->BackBtn->Handle()), "< Zurück");

    translator.TranslateIntoLanguage = kit::trlFrench;
    // Once FormLanguage is German, the French pass looks texts up by their German form.
    page->TranslateForm();
    EXPECT_EQ(page->FormLanguage, kit::trlFrench);
    EXPECT_EQ(page->Text->Caption(), "Cliquez sur Suivant pour continuer.") << "found by its German text";
    EXPECT_EQ(WindowTextUtf8(page->ProceedBtn->Handle()), "Suivant >");
    EXPECT_EQ(WindowTextUtf8(page->BackBtn->Handle()), "< Zurück") << "French has no GLID 4: the text stays";
    EXPECT_EQ(page->Font().Name(), "Arial");

    // A form with its own target language leaves the translator's alone.
    auto other = ShowPage();
    // With OverrideMainTranslator set, the form's own TranslateIntoLanguage is used; the shared
    // translator, still set to French, stays unchanged.
    other->OverrideMainTranslator = true;
    other->TranslateIntoLanguage = kit::trlGerman;
    other->ApplyLanguage();
    EXPECT_EQ(other->FormLanguage, kit::trlGerman);
    EXPECT_EQ(WindowTextUtf8(other->CancelBtn->Handle()), "Abbrechen");
    EXPECT_EQ(other->Font().Name(), "MS Sans Serif");
    EXPECT_EQ(translator.TranslateIntoLanguage, kit::trlFrench);

    // Switched off, ApplyLanguage changes neither texts nor fonts.
    other->AutoTranslate = false;
    other->AutoSetFont = false;
    other->TranslateIntoLanguage = kit::trlFrench;
    other->ApplyLanguage();
    // FormLanguage stays German because nothing was translated.
    EXPECT_EQ(other->FormLanguage, kit::trlGerman);
    EXPECT_EQ(WindowTextUtf8(other->CancelBtn->Handle()), "Abbrechen");
    EXPECT_EQ(other->Font().Name(), "MS Sans Serif");
}

TEST_F(KitForms, EveryKitFormIsListedForItsLifetime)
{
    kit::TKitFormList* list = kit::KitFormList();
    ASSERT_NE(list, nullptr);
    // Other kit forms may already be listed, so counts are measured from this starting number.
    const int before = list->Count();

    auto first = ShowPage();
    rtl::TComponent owner(nullptr);
    // Owned by owner, not by a unique_ptr; the list must drop it when the owner frees it.
    auto* owned = MakeForm<TPageForm>(&owner);
    EXPECT_EQ(list->Count(), before + 2);
    EXPECT_EQ(list->Items(before), first.get());
    EXPECT_EQ(list->Items(before + 1), owned);
    EXPECT_EQ(owned->Container, nullptr);

    // Freeing the first form removes it and moves the owned form down to index before.
    first.reset();
    EXPECT_EQ(list->Count(), before + 1);
    EXPECT_EQ(list->IndexOf(owned), before);

    owner.DestroyComponents();  // the owner frees its form
    EXPECT_EQ(list->Count(), before);
    EXPECT_EQ(list->IndexOf(owned), -1);
}

}  // namespace
