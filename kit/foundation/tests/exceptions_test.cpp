#include "kit/exceptions_Tarvel.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "kit/TranslateText.h"

namespace {

// A German table as a translator would hold it.
std::string German(std::string_view text)
{
    static const std::map<std::string, std::string, std::less<>> table = {
        {"Cannot open %s", "Kann %s nicht öffnen"},
        {"Setup failed", "Setup fehlgeschlagen"},
        {"%d files of %s", "%s: %d Dateien"},  // placeholders that do not fit
    };
    const auto it = table.find(text);
    return it == table.end() ? std::string(text) : it->second;
}

class KitTranslatedExceptions : public ::testing::Test {
protected:
    void SetUp() override { kit::CurrentTextTranslation = &German; }
    void TearDown() override { kit::CurrentTextTranslation = nullptr; }
};

TEST(KitExceptions, WithoutTranslatorTextsStayEnglish)
{
    EXPECT_EQ(kit::TranslateText("Setup failed"), "Setup failed");
    EXPECT_STREQ(kit::IEInstall("Setup failed").what(), "Setup failed");
    EXPECT_EQ(kit::IEPathSpecifier(kit::fmt, "Cannot open %s", {"a.txt"}).Message(), "Cannot open a.txt");
}

TEST_F(KitTranslatedExceptions, MessageAndTemplateAreTranslatedBeforeFormatting)
{
    EXPECT_EQ(kit::IEInstall("Setup failed").Message(), "Setup fehlgeschlagen");
    EXPECT_EQ(kit::IEFileContainer(kit::fmt, "Cannot open %s", {"a.txt"}).Message(), "Kann a.txt nicht öffnen");
    // A template the language lacks is formatted in English.
    EXPECT_EQ(kit::IEInstall(kit::fmt, "Cannot read %s", {"b"}).Message(), "Cannot read b");
}

TEST_F(KitTranslatedExceptions, TranslatedTemplateThatDoesNotFitFallsBackToEnglish)
{
    EXPECT_EQ(kit::IEInstall(kit::fmt, "%d files of %s", {3, "disk"}).Message(), "3 files of disk");
}

TEST_F(KitTranslatedExceptions, OnlyTheIExceptionFamilyTranslates)
{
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
    static_assert(!std::is_base_of_v<kit::IException, kit::IENetList>);
    static_assert(std::is_base_of_v<kit::ENIL, kit::IENetList>);
    static_assert(!std::is_base_of_v<kit::ECustomTarvelAbnormal, kit::EAI>);
    static_assert(!std::is_base_of_v<kit::ECustomTarvelAbnormal, kit::EIRCannotWriteValue>);
}

}  // namespace
