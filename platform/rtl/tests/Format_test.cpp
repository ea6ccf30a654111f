// The checked formatter: directives, widths and precisions, and the errors
// that a mismatched template must raise instead of undefined behaviour.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "rtl/Exception.h"

using rtl::Format;

TEST(Format, DirectivesWidthsAndPrecisions)
{
    struct Case {
        std::string got;
        const char* want;
    };
    const Case cases[] = {
        {Format("%s=%d", {"size", 5}), "size=5"},
        {Format("[%5d]", {42}), "[   42]"},
        {Format("[%-5d]", {42}), "[42   ]"},
        {Format("[%.3d]", {7}), "[007]"},
        {Format("%d", {-17}), "-17"},
        {Format("%d", {INT64_MIN}), "-9223372036854775808"},
        {Format("%d", {UINT64_MAX}), "18446744073709551615"},
        {Format("%u", {3u}), "3"},
        {Format("%x", {255}), "FF"},
        {Format("%x", {-1}), "FFFFFFFF"},
        {Format("%.4x", {10}), "000A"},
        {Format("%f", {1.5}), "1.50"},
        {Format("%.2f", {3.14159}), "3.14"},
        {Format("[%8.3f]", {-1.0}), "[  -1.000]"},
        {Format("%.1f", {-0.04}), "0.0"},
        {Format("%g", {0.5}), "0.5"},
        {Format("%g", {100.0}), "100"},
        {Format("%g", {1e20}), "1E20"},
        {Format("%e", {1234.5}), "1.23450000000000E+003"},
        {Format("%n", {1234567.891}), "1,234,567.89"},
        {Format("100%%", {}), "100%"},
        {Format("%1:s %0:s", {"a", "b"}), "b a"},
        {Format("[%.3s|%5s|%-4s]", {"abcdef", "ab", "x"}), "[abc|   ab|x   ]"},
        {Format("%s", {std::string("owned")}), "owned"},
        {Format("only %d", {1, "extra", 2.0}), "only 1"},
        {Format("no directives", {}), "no directives"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(Format, MismatchIsAClearError)
{
    struct Case {
        const char* tmpl;
        std::initializer_list<rtl::FormatArg> args;
    };
    const Case cases[] = {
        {"%d", {"text"}},        // wrong kind
        {"%s", {1}},             // wrong kind
        {"%f", {1}},             // integer for a float directive
        {"%d", {1.5}},           // float for an integer directive
        {"%s and %s", {"one"}},  // too few
        {"%d", {}},              // none at all
        {"%q", {1}},             // unknown directive
        {"%u", {-1}},            // negative for unsigned
        {"ends with %", {}},     // dangling '%'
        {"%5", {1}},             // directive without type
        {"%.f", {1.0}},          // precision without digits
        {"%3:s", {"a"}},         // index out of range
    };
    for (const auto& c : cases) {
        try {
            Format(c.tmpl, c.args);
            ADD_FAILURE() << "no error for " << c.tmpl;
        } catch (const rtl::EConvertError& e) {
            EXPECT_NE(e.Message().find(c.tmpl), std::string::npos) << e.Message();
        }
    }
}

TEST(Format, ExceptionFromTemplate)
{
    rtl::EReadError e("Cannot read %s at %d", {"a.dat", 12});
    EXPECT_EQ(e.Message(), "Cannot read a.dat at 12");
    EXPECT_STREQ(e.what(), "Cannot read a.dat at 12");
    EXPECT_EQ(rtl::Exception().Message(), "");
    // A bad template in an exception's message is reported, not misformatted.
    EXPECT_THROW(rtl::Exception("%d", {"x"}), rtl::EConvertError);
    EXPECT_THROW(rtl::Abort(), rtl::EAbort);
    try {
        rtl::Abort();
    } catch (const rtl::Exception& e) {
        EXPECT_NE(dynamic_cast<const rtl::EAbort*>(&e), nullptr);
    }
}
