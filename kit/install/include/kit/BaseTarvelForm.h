// TBaseTarvelForm: the base of every kit form (wizard pages, copy progress,
// change disk), part of unit cmp_TInstallContainer. Windows build.
//
// A kit form applies the language font and the translation to itself
// (ApplyLanguage); the dialog framework copies its settings in and calls
// PrepareForm and ApplyLanguage before it shows the form. Placing the form
// on the screen is the dialog framework's task.
//
// FormLanguage records the language the form's texts are in, so applying a
// language again later translates from that language, not from English.
#pragma once

#include <vcl/Forms.h>

#include "kit/LanguageTable.h"

namespace kit {

class TInstallContainer;

class TBaseTarvelForm : public vcl::TForm {
public:
    // The form joins KitFormList (when the list exists) for its whole life.
    // Its font gets the ANSI charset (0), here and again once the form's own
    // components and settings are made (Loaded), so no form setting keeps
    // another charset.
    explicit TBaseTarvelForm(rtl::TComponent* Owner);
    ~TBaseTarvelForm() override;

    bool AutoSetFont = true;    // ApplyLanguage sets the language's font
    bool AutoTranslate = true;  // ApplyLanguage translates the texts
    // The install container of the dialog that shows the form (not owned).
    TInstallContainer* Container = nullptr;
    // The language the form's texts are in now.
    TTrvlLanguage FormLanguage = trlEnglish;
    // True: translate into TranslateIntoLanguage instead of the current
    // translator's target language.
    bool OverrideMainTranslator = false;
    TTrvlLanguage TranslateIntoLanguage = trlUser;

    // Calls ApplyLanguage.
    virtual void TranslateForm();
    // Fills the form before it is shown; nothing here (pages override it).
    virtual void PrepareForm();
    // Through the current translator: the font (AutoSetFont), then the texts
    // (AutoTranslate, FormLanguage follows), then the waiting messages are
    // processed so the form shows the change.
    virtual void ApplyLanguage();

protected:
    void Loaded() override;
};

}  // namespace kit
