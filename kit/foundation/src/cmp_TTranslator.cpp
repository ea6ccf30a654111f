// The translator's languages, its text operations and the current translator.
#include "kit/cmp_TTranslator.h"

#include "LocaleServices.h"
#include "rtl/StrUtils.h"

namespace kit {
namespace {

constinit TTranslator* currentTranslator = nullptr;

}  // namespace

TTranslator* CurrentTranslator() noexcept { return currentTranslator; }

TTranslator::TTranslator(rtl::TComponent* Owner) : rtl::TComponent(Owner)
{
    int index = 0;
    for (int ident = trlChineseSimplified; ident <= trlVietnamese; ++ident)
        if (ident != trlUser)
            languages_[static_cast<size_t>(index++)] =
                std::make_unique<TLanguage>(this, static_cast<TTrvlLanguage>(ident));
    if (!currentTranslator)
        currentTranslator = this;
}

TTranslator::~TTranslator()
{
    if (currentTranslator == this)
        currentTranslator = nullptr;
}

TLanguage* TTranslator::LanguageByIdent(TTrvlLanguage Value) const noexcept
{
    for (const auto& language : languages_)
        if (language->LanguageIdent() == Value)
            return language.get();
    return nullptr;
}

TLanguage* TTranslator::UserDefaultLanguage() const noexcept
{
    try {
        return LanguageByIdent(LanguageFromLangID(PrimaryLanguageID(locale::UserDefaultLangID())));
    } catch (...) {
        return nullptr;
    }
}

TLanguage* TTranslator::TargetLanguage() const noexcept
{
    return TranslateIntoLanguage == trlUser ? UserDefaultLanguage() : LanguageByIdent(TranslateIntoLanguage);
}

namespace {

TLanguage* SourceLanguage(const TTranslator& Translator, TTrvlLanguage Source)
{
    return Source == trlUser ? Translator.UserDefaultLanguage() : Translator.LanguageByIdent(Source);
}

}  // namespace

std::string TTranslator::TranslateString(TTrvlLanguage Source, std::string_view Text) const
{
    const TLanguage* source = SourceLanguage(*this, Source);
    const TLanguageString* entry = source ? source->StringByText(Text) : nullptr;
    const TLanguage* target = entry ? TargetLanguage() : nullptr;
    const TLanguageString* translated = target ? target->StringByGLID(entry->GLID) : nullptr;
    return translated ? translated->Text : std::string(Text);
}

std::string TTranslator::TranslateGLID(std::int32_t GLID, std::string_view Default) const
{
    const TLanguage* target = TargetLanguage();
    const TLanguageString* translated = target ? target->StringByGLID(GLID) : nullptr;
    return translated ? translated->Text : std::string(Default);
}

rtl::TStringList TTranslator::TranslateMemo(TTrvlLanguage Source, const rtl::TStringList& Lines) const
{
    const TLanguage* source = SourceLanguage(*this, Source);
    const TLanguageMemo* entry = source ? source->MemoByText(Lines) : nullptr;
    const TLanguage* target = entry ? TargetLanguage() : nullptr;
    const TLanguageMemo* translated = target ? target->MemoByGLID(entry->GLID) : nullptr;
    return translated ? translated->Lines : Lines;
}

}  // namespace kit
