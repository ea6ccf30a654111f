/*
 * Checks the kit::version lookup tables against known values. It covers language enumerators to
 * numeric language codes, character sets to code pages, and the version-resource string-table path
 * built from both. It also covers the OS, type and subtype texts for file flags, and the dotted
 * version text made from two 32-bit words. Each test calls free functions only and shares no state
 * with the others. Each also pins what happens outside the tables: an exception, an "Unknown"
 * text, or an empty text.
 */
#include "kit/VersionTables.h"

#include <gtest/gtest.h>

#include "rtl/Exception.h"

namespace {

using kit::version::TCharacterSet;
using kit::version::TLanguage;
namespace version = kit::version;

TEST(KitVersionTables, LanguageCodes)
{
    const struct {
        TLanguage language;
        unsigned code;
    } cases[] = {
        {TLanguage::lnArabic, 0x0401},
        {TLanguage::lnGerman, 0x0407},
        {TLanguage::lnUSEnglish, 0x0409},
        {TLanguage::lnBahasa, 0x0421},
        {TLanguage::lnSimplifiedChinese, 0x0804},
        {TLanguage::lnSwissGerman, 0x0807},
        {TLanguage::lnUKEnglish, 0x0809},
        {TLanguage::lnMexicanSpanish, 0x080A},
        {TLanguage::lnBelgianFrench, 0x080C},
        {TLanguage::lnSwissItalian, 0x0810},
        {TLanguage::lnBelgianDutch, 0x0813},
        {TLanguage::lnNorwegianNynorsk, 0x0814},
        {TLanguage::lnPortuguese, 0x0816},
        {TLanguage::lnSerboCroatian, 0x081A},
        {TLanguage::lnCanadianFrench, 0x0C0C},
        {TLanguage::lnSwissFrench, 0x100C},
    };
    // lnBahasa maps to 0x0421, which is 32 above 0x0401. The second loop therefore also fixes its
    // ordinal at 32 and requires no gap before it.
    for (const auto& c : cases)
        EXPECT_EQ(version::LanguageCode(c.language), c.code) << static_cast<int>(c.language);
    // Every ordinal of the first block maps one to one.
    for (int i = 0; i <= static_cast<int>(TLanguage::lnBahasa); ++i)
        EXPECT_EQ(version::LanguageCode(static_cast<TLanguage>(i)), 0x0401 + i);
    // Ordinal 45 lies outside the enumeration, so the lookup must throw rather than return a code.
    try {
        version::LanguageCode(static_cast<TLanguage>(45));
        ADD_FAILURE() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "");
    }
}

TEST(KitVersionTables, CharacterSetCodes)
{
    // Indexed by ordinal 0 to 11. Ordinal 12 is past the end and must throw.
    const unsigned expected[] = {0, 932, 949, 950, 1200, 1250, 1251, 1252, 1253, 1254, 1255, 1256};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(version::CharacterSetCode(static_cast<TCharacterSet>(i)), expected[i]) << i;
    EXPECT_EQ(version::CharacterSetCode(TCharacterSet::csMultilingual), 1252);
    EXPECT_THROW(version::CharacterSetCode(static_cast<TCharacterSet>(12)), rtl::Exception);
}

TEST(KitVersionTables, StringTablePath)
{
    // The path holds the language code and then the code page, each as four upper-case hex digits.
    // For example, 0x0409 and 1252 (0x04E4) give 040904E4, and a code page of 0 gives 0000.
    EXPECT_EQ(version::StringTablePath(TLanguage::lnUSEnglish, TCharacterSet::csMultilingual),
              "\\StringFileInfo\\040904E4\\");
    EXPECT_EQ(version::StringTablePath(TLanguage::lnGerman, TCharacterSet::csUnicode), "\\StringFileInfo\\040704B0\\");
    EXPECT_EQ(version::StringTablePath(TLanguage::lnSwissFrench, TCharacterSet::csASCII),
              "\\StringFileInfo\\100C0000\\");
}

TEST(KitVersionTables, FileOSTexts)
{
    const struct {
        std::uint32_t os;
        const char* text;
    } cases[] = {
        {0x1, "Windows 3.0 or later"},
        {0x4, "32 bit Windows"},
        {0x10000, "MS-Dos"},
        {0x10004, "32 bit Windows with MS-Dos"},
        {0x30003, "32 bit OS/2 with Presentation Manager"},
        {0x40000, "Windows NT"},
        {0x40004, "Windows NT with 32 bit Windows"},
        {0, "Unknown"},
        {0x5, "Unknown"},
        {0x50000, "Unknown"},
    };
    // Only the listed combinations have texts; 0, 0x5 and 0x50000 fall to "Unknown".
    for (const auto& c : cases)
        EXPECT_EQ(version::FileOSText(c.os), c.text) << std::hex << c.os;
}

TEST(KitVersionTables, FileTypeAndSubTypeTexts)
{
    // Types 6 and 0 have no name and give "Unknown".
    EXPECT_EQ(version::FileTypeText(1), "Application");
    EXPECT_EQ(version::FileTypeText(2), "Dynamic-Link Library");
    EXPECT_EQ(version::FileTypeText(5), "Virtual Device Driver");
    EXPECT_EQ(version::FileTypeText(6), "Unknown");
    EXPECT_EQ(version::FileTypeText(7), "Static-Link Library");
    EXPECT_EQ(version::FileTypeText(0), "Unknown");
    const struct {
        std::uint32_t type, sub;
        const char* text;
    } cases[] = {
        {3, 1, "Printer"}, {3, 9, "Sound"},    {3, 10, "Communications"}, {3, 11, "Unknown"}, {3, 0, "Unknown"},
        {4, 1, "Raster"},  {4, 3, "TrueType"}, {4, 4, "Unknown"},         {1, 1, ""},         {2, 3, ""},
        {0, 0, ""},
    };
    // Only types 3 and 4 have subtype texts, with "Unknown" for unlisted subtypes. Any other type
    // gives an empty text whatever the subtype.
    for (const auto& c : cases)
        EXPECT_EQ(version::FileSubTypeText(c.type, c.sub), c.text) << c.type << "/" << c.sub;
}

TEST(KitVersionTables, VersionText)
{
    EXPECT_EQ(version::VersionText(0x00010002, 0x00030004), "1.2.3.4");
    EXPECT_EQ(version::VersionText(0xFFFF0000, 0x0000FFFF), "65535.0.0.65535");
}

}  // namespace
