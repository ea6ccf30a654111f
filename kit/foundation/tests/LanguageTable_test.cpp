// Language tables: what a table text parses into, the parser's errors, when
// a table is parsed again, the lookups and the facts of each language.
#include "kit/LanguageTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/Exception.h"
#include "rtl/Streams.h"

namespace {

using kit::TLanguage;

// The parsed entries of a language as one readable text:
//   "S5@0=Next >" a string of GLID 5 defined on line 0
//   "M28@2=a|b"   a memo of GLID 28 opened on line 2 with lines a and b
std::string Entries(const TLanguage& language)
{
    // All string entries are printed before all memo entries, whatever their places in the table.
    // A memo defined above a string therefore still prints after it, as in the "#28" case of the
    // first test.
    std::string out;
    for (int i = 0; i < language.StringEntryCount(); ++i) {
        const auto& e = language.StringEntries(i);
        out += "S" + std::to_string(e.GLID) + "@" + std::to_string(e.Line) + "=" + e.Text + " ";
    }
    for (int i = 0; i < language.MemoEntryCount(); ++i) {
        const auto& e = language.MemoEntries(i);
        out += "M" + std::to_string(e.GLID) + "@" + std::to_string(e.Line) + "=" + e.Lines.Join("|") + " ";
    }
    // Each entry leaves a blank behind it; dropping the last one makes a language without entries
    // give exactly "", which several tests expect.
    if (!out.empty())
        out.pop_back();
    return out;
}

// Splits a text into lines with the same SetText the language's own list uses. The stored table
// text can then be compared with the input split the same way.
rtl::TStringList Lines(std::string_view text)
{
    rtl::TStringList lines;
    lines.SetText(text);
    return lines;
}

TEST(LanguageTable, TableTextParsesIntoEntries)
{
    const std::string long300(300, 'x');
    const struct {
        std::string table;
        std::string entries;
    } cases[] = {
        {"4;< Previous\n5;Next >", "S4@0=< Previous S5@1=Next >"},
        {"  5;Next >  \n\n\t\n* comment\n6;Cancel", "S5@0=Next > S6@4=Cancel"},
        {"5; Next >;ignored", "S5@0= Next >"},  // leading blank kept, text ends at the 2nd ';'
        {"-3;minus\n+7;plus", "S-3@0=minus S7@1=plus"},
        {"#28;ignored\n  first  \n* comment inside\n\nsecond\n#\n5;Next >", "S5@6=Next > M28@0=first|second"},
        {"#10\nin a memo #11 stays a line\n#", "M10@0=in a memo #11 stays a line"},
        {"5;a\n5;b", "S5@0=a S5@1=b"},  // duplicates stay
        {"#12\nnever closed\n5;still a memo line", ""},
        {"1;" + long300, "S1@0=" + std::string(255, 'x')},
        {"1;" + std::string(254, 'x') + "\xC3\xA4\xC3\xB6", "S1@0=" + std::string(254, 'x') + "\xC3\xA4"},
        {"", ""},
    };
    // A fresh language for every case, so entries from an earlier table cannot leak into the next
    // result.
    for (const auto& c : cases) {
        TLanguage language(nullptr, kit::trlGerman);
        language.Strings().SetText(c.table);
        EXPECT_EQ(Entries(language), c.entries) << c.table;
    }
}

// The index in each message counts lines from 0, blank ones included, so "1;ok\n\n  5  " reports
// the 2'th string. A GLID that is not a plain optionally signed number that fits adds " or .GLID;"
// to the message; a missing text or ';' does not.
TEST(LanguageTable, MalformedTableRaisesAndKeepsNoEntries)
{
    const char* const a = "does not have the proper format of GLID;Text";
    const struct {
        std::string table;
        std::string message;
    } cases[] = {
        {"1;ok\n5;", std::string("The 1'th string (5;) ") + a},
        {"1;ok\n\n  5  ", std::string("The 2'th string (5) ") + a},
        {"5;   ;text", std::string("The 0'th string (5;   ;text) ") + a},
        {";text", std::string("The 0'th string (;text) ") + a},
        {"#;x", std::string("The 0'th string (#;x) ") + a},
        {"1;ok\nabc;Text", std::string("The 1'th string (abc;Text) ") + a + " or .GLID;"},
        {"5 ;Text", std::string("The 0'th string (5 ;Text) ") + a + " or .GLID;"},
        {"0x10;Text", std::string("The 0'th string (0x10;Text) ") + a + " or .GLID;"},
        {"+-1;Text", std::string("The 0'th string (+-1;Text) ") + a + " or .GLID;"},
        {"99999999999;Text", std::string("The 0'th string (99999999999;Text) ") + a + " or .GLID;"},
        {"#x1\nline\n#", std::string("The 0'th string (#x1) ") + a + " or .GLID;"},
        {"1;ok\n#10\nline\n#\n  #  ", "Found the end of memo marker # at line 4. Was not in a memo however"},
    };
    for (const auto& c : cases) {
        TLanguage language(nullptr, kit::trlGerman);
        try {
            language.Strings().SetText(c.table);
            ADD_FAILURE() << c.table << ": no error";
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // After the error the entries are empty rather than holding the lines that parsed before
        // the bad one.
        EXPECT_EQ(Entries(language), "") << c.table;
        // The bad text is still stored line for line; only the parsed entries are dropped.
        EXPECT_EQ(language.Strings().Text(), Lines(c.table).Text()) << "the table text stays as given";
    }
}

// Every change of the text re-parses it, so the entries never lag behind.
TEST(LanguageTable, EveryChangeParsesTheTableAgain)
{
    // Each kind of edit below re-parses the list. Line numbers follow the current positions, so a
    // reorder renumbers the "@" values.
    TLanguage language(nullptr, kit::trlGerman);
    auto& lines = language.Strings();

    lines.Add("5;Next >");
    lines.Add("6;Cancel");
    EXPECT_EQ(Entries(language), "S5@0=Next > S6@1=Cancel");
    lines.Insert(0, "4;< Previous");
    EXPECT_EQ(Entries(language), "S4@0=< Previous S5@1=Next > S6@2=Cancel");
    lines.Delete(1);  // the deleted translation no longer applies
    EXPECT_EQ(Entries(language), "S4@0=< Previous S6@1=Cancel");
    lines.SetStrings(1, "6;Abbrechen");
    EXPECT_EQ(Entries(language), "S4@0=< Previous S6@1=Abbrechen");
    lines.Move(0, 1);
    EXPECT_EQ(Entries(language), "S6@0=Abbrechen S4@1=< Previous");
    lines.Exchange(0, 1);
    EXPECT_EQ(Entries(language), "S4@0=< Previous S6@1=Abbrechen");

    // A line that breaks the table empties the entries; the line stays and
    // the next change that mends the table brings them back.
    EXPECT_THROW(lines.Add("oops"), rtl::Exception);
    // The failing Add still stored "oops" as the third line, which is why Delete(2) is what mends
    // the table.
    EXPECT_EQ(lines.Count(), 3);
    EXPECT_EQ(Entries(language), "");
    lines.Delete(2);
    EXPECT_EQ(Entries(language), "S4@0=< Previous S6@1=Abbrechen");

    // With AutoParse off changes wait for the next parse.
    language.AutoParse = false;
    lines.Add("7;Weiter");
    EXPECT_EQ(Entries(language), "S4@0=< Previous S6@1=Abbrechen");
    language.AutoParse = true;
    // ParseStrings brings the entries up to date with the line added while AutoParse was off.
    language.ParseStrings();
    EXPECT_EQ(Entries(language), "S4@0=< Previous S6@1=Abbrechen S7@2=Weiter");

    // Clear is a change like the others and leaves no entries.
    lines.Clear();
    EXPECT_EQ(Entries(language), "");
}

// A form's data adds a table line by line: every prefix of a good table is a
// good table, and the first bad line stops the reading.
TEST(LanguageTable, AddStringsStopsAtTheFirstBadLine)
{
    const rtl::TStringList table = Lines("#10\nline\n#\n5;Next >\nbad\n6;Cancel");
    TLanguage language(nullptr, kit::trlGerman);
    EXPECT_THROW(language.Strings().AddStrings(table), rtl::Exception);
    EXPECT_EQ(language.Strings().Count(), 5);
    EXPECT_EQ(Entries(language), "");
}

// Each bulk load starts with AutoParse off. It must still parse the whole table and end with
// AutoParse on, as the two checks in the loop require.
TEST(LanguageTable, BulkLoadsParseOnceAndLeaveAutoParseOn)
{
    const rtl::TStringList table = Lines("5;Next >\n#28\nDescription\n#");
    const struct {
        const char* name;
        void (*load)(TLanguage&, const rtl::TStringList&);
    } loads[] = {
        {"Assign", [](TLanguage& l, const rtl::TStringList& t) { l.Strings().Assign(t); }},
        {"SetStrings", [](TLanguage& l, const rtl::TStringList& t) { l.SetStrings(t); }},
        {"SetText", [](TLanguage& l, const rtl::TStringList& t) { l.Strings().SetText(t.Text()); }},
        {"LoadFromStream",
         [](TLanguage& l, const rtl::TStringList& t) {
             rtl::TMemoryStream stream;
             // The table goes through a stream in a single-byte code page, so LoadFromStream has
             // to decode it before parsing.
             t.SaveToStream(stream, rtl::cpWindows1252);
             stream.SetPosition(0);
             l.Strings().LoadFromStream(stream);
         }},
    };
    for (const auto& load : loads) {
        TLanguage language(nullptr, kit::trlGerman);
        language.AutoParse = false;
        load.load(language, table);
        EXPECT_TRUE(language.AutoParse) << load.name;
        EXPECT_EQ(Entries(language), "S5@0=Next > M28@1=Description") << load.name;
    }

    // A bulk load that fails still turns AutoParse on again.
    TLanguage language(nullptr, kit::trlGerman);
    language.AutoParse = false;
    // The path cannot exist, so the load throws, and AutoParse must be on again even so.
    EXPECT_THROW(language.Strings().LoadFromFile("/no/such/folder/table.txt"), rtl::Exception);
    EXPECT_TRUE(language.AutoParse);
}

// The raw bytes are the same two table lines in each language's own code page. The parsed entries
// must come out as the given text, so the code page follows the language passed to the
// constructor.
TEST(LanguageTable, ATableIsReadInItsLanguagesCodePage)
{
    // The same two lines on disk in each language's own code page.
    const struct {
        kit::TTrvlLanguage Language;
        const char* Bytes;
        const char* Text;
    } tables[] = {
        {kit::trlFrench, "5;Suivant \xBB\r\n6;Arr\xEAter", "S5@0=Suivant \xC2\xBB S6@1=Arr\xC3\xAAter"},
        {kit::trlRussian, "5;\xC4\xE0\xEB\xE5\xE5\r\n6;\xCE\xF2\xEC\xE5\xED\xE0",
         "S5@0=\xD0\x94\xD0\xB0\xD0\xBB\xD0\xB5\xD0\xB5 S6@1=\xD0\x9E\xD1\x82\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB0"},
        {kit::trlPolish, "5;Dalej\r\n6;Zako\xF1" "cz", "S5@0=Dalej S6@1=Zako\xC5\x84" "cz"},
    };
    for (const auto& table : tables) {
        SCOPED_TRACE(table.Text);
        const std::string bytes = table.Bytes;
        rtl::TMemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        TLanguage language(nullptr, table.Language);
        language.Strings().LoadFromStream(stream);
        EXPECT_EQ(Entries(language), table.Text);
    }
}

// "5" appears twice in the table, so the lookup by GLID must return the first of the two.
TEST(LanguageTable, Lookups)
{
    TLanguage language(nullptr, kit::trlEnglish);
    language.Strings().SetText("5;Next >\n6;Cancel\n5;Second five\n#28\nSelect the components\nyou want\n#");

    ASSERT_NE(language.StringByGLID(5), nullptr);
    EXPECT_EQ(language.StringByGLID(5)->Text, "Next >");  // the first of two
    EXPECT_EQ(language.StringByGLID(5)->Language, &language);
    EXPECT_EQ(language.StringByGLID(7), nullptr);
    // A memo's Line is the line of its opening "#28", here 3.
    EXPECT_EQ(language.MemoByGLID(28)->Line, 3);

    const struct {
        const char* text;
        int glid;  // 0: not found
    } byText[] = {{"Next >", 5}, {"next >", 5}, {"CANCEL", 6}, {"Next", 0}, {"Next > ", 0}, {"", 0}};
    for (const auto& c : byText) {
        const auto* entry = language.StringByText(c.text);
        EXPECT_EQ(entry ? entry->GLID : 0, c.glid) << c.text;
    }

    EXPECT_NE(language.MemoByText(Lines("Select the components\nyou want")), nullptr);
    EXPECT_EQ(language.MemoByText(Lines("select the components\nyou want")), nullptr) << "a memo matches only exactly";
}

TEST(LanguageFacts, PrimaryLanguageIdMapsToTheKitsLanguage)
{
    const struct {
        std::uint16_t langID;
        kit::TTrvlLanguage language;
    } cases[] = {
        {0x0416, kit::trlPortugese}, {0x0816, kit::trlPortugese},         {0x0407, kit::trlGerman},
        {0x040C, kit::trlFrench},    {0x0804, kit::trlChineseSimplified}, {0x042A, kit::trlVietnamese},
        {0x0413, kit::trlEnglish},   {0x0409, kit::trlEnglish},           {0x0000, kit::trlEnglish},
    };
    // Only the primary language of the id counts, so 0x0416 and 0x0816 give the same language. Ids
    // without a kit language, such as 0x0413 and 0x0000, fall back to trlEnglish.
    for (const auto& c : cases)
        EXPECT_EQ(kit::LanguageFromLangID(kit::PrimaryLanguageID(c.langID)), c.language) << std::hex << c.langID;
}

TEST(LanguageFacts, CharsetAndFontRules)
{
    EXPECT_EQ(kit::LanguageCharset(kit::trlEnglish), 0);
    EXPECT_EQ(kit::LanguageCharset(kit::trlPortugese), 238);
    EXPECT_EQ(kit::LanguageCharset(kit::trlRussian), 204);
    // A language value raised by 128 is still accepted, and the charset answered here is 128.
    EXPECT_EQ(kit::LanguageCharset(static_cast<kit::TTrvlLanguage>(128 + kit::trlJapanese)), 128);
    EXPECT_EQ(kit::LanguageFontRule(kit::trlEnglish).FaceBytes, "Arial");
    EXPECT_EQ(kit::LanguageFontRule(kit::trlEnglish).MinimumSize, 8);
    EXPECT_EQ(kit::LanguageFontRule(kit::trlJapanese).FaceBytes.size(), 15u);
    EXPECT_EQ(kit::LanguageFontRule(kit::trlChineseSimplified).FaceBytes.size(), 7u);

    // trlUser, 17, 127 and 128 plus trlUser all lie outside what LanguageCharset and
    // LanguageFontRule accept. Both raise an rtl::Exception, and the charset one says
    // "Unrecognized language".
    for (int bad : {static_cast<int>(kit::trlUser), 17, 127, 128 + static_cast<int>(kit::trlUser)}) {
        try {
            kit::LanguageCharset(static_cast<kit::TTrvlLanguage>(bad));
            ADD_FAILURE() << bad;
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message(), "Unrecognized language");
        }
        EXPECT_THROW(kit::LanguageFontRule(static_cast<kit::TTrvlLanguage>(bad)), rtl::Exception);
    }
}

}  // namespace
