/*
 * Tests the kit exception classes. IException-family messages and format templates go through the
 * current translator before formatting. A translated template is used only when SamePlaceholders
 * finds it takes the same arguments as the English one. Other exception families keep their
 * English text, and the class tree decides which handler catches each class. The fixture installs
 * English and German tables whose GLIDs 3 to 5 have placeholders that deliberately do not fit.
 */
#include "kit/exceptions_Tarvel.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "kit/TranslateText.h"
#include "kit/cmp_TTranslator.h"

namespace {

// A translator with an English and a German table, the current one while the
// test runs.
class KitTranslatedExceptions : public ::testing::Test {
protected:
    // Translating into German. The assertion stops the tests if another translator is already
    // current, since the messages would then not go through these tables.
    void SetUp() override
    {
        translator_.lgEnglish().Strings().SetText("1;Cannot open %s\n"
                                                  "2;Setup failed\n"
                                                  "3;%d files of %s\n"
                                                  "4;%s copied to %s\n"
                                                  "5;Disk %d of %d\n");
        translator_.lgGerman().Strings().SetText("1;Kann %s nicht öffnen\n"
                                                 "2;Setup fehlgeschlagen\n"
                                                 "3;%s: %d Dateien\n"  // placeholders that do not fit
                                                 "4;nach %1:s kopiert: %0:s\n"
                                                 "5;Diskette %d\n");  // one argument left out
        translator_.TranslateIntoLanguage = kit::trlGerman;
        ASSERT_EQ(kit::CurrentTranslator(), &translator_);
    }
    kit::TTranslator translator_{nullptr};
};

// With no translator alive, texts pass through unchanged, and what() carries the same message as
// Message().
TEST(KitExceptions, WithoutTranslatorTextsStayEnglish)
{
    EXPECT_EQ(kit::TranslateText("Setup failed"), "Setup failed");
    EXPECT_STREQ(kit::IEInstall("Setup failed").what(), "Setup failed");
    EXPECT_EQ(kit::IEPathSpecifier(kit::fmt, "Cannot open %s", {"a.txt"}).Message(), "Cannot open a.txt");
}

// "Setup failed" is found as English GLID 2, and German GLID 2 replaces it. The template is
// translated first and the argument filled in afterwards.
TEST_F(KitTranslatedExceptions, MessageAndTemplateAreTranslatedBeforeFormatting)
{
    EXPECT_EQ(kit::IEInstall("Setup failed").Message(), "Setup fehlgeschlagen");
    EXPECT_EQ(kit::IEFileContainer(kit::fmt, "Cannot open %s", {"a.txt"}).Message(), "Kann a.txt nicht öffnen");
    // A template the language lacks is formatted in English.
    EXPECT_EQ(kit::IEInstall(kit::fmt, "Cannot read %s", {"b"}).Message(), "Cannot read b");
}

// GLID 3 swaps %s and %d, and GLID 5 drops one %d, so both fall back to the English template. GLID
// 4 uses indexed placeholders %1:s and %0:s, which take the same two strings, so the German text
// is used with the arguments reordered.
TEST_F(KitTranslatedExceptions, TranslatedTemplateIsUsedOnlyWhenItTakesTheSameArguments)
{
    const struct {
        const char* english;
        std::initializer_list<rtl::FormatArg> args;
        const char* expected;
    } cases[] = {
        {"%d files of %s", {3, "disk"}, "3 files of disk"},                  // other kinds in the places
        {"%s copied to %s", {"a.txt", "C:\\"}, "nach C:\\ kopiert: a.txt"},  // reordered by index
        {"Disk %d of %d", {2, 5}, "Disk 2 of 5"},                            // an argument left out
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::IEInstall(kit::fmt, c.english, c.args).Message(), c.expected) << c.english;
}

// Placeholders are compared by argument index and kind. "%1:d: %0:s" matches "%s of %d", while an
// extra, missing or swapped kind does not. "%%" is a literal and is ignored, while a trailing "%"
// and an unknown "%q" both count as a mismatch.
TEST(KitTemplates, SamePlaceholders)
{
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"%s of %d", "%s von %d", true},
        {"%s of %d", "%1:d: %0:s", true},
        {"%s of %d", "%-10s von %5d", true},  // width and precision do not matter
        {"%s of %d", "%d von %s", false},
        {"%s of %d", "%s", false},
        {"%s of %d", "%s %d %s", false},
        {"100%% of %s", "%s zu 100%%", true},
        {"%s", "%s %", false},  // malformed
        {"%s", "%q", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::SamePlaceholders(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST_F(KitTranslatedExceptions, OnlyTheIExceptionFamilyTranslates)
{
    // The German table has "Setup failed", yet these classes keep the English text. EAIUserAbort
    // carries its own fixed English message.
    EXPECT_EQ(kit::EAPIRoutines(std::string("Setup failed")).Message(), "Setup failed");
    EXPECT_EQ(kit::EIRCannotWriteValue(std::string("Setup failed")).Message(), "Setup failed");
    EXPECT_EQ(kit::EAIUserAbort().Message(), "Installation aborted by the user");
}

TEST(KitExceptions, TreeAsTheKitCatchesIt)
{
    // Handlers catch by branch: a user abort is an EAI, not an abnormal error;
    // an IE class is an abnormal error; the net-list error is no IException.
    EXPECT_THROW(throw kit::EAIUserAbort(), kit::EAI);
    EXPECT_THROW(throw kit::EAICannotExpandInstallDirMV(std::string("x")), kit::EAI);
    EXPECT_THROW(throw kit::IEfcDuplicateFile("x"), kit::IEFileContainer);
    EXPECT_THROW(throw kit::IEInstallNetLocNil("x"), kit::IEInstall);
    EXPECT_THROW(throw kit::IEFileRel_NoNetLocation("x"), kit::IEFileRelated);
    EXPECT_THROW(throw kit::IEShellLinkGroup("x"), kit::ECustomTarvelAbnormal);
    EXPECT_THROW(throw kit::EtrcDiskFull(std::string("x")), kit::ETrvlCompress);
    EXPECT_THROW(throw kit::EAPIRoutines(std::string("x")), kit::ETarvelAbnormal);
    EXPECT_THROW(throw kit::ENIL_FTPSetDir(std::string("x")), kit::ENIL_FTP);
    EXPECT_THROW(throw kit::ENIL_HTTPSendRequest(std::string("x")), kit::ENIL);
    // These are compile-time checks. IENetList derives from ENIL but not from IException. EAI and
    // EIRCannotWriteValue do not derive from ECustomTarvelAbnormal, so handlers for that branch
    // never catch them.
    static_assert(!std::is_base_of_v<kit::IException, kit::IENetList>);
    static_assert(std::is_base_of_v<kit::ENIL, kit::IENetList>);
    static_assert(!std::is_base_of_v<kit::ECustomTarvelAbnormal, kit::EAI>);
    static_assert(!std::is_base_of_v<kit::ECustomTarvelAbnormal, kit::EIRCannotWriteValue>);
}

}  // namespace
