// The facts of each language: its Windows primary language id, its font
// charset, and the face name and minimum size of its font rules.
#include <array>

#include "kit/LanguageTable.h"
#include "rtl/Exception.h"

namespace kit {
namespace {

struct TLanguageFacts {
    std::uint16_t PrimaryLangID;  // 0: none of its own
    std::uint8_t Charset;
    std::string_view FaceBytes;
    int MinimumSize;
};

using namespace std::string_view_literals;

// Indexed by TTrvlLanguage. The East Asian face names are byte strings in
// their own code pages, stored exactly as fonts take them: a Big5 name cut to
// seven bytes (the eighth byte of its last character is missing), the
// Shift-JIS name of the Japanese UI font and the Korean (code page 949) name
// of the Korean one.
constexpr std::array<TLanguageFacts, 17> kFacts = {{
    {0x04, 134, "\xB7\x73\xB2\xD3\xA9\xFA\xC5"sv, 9},  // trlChineseSimplified
    {0x05, 238, "Arial"sv, 8},                         // trlCzech
    {0x06, 0, "Arial"sv, 8},                           // trlDanish
    {0x00, 0, "Arial"sv, 8},                           // trlEnglish: every id not listed
    {0x0C, 0, "Arial"sv, 8},                           // trlFrench
    {0x07, 0, "MS Sans Serif"sv, 8},                   // trlGerman
    {0x08, 0, "SGreek"sv, 8},                          // trlGreek
    {0x0D, 177, "Arial"sv, 8},                         // trlHebrew: Arial carries Hebrew letters
    {0x10, 0, "Arial"sv, 8},                           // trlItalian
    {0x11, 128, "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E"sv, 9},  // trlJapanese
    {0x12, 129, "\xB9\xD9\xC5\xC1"sv, 9},                                              // trlKorean
    {0x15, 238, "Arial"sv, 8},                                                         // trlPolish
    {0x16, 238, "Arial"sv, 8},                                                         // trlPortugese
    {0x19, 204, "Arial"sv, 8},                                                         // trlRussian
    {0x0A, 0, "Arial"sv, 8},                                                           // trlSpanish
    {0x00, 0, ""sv, 0},                                                                // trlUser: no facts
    {0x2A, 163, "Arial"sv, 8},                                                         // trlVietnamese
}};

const TLanguageFacts& FactsOf(TTrvlLanguage Language)
{
    const unsigned value = static_cast<unsigned>(Language) % 128;
    if (value == trlUser || value >= kFacts.size())
        throw rtl::Exception(std::string("Unrecognized language"));
    return kFacts[value];
}

}  // namespace

TTrvlLanguage LanguageFromLangID(std::uint16_t PrimaryLangID) noexcept
{
    for (std::size_t i = 0; i < kFacts.size(); ++i)
        if (kFacts[i].PrimaryLangID != 0 && kFacts[i].PrimaryLangID == PrimaryLangID)
            return static_cast<TTrvlLanguage>(i);
    return trlEnglish;
}

std::uint8_t LanguageCharset(TTrvlLanguage Language) { return FactsOf(Language).Charset; }

rtl::TCodePage LanguageCodePage(TTrvlLanguage Language)
{
    // The ANSI code page Windows pairs with each font charset.
    switch (LanguageCharset(Language)) {
    case 128: return 932;   // Shift-JIS
    case 129: return 949;   // Korean
    case 134: return 936;   // simplified Chinese
    case 163: return 1258;  // Vietnamese
    case 177: return 1255;  // Hebrew
    case 204: return 1251;  // Cyrillic
    case 238: return 1250;  // Central European
    default: return rtl::cpWindows1252;
    }
}

TLanguageFontRule LanguageFontRule(TTrvlLanguage Language)
{
    const TLanguageFacts& facts = FactsOf(Language);
    return {facts.FaceBytes, facts.MinimumSize};
}

}  // namespace kit
