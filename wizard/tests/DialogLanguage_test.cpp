// A dialog component's own run and its language: the events around a
// stand-alone run and its quiet end on an abort, the page translated into
// the translator's language (or the dialog's own) with the language's font,
// and the status window, whose texts always come in English.
#include <gtest/gtest.h>

#include <memory>

#include "WizardFixture.h"
#include "kit/BaseTarvelForm.h"
#include "kit/cmp_TTranslator.h"
#include "rtl/Exception.h"
#include "wizard/dlgcmp_TInstallStatusDlg.h"

namespace wizardtest {
namespace {

class DialogRun : public WizardFixture {};

// Before and after the window, in that order; an abort in either ends the
// run quietly with false, any other error passes out.
TEST_F(DialogRun, EventsSurroundTheStandAloneRunAndAnAbortEndsItQuietly)
{
    TTestPageDlg* dialog = NewPage("Alone", nullptr);
    dialog->Showable = false;  // the run without a window
    TLog events;
    dialog->OnBeforeExecute = [&](rtl::TObject* Sender) {
        EXPECT_EQ(Sender, dialog);
        events.push_back("before");
    };
    dialog->OnAfterExecute = [&](rtl::TObject*) { events.push_back("after"); };
    EXPECT_TRUE(dialog->RunDialog());
    EXPECT_EQ(events, (TLog{"before", "after"}));

    events.clear();
    dialog->OnBeforeExecute = [&](rtl::TObject*) {
        events.push_back("before");
        rtl::Abort();
    };
    EXPECT_FALSE(dialog->RunDialog());
    EXPECT_EQ(events, TLog{"before"});

    events.clear();
    dialog->OnBeforeExecute = nullptr;
    dialog->OnAfterExecute = [&](rtl::TObject*) {
        events.push_back("after");
        rtl::Abort();
    };
    EXPECT_FALSE(dialog->RunDialog());
    EXPECT_EQ(events, TLog{"after"});

    dialog->OnAfterExecute = [](rtl::TObject*) { throw rtl::Exception(std::string("The page is broken")); };
    EXPECT_THROW(dialog->RunDialog(), rtl::Exception);
}

// A translator with English, German and French tables for the test page.
class DialogLanguage : public WizardFixture {
protected:
    DialogLanguage()
    {
        translator.lgEnglish().Strings().SetText("1;Click Next to continue.\n2;Cancel");
        translator.lgGerman().Strings().SetText("1;Klicken Sie auf Weiter.\n2;Abbrechen");
        translator.lgFrench().Strings().SetText("1;Cliquez sur Suivant.\n2;Annuler");
        translator.TranslateIntoLanguage = kit::trlFrench;
    }
    ~DialogLanguage() override { translator.TranslateIntoLanguage = kit::trlEnglish; }

    kit::TTranslator translator{nullptr};
};

TEST_F(DialogLanguage, ThePageTakesTheLanguageItsDialogAsksFor)
{
    const struct {
        const char* name;
        bool autoSetFont, autoTranslate, overrideMain;
        const char* text;
        const char* cancel;
        kit::TTrvlLanguage formLanguage;
        const char* font;  // nullptr: the form's own
    } cases[] = {
        {"Translator", true, true, false, "Cliquez sur Suivant.", "Annuler", kit::trlFrench, "Arial"},
        {"DialogsOwnLanguage", true, true, true, "Klicken Sie auf Weiter.", "Abbrechen", kit::trlGerman,
         "MS Sans Serif"},
        {"FontOnly", true, false, false, "Click Next to continue.", "Cancel", kit::trlEnglish, "Arial"},
        {"TextsOnly", false, true, false, "Cliquez sur Suivant.", "Annuler", kit::trlFrench, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTestPageDlg* dialog = NewPage("Page", nullptr);
        dialog->AutoSetFont = c.autoSetFont;
        dialog->AutoTranslate = c.autoTranslate;
        dialog->OverrideMainTranslator = c.overrideMain;
        dialog->TranslateIntoLanguage = kit::trlGerman;  // counts only with OverrideMainTranslator
        std::unique_ptr<vcl::TForm> form(dialog->FormClass()(vcl::Application));
        const std::string plainFont = form->Font().Name();
        dialog->SetForm(form.get());
        dialog->AssignDialogProperties();

        auto* page = dynamic_cast<TTestPage*>(form.get());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Text->Caption(), c.text);
        EXPECT_EQ(page->CancelBtn->Caption(), c.cancel);
        EXPECT_EQ(dialog->FormLanguage, c.formLanguage);
        EXPECT_EQ(page->Font().Name(), c.font ? std::string(c.font) : plainFont);
        // The kit form carries its dialog's settings for its own later passes.
        EXPECT_EQ(page->AutoTranslate, c.autoTranslate);
        EXPECT_EQ(page->OverrideMainTranslator, c.overrideMain);
        EXPECT_EQ(page->TranslateIntoLanguage, kit::trlGerman);
        EXPECT_EQ(translator.TranslateIntoLanguage, kit::trlFrench);
        dialog->SetForm(nullptr);
    }
}

// Each status text is set in English and translated from English, so every
// text of the stack is found in the tables, not only the first.
TEST_F(DialogLanguage, TheStatusWindowTranslatesEveryTextFromEnglish)
{
    translator.lgEnglish().Strings().SetText("7;Reading file information...\n8;Copying files...");
    translator.lgGerman().Strings().SetText("7;Dateiinformationen werden gelesen...\n8;Dateien werden kopiert...");
    translator.TranslateIntoLanguage = kit::trlGerman;
    auto* status = NewDialog<wizard::TInstallStatusDlg>("InstallStatusDlg");
    driver->ShowStatus("Reading file information...");
    ASSERT_NE(status->StatusForm(), nullptr);
    EXPECT_EQ(status->StatusForm()->lblMessage->Caption(), "Dateiinformationen werden gelesen...");
    EXPECT_EQ(status->FormLanguage, kit::trlEnglish);
    driver->ShowStatus("Copying files...");
    EXPECT_EQ(status->StatusForm()->lblMessage->Caption(), "Dateien werden kopiert...");
    driver->HideStatus();
    EXPECT_EQ(status->StatusForm()->lblMessage->Caption(), "Dateiinformationen werden gelesen...");
    driver->HideStatus();
}

}  // namespace
}  // namespace wizardtest
