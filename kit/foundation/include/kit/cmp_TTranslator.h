// cmp_TTranslator: the kit's translator.
//
//   TTranslator          sixteen languages and a target language; translates
//                        texts, memos and whole forms, and gives controls the
//                        target language's font
//   CurrentTranslator    the first translator created, while it lives
//   ApplyLanguageFont    a language's font (or its font rules) on a control
//                        and all its children
//   SetFormFont, SetFormFontInto, TranslateForm, TranslateFormInto
//                        the same through the current translator; without one
//                        they do nothing
//
// How a text is translated: its wording is looked up in a source language's
// table (English for every kit text; letter case does not matter) to find its
// GLID, and the target language's text with that GLID replaces it. A control
// that carries a GLID (cmp_TTranslateControls) skips the lookup. Any missing
// step leaves the text as it was, so with empty tables nothing changes.
//
// Which texts of a form translate: each control's caption and hint, except
// where the caption is a value the user edits (edits, memos, combo boxes,
// spin edits) or a name the program looks pages up by (notebook pages); a
// memo's lines as one block; the items of list boxes, combo boxes and radio
// groups; the column captions of list views; menu items' captions. Other
// components' texts (file names, filters, titles of dialogs) are no display
// texts and stay as they are.
//
// The table, lookup and text operations are portable; everything that takes
// a component, a control or a font exists in the Windows build only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kit/LanguageTable.h"
#include "rtl/Component.h"

namespace vcl {
class TControl;
class TForm;
}  // namespace vcl

namespace kit {

class TTranslator : public rtl::TComponent {
public:
    static constexpr int LanguageCount = 16;

    // Makes the sixteen languages with empty tables; the first translator of
    // the program becomes the current one.
    explicit TTranslator(rtl::TComponent* Owner);
    // Clears CurrentTranslator when it is this one; no other translator
    // becomes current afterwards.
    ~TTranslator() override;

    // The language texts are translated into. trlUser: the user's default
    // language, found at each use. It may change at any time.
    TTrvlLanguage TranslateIntoLanguage = trlUser;

    // --- languages
    TLanguage& lgChineseSimplified() const noexcept { return *languages_[0]; }
    TLanguage& lgCzech() const noexcept { return *languages_[1]; }
    TLanguage& lgDanish() const noexcept { return *languages_[2]; }
    TLanguage& lgEnglish() const noexcept { return *languages_[3]; }
    TLanguage& lgFrench() const noexcept { return *languages_[4]; }
    TLanguage& lgGerman() const noexcept { return *languages_[5]; }
    TLanguage& lgGreek() const noexcept { return *languages_[6]; }
    TLanguage& lgHebrew() const noexcept { return *languages_[7]; }
    TLanguage& lgItalian() const noexcept { return *languages_[8]; }
    TLanguage& lgJapanese() const noexcept { return *languages_[9]; }
    TLanguage& lgKorean() const noexcept { return *languages_[10]; }
    TLanguage& lgPolish() const noexcept { return *languages_[11]; }
    TLanguage& lgPortugese() const noexcept { return *languages_[12]; }
    TLanguage& lgRussian() const noexcept { return *languages_[13]; }
    TLanguage& lgSpanish() const noexcept { return *languages_[14]; }
    TLanguage& lgVietnamese() const noexcept { return *languages_[15]; }

    // In identifier order (trlUser has no language). Index 0 to 15.
    TLanguage& Languages(int Index) const { return *languages_.at(static_cast<size_t>(Index)); }
    // nullptr for trlUser and values without a language.
    TLanguage* LanguageByIdent(TTrvlLanguage Value) const noexcept;
    // The language of the user's default language identifier; nullptr when
    // it cannot be determined.
    TLanguage* UserDefaultLanguage() const noexcept;
    // The language of TranslateIntoLanguage (trlUser: UserDefaultLanguage).
    TLanguage* TargetLanguage() const noexcept;

    // --- texts (Source trlUser: the user's default language)
    // Text in the target language, found through its GLID in Source's table.
    std::string TranslateString(TTrvlLanguage Source, std::string_view Text) const;
    // The target language's text of GLID, or Default.
    std::string TranslateGLID(std::int32_t GLID, std::string_view Default) const;
    // Lines replaced as a whole by the target language's memo of the same
    // GLID as Source's memo with exactly these lines; else a copy of Lines.
    rtl::TStringList TranslateMemo(TTrvlLanguage Source, const rtl::TStringList& Lines) const;

    // --- components and fonts (Windows build)
    // Translates Component's texts and those of every component it owns
    // (forms excepted), from Source. Returns the language the texts are in
    // now: TranslateIntoLanguage when the target table has lines, else Source.
    // While a control's texts change it is hidden (forms and images
    // excepted) and a label does not size itself; both come back afterwards,
    // also when a translation fails.
    TTrvlLanguage TranslateComponent(TTrvlLanguage Source, rtl::TComponent* Component);
    // TranslateComponent into Target; TranslateIntoLanguage is restored.
    TTrvlLanguage TranslateComponentInto(TTrvlLanguage Source, TTrvlLanguage Target, rtl::TComponent* Component);
    // The target language's font on Control and its children; English's when
    // the target table is empty. Nothing without a target language.
    void ApplyFont(vcl::TControl* Control);
    // ApplyFont for Language; TranslateIntoLanguage is restored.
    void ApplyFontInto(TTrvlLanguage Language, vcl::TControl* Control);

private:
    std::array<std::unique_ptr<TLanguage>, LanguageCount> languages_;
};

// The first translator created, while it lives; nullptr before and after.
TTranslator* CurrentTranslator() noexcept;

// Windows build: Language's Font when its FontOverride is on, else its font
// rules (charset, face, and the minimum size as a lower bound), on Control
// and, for a windowed control, on every child control below it. Raises
// "Unrecognized language" for a language without rules.
void ApplyLanguageFont(vcl::TControl& Control, TLanguage& Language);

// Windows build, through CurrentTranslator; each does nothing (and returns
// its language argument) without a current translator.
void SetFormFont(vcl::TForm* Form);
void SetFormFontInto(TTrvlLanguage Language, vcl::TForm* Form);
TTrvlLanguage TranslateForm(TTrvlLanguage Source, vcl::TForm* Form);
TTrvlLanguage TranslateFormInto(TTrvlLanguage Source, TTrvlLanguage Target, vcl::TForm* Form);

}  // namespace kit
