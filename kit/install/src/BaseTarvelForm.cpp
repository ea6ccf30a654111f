/*
 * Keeps each form in the ANSI character set, registers it in the kit's form list while it lives,
 * and on TranslateForm sets fonts and translates the form through the main translator, or into
 * TranslateIntoLanguage when OverrideMainTranslator is set.
 */
#include "kit/BaseTarvelForm.h"

#include <vcl/Application.h>

#include "kit/KitFormList.h"
#include "kit/cmp_TTranslator.h"

namespace kit {

TBaseTarvelForm::TBaseTarvelForm(rtl::TComponent* Owner) : vcl::TForm(Owner)
{
    Font().SetCharset(ANSI_CHARSET);
    if (TKitFormList* list = KitFormList())
        list->Add(this);
}

TBaseTarvelForm::~TBaseTarvelForm()
{
    if (TKitFormList* list = KitFormList())
        list->Remove(this);
}

void TBaseTarvelForm::Loaded()
{
    vcl::TForm::Loaded();
    // The charset is set again after loading, because the form's stored properties are read after
    // the constructor ran.
    Font().SetCharset(ANSI_CHARSET);
}

void TBaseTarvelForm::TranslateForm() { ApplyLanguage(); }

void TBaseTarvelForm::PrepareForm() {}

void TBaseTarvelForm::ApplyLanguage()
{
    if (AutoSetFont) {
        if (OverrideMainTranslator)
            SetFormFontInto(TranslateIntoLanguage, this);
        else
            SetFormFont(this);
    }
    if (AutoTranslate) {
        FormLanguage = OverrideMainTranslator ? TranslateFormInto(FormLanguage, TranslateIntoLanguage, this)
                                              : kit::TranslateForm(FormLanguage, this);
    }
    vcl::Application->ProcessMessages();
}

}  // namespace kit
