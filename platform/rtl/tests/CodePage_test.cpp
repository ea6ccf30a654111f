// Code page <-> UTF-8 at the boundary of every text file and format field.
#include <gtest/gtest.h>

#include "rtl/CodePage.h"
#include "rtl/Exception.h"

namespace {

struct RoundTrip {
    rtl::TCodePage CodePage;
    const char* Utf8;
    const char* Bytes;
};

}  // namespace

TEST(CodePage, WesternEuropeanTextRoundTripsThroughItsCodePage)
{
    const RoundTrip cases[] = {
        {rtl::cpWindows1252, "Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e", "Cr\xE8me Br\xFBl\xE9" "e"},        // French
        {rtl::cpWindows1252, "Gr\xC3\xB6\xC3\x9F" "e \xC3\x9C" "bung", "Gr\xF6\xDF" "e \xDC" "bung"},   // German
        {rtl::cpWindows1252, "Strand \xE2\x80\x93 \xC3\x86r\xC3\xB8 \xC3\x85", "Strand \x96 \xC6r\xF8 \xC5"},  // Nordic, en dash
        {rtl::cpWindows1252, "\xE2\x82\xAC \xC5\x92 \xC5\xB8", "\x80 \x8C \x9F"},                      // bytes 0x80-0x9F
        {rtl::cpUtf8, "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {1250, "\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xA3\xF3" "d\x9F"},  // Polish "Łódź"
        {1251, "\xD0\x9F\xD0\xBB\xD1\x8F\xD0\xB6", "\xCF\xEB\xFF\xE6"},  // Russian "Пляж"
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.Utf8);
        EXPECT_EQ(rtl::Utf8ToCodePage(c.CodePage, c.Utf8), c.Bytes);
        EXPECT_EQ(rtl::CodePageToUtf8(c.CodePage, c.Bytes), c.Utf8);
        EXPECT_TRUE(rtl::IsCodePageRepresentable(c.CodePage, c.Utf8));
    }
}

TEST(CodePage, BytesWindows1252LeavesUndefinedStayReadable)
{
    // 0x81, 0x8D, 0x8F, 0x90, 0x9D have no character: they read as the C1
    // control characters of the same number, as Windows reads them, and are
    // written back as the same bytes.
    const std::string undefined = "\x81\x8D\x8F\x90\x9D";
    const std::string text = rtl::CodePageToUtf8(rtl::cpWindows1252, undefined);
    EXPECT_EQ(text, "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
    EXPECT_EQ(rtl::Utf8ToCodePage(rtl::cpWindows1252, text), undefined);
}

TEST(CodePage, TextACodePageCannotHoldIsRefused)
{
    const struct {
        rtl::TCodePage CodePage;
        const char* Utf8;
    } refused[] = {
        {rtl::cpWindows1252, "\xCE\xA0\xCE\xB1\xCF\x81\xCE\xB1\xCE\xBB\xCE\xAF\xCE\xB1"},  // Greek
        {rtl::cpWindows1252, "\xE6\xB5\xB7\xE6\xBB\xA9"},                                  // Chinese
        {rtl::cpWindows1252, "caf\xE9"},                                                    // not UTF-8
        {1251, "Cr\xC3\xA8me"},                                                             // è in Cyrillic
        {1250, "\xC3\xA6"},                                  // æ: no best fit to "a" or "ae"
        {rtl::cpUtf8, "\xC3"},                               // truncated
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Utf8);
        EXPECT_FALSE(rtl::IsCodePageRepresentable(c.CodePage, c.Utf8));
        try {
            rtl::Utf8ToCodePage(c.CodePage, c.Utf8);
            ADD_FAILURE() << "accepted";
        } catch (const rtl::EConvertError& e) {
            // The message quotes the text as valid UTF-8.
            EXPECT_NE(e.Message().find(rtl::SanitizeUtf8(c.Utf8)), std::string::npos) << e.Message();
        }
    }
}

TEST(CodePage, MalformedInputIsReadWithReplacementCharacters)
{
    EXPECT_EQ(rtl::SanitizeUtf8("a\xC3" "b\xFF\xC0\xAF" "c\xC3\xA9"),
              "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "c\xC3\xA9");
    EXPECT_EQ(rtl::CodePageToUtf8(rtl::cpUtf8, "x\x80y"), "x\xEF\xBF\xBDy");
    // Shift-JIS: a lead byte with nothing behind it is read, and the result is valid text.
    const std::string cut = rtl::CodePageToUtf8(932, "A\x82");
    EXPECT_EQ(cut.substr(0, 1), "A");
    EXPECT_EQ(rtl::SanitizeUtf8(cut), cut);
    EXPECT_THROW(rtl::CodePageToUtf8(4242, "x"), rtl::EConvertError);
    EXPECT_THROW(rtl::Utf8ToCodePage(4242, "x"), rtl::EConvertError);
}
