// The translator's text operations and the current translator.
#include "kit/cmp_TTranslator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit/TranslateText.h"

namespace {

using kit::TTranslator;

// Builds a string list by letting SetText split the text into lines, which is the block form
// TranslateMemo takes and returns.
rtl::TStringList Lines(std::string_view text)
{
    rtl::TStringList lines;
    lines.SetText(text);
    return lines;
}

// English, German and French tables of the same GLIDs; French lacks 6.
class Translator : public ::testing::Test {
protected:
    // Each table line "GLID;text" gives one string. "#28" opens a memo block that runs up to the
    // lone "#". German lacks GLID 7, and French lacks both 6 and 7. The French memo has two lines
    // where the English one has one.
    void SetUp() override
    {
        t.lgEnglish().Strings().SetText("5;Next >\n6;Cancel\n7;Only English\n#28\nSelect the components\n#");
        t.lgGerman().Strings().SetText("5;Weiter >\n6;Abbrechen\n#28\nKomponenten wählen\n#");
        t.lgFrench().Strings().SetText("5;Suivant >\n#28\nChoisissez\nles composants\n#");
    }
    // Built with no owner. As the only translator alive while a fixture test runs, it becomes the
    // current one, which the TranslateText test asserts.
    TTranslator t{nullptr};
};

// Each language object must sit at the index given by this list, point back to t, and be the
// object LanguageByIdent returns. trlUser has no table, and it is also the target a new translator
// starts with.
TEST_F(Translator, SixteenLanguagesInIdentifierOrder)
{
    const kit::TTrvlLanguage expected[TTranslator::LanguageCount] = {kit::trlChineseSimplified,
                                                                     kit::trlCzech,
                                                                     kit::trlDanish,
                                                                     kit::trlEnglish,
                                                                     kit::trlFrench,
                                                                     kit::trlGerman,
                                                                     kit::trlGreek,
                                                                     kit::trlHebrew,
                                                                     kit::trlItalian,
                                                                     kit::trlJapanese,
                                                                     kit::trlKorean,
                                                                     kit::trlPolish,
                                                                     kit::trlPortugese,
                                                                     kit::trlRussian,
                                                                     kit::trlSpanish,
                                                                     kit::trlVietnamese};
    for (int i = 0; i < TTranslator::LanguageCount; ++i) {
        EXPECT_EQ(t.Languages(i).LanguageIdent(), expected[i]);
        EXPECT_EQ(t.Languages(i).Translator(), &t);
        EXPECT_EQ(t.LanguageByIdent(expected[i]), &t.Languages(i));
    }
    EXPECT_EQ(&t.lgVietnamese(), t.LanguageByIdent(kit::trlVietnamese));
    EXPECT_EQ(t.LanguageByIdent(kit::trlUser), nullptr);
    EXPECT_EQ(t.TranslateIntoLanguage, kit::trlUser);
}

// The text is looked up in the source table to get its GLID, and the target table's text for that
// GLID is returned. If either lookup misses, the input comes back unchanged. For example, "NEXT >"
// matches English GLID 5 regardless of case, and German 5 gives "Weiter >".
TEST_F(Translator, TranslateStringFindsTheGLIDInTheSourceTable)
{
    const struct {
        kit::TTrvlLanguage source;
        kit::TTrvlLanguage target;
        const char* text;
        const char* expected;
    } cases[] = {
        {kit::trlEnglish, kit::trlGerman, "Next >", "Weiter >"},
        {kit::trlEnglish, kit::trlGerman, "NEXT >", "Weiter >"},            // letter case does not matter
        {kit::trlEnglish, kit::trlGerman, "Finish", "Finish"},              // not in the source table
        {kit::trlEnglish, kit::trlGerman, "Only English", "Only English"},  // not in the target table
        {kit::trlEnglish, kit::trlFrench, "Cancel", "Cancel"},
        {kit::trlEnglish, kit::trlSpanish, "Next >", "Next >"},     // empty target table
        {kit::trlGerman, kit::trlFrench, "Weiter >", "Suivant >"},  // from German texts
        {kit::trlEnglish, kit::trlFrench, "Weiter >", "Weiter >"},  // a German text is no English one
        {kit::trlSpanish, kit::trlGerman, "Next >", "Next >"},      // empty source table
        {kit::trlGerman, kit::trlEnglish, "Abbrechen", "Cancel"},
    };
    for (const auto& c : cases) {
        // The target is the public TranslateIntoLanguage field, not a parameter, so it must be set
        // before each call.
        t.TranslateIntoLanguage = c.target;
        EXPECT_EQ(t.TranslateString(c.source, c.text), c.expected) << c.text << " into " << int(c.target);
    }
}

// The default comes back whenever the target lacks the GLID. That covers French 6, a GLID no table
// holds (99), and the empty Spanish table.
TEST_F(Translator, TranslateGLIDTakesTheTargetTextOrTheDefault)
{
    const struct {
        kit::TTrvlLanguage target;
        std::int32_t glid;
        const char* expected;
    } cases[] = {
        {kit::trlGerman, 5, "Weiter >"},
        {kit::trlFrench, 6, "default"},
        {kit::trlGerman, 99, "default"},
        {kit::trlSpanish, 5, "default"},
    };
    for (const auto& c : cases) {
        t.TranslateIntoLanguage = c.target;
        EXPECT_EQ(t.TranslateGLID(c.glid, "default"), c.expected) << c.glid;
    }
}

// A memo block is matched against the source table's memos and replaced by the target's whole
// block, whatever the line count.
TEST_F(Translator, TranslateMemoReplacesTheWholeBlock)
{
    t.TranslateIntoLanguage = kit::trlFrench;
    EXPECT_EQ(t.TranslateMemo(kit::trlEnglish, Lines("Select the components")).Join("|"), "Choisissez|les composants");
    EXPECT_EQ(t.TranslateMemo(kit::trlGerman, Lines("Komponenten wählen")).Join("|"), "Choisissez|les composants");
    // A memo is found only by its exact lines.
    EXPECT_EQ(t.TranslateMemo(kit::trlEnglish, Lines("select the components")).Join("|"), "select the components");
    // An extra line means the block no longer matches memo 28, so it is returned as given.
    EXPECT_EQ(t.TranslateMemo(kit::trlEnglish, Lines("Select the components\nmore")).Join("|"),
              "Select the components|more");
    t.TranslateIntoLanguage = kit::trlSpanish;
    EXPECT_EQ(t.TranslateMemo(kit::trlEnglish, Lines("Select the components")).Join("|"), "Select the components");
}

// TranslateText uses the current translator with English as the source. "Weiter >" is only in the
// German table, so it is left alone.
TEST_F(Translator, KitMessagesGoThroughTheCurrentTranslator)
{
    ASSERT_EQ(kit::CurrentTranslator(), &t);
    t.TranslateIntoLanguage = kit::trlGerman;
    EXPECT_EQ(kit::TranslateText("Cancel"), "Abbrechen");
    EXPECT_EQ(kit::TranslateText("Weiter >"), "Weiter >") << "kit messages are English texts";
    t.TranslateIntoLanguage = kit::trlSpanish;
    EXPECT_EQ(kit::TranslateText("Cancel"), "Cancel");
}

// There is no fixture here, so no translator exists at the start. The first one made becomes
// current, and the second does not replace it, even after the first is gone.
TEST(CurrentTranslator, IsTheFirstTranslatorWhileItLives)
{
    EXPECT_EQ(kit::CurrentTranslator(), nullptr);
    auto first = std::make_unique<TTranslator>(nullptr);
    auto second = std::make_unique<TTranslator>(nullptr);
    EXPECT_EQ(kit::CurrentTranslator(), first.get());

    first.reset();
    EXPECT_EQ(kit::CurrentTranslator(), nullptr) << "the second translator does not take over";
    EXPECT_EQ(kit::TranslateText("Cancel"), "Cancel");

    // The next translator made finds no current one and becomes it; one
    // freed by its owner clears it too.
    {
        // third is never deleted by the test. Its owner's destruction at the end of the block
        // frees it, and the check after the block shows this clears the current translator.
        rtl::TComponent owner(nullptr);
        auto* third = new TTranslator(&owner);
        EXPECT_EQ(kit::CurrentTranslator(), third);
    }
    EXPECT_EQ(kit::CurrentTranslator(), nullptr);
}

}  // namespace
