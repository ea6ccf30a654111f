// The tables of the version reader that need no file: languages and character
// sets of a version resource's string table, the texts for the file's OS, type
// and subtype, and the dotted version text.
//
//   TLanguage, TCharacterSet     the string table to read
//   LanguageCode, CharacterSetCode
//   StringTablePath              "\StringFileInfo\040904E4\" for the defaults
//   FileOSText, FileTypeText, FileSubTypeText, VersionText
#pragma once

#include <cstdint>
#include <string>

// In a namespace of their own: the translator's language class is also
// called TLanguage.
namespace kit::version {

// The language half of a string table, each standing for a Windows language
// identifier (LanguageCode). Not the translator's language list.
enum class TLanguage : std::uint8_t {
    lnArabic,
    lnBulgarian,
    lnCatalan,
    lnTraditionalChinese,
    lnCzech,
    lnDanish,
    lnGerman,
    lnGreek,
    lnUSEnglish,
    lnCastilianSpanish,
    lnFinnish,
    lnFrench,
    lnHebrew,
    lnHungarian,
    lnIcelandic,
    lnItalian,
    lnJapanese,
    lnKorean,
    lnDutch,
    lnNorwegianBokmal,
    lnPolish,
    lnBrazilianPortuguese,
    lnRhaetoRomanic,
    lnRomanian,
    lnRussian,
    lnCroatoSerbian,
    lnSlovak,
    lnAlbanian,
    lnSwedish,
    lnThai,
    lnTurkish,
    lnUrdu,
    lnBahasa,
    lnSimplifiedChinese,
    lnSwissGerman,
    lnUKEnglish,
    lnMexicanSpanish,
    lnBelgianFrench,
    lnSwissItalian,
    lnBelgianDutch,
    lnNorwegianNynorsk,
    lnPortuguese,
    lnSerboCroatian,
    lnCanadianFrench,
    lnSwissFrench,
};

// The character-set half of a string table, each standing for a code page.
enum class TCharacterSet : std::uint8_t {
    csASCII,
    csJapan,
    csKorea,
    csTaiwan,
    csUnicode,
    csLatin2,
    csCyrillic,
    csMultilingual,
    csGreek,
    csTurkish,
    csHebrew,
    csArabic,
};

// The Windows language identifier of Language. A value outside the
// enumeration raises rtl::Exception with an empty message.
std::uint16_t LanguageCode(TLanguage Language);

// The code page number of CharacterSet; outside the enumeration as above.
std::uint16_t CharacterSetCode(TCharacterSet CharacterSet);

// "\StringFileInfo\" + language and code page as four upper-case hex digits
// each + "\".
std::string StringTablePath(TLanguage Language, TCharacterSet CharacterSet);

// Texts for the fields of the fixed file information.
std::string FileOSText(std::uint32_t FileOS);
std::string FileTypeText(std::uint32_t FileType);
// Empty for every file type but drivers (3) and fonts (4).
std::string FileSubTypeText(std::uint32_t FileType, std::uint32_t FileSubType);

// "a.b.c.d" from the two double words of a version, most significant first.
std::string VersionText(std::uint32_t MostSignificant, std::uint32_t LeastSignificant);

}  // namespace kit::version
