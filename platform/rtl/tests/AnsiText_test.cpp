// Windows-1252 <-> UTF-8.
#include <gtest/gtest.h>

#include "rtl/AnsiText.h"
#include "rtl/CodePage.h"
#include "rtl/Exception.h"

TEST(AnsiText, KnownCharacters)
{
    EXPECT_EQ(rtl::AnsiToUtf8("\xE9\x80"), "\xC3\xA9\xE2\x82\xAC");  // é €
    EXPECT_EQ(rtl::Utf8ToAnsi("\xC3\xA9\xE2\x82\xAC"), "\xE9\x80");
    EXPECT_EQ(rtl::AnsiToUtf8("\x9F\xFF"), "\xC5\xB8\xC3\xBF");  // Ÿ ÿ
    EXPECT_EQ(rtl::Utf8ToAnsi("plain ASCII"), "plain ASCII");
    EXPECT_EQ(rtl::Utf8ToAnsi(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(AnsiText, EveryByteRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    std::string utf8 = rtl::AnsiToUtf8(all);
    EXPECT_TRUE(rtl::IsAnsiRepresentable(utf8));
    EXPECT_EQ(rtl::Utf8ToAnsi(utf8), all);
}

TEST(AnsiText, RefusesWhatTheCodePageCannotHold)
{
    const char* refused[] = {
        "a\xE4\xB8\xAD",     // CJK
        "\xF0\x9F\x98\x80",  // emoji
        "\xC4\x80",          // U+0100, just past Latin-1
        "\xC3",              // truncated sequence
        "\xC0\xAF",          // overlong
        "\xED\xA0\x80",      // surrogate
    };
    for (const char* text : refused) {
        EXPECT_FALSE(rtl::IsAnsiRepresentable(text)) << text;
        try {
            rtl::Utf8ToAnsi(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const rtl::EConvertError& e) {
            // Named, with malformed bytes shown as U+FFFD: a message is always valid text.
            EXPECT_NE(e.Message().find(rtl::SanitizeUtf8(text)), std::string::npos) << "message does not name the text";
        }
    }
}
