/*
 * Table-driven tests of the kit's helpers for path text and separated lists. Each failure prints
 * its input. The cases pin down edge behaviour: empty text, doubled and trailing separators, field
 * numbers out of range, and UNC paths.
 */
#include "kit/routines_Strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct OneArgCase {
    const char* input;
    const char* expected;
};

TEST(KitRoutinesStrings, AppendBackslash)
{
    // Empty text stays empty, and text that already ends in a backslash, "\\" included, gets
    // nothing added.
    const OneArgCase cases[] = {
        {"", ""}, {"C:", "C:\\"}, {"C:\\", "C:\\"}, {"C:\\dir", "C:\\dir\\"}, {"\\\\", "\\\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::AppendBackslash(c.input), c.expected) << c.input;
}

TEST(KitRoutinesStrings, StripBackslashRemovesOnlyOne)
{
    // Exactly one trailing backslash goes, so "C:\\" becomes "C:\", and a lone "\" becomes "".
    const OneArgCase cases[] = {
        {"", ""}, {"C:", "C:"}, {"C:\\", "C:"}, {"C:\\\\", "C:\\"}, {"\\", ""}, {"a\\b", "a\\b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::StripBackslash(c.input), c.expected) << c.input;
}

TEST(KitRoutinesStrings, ListFieldCount)
{
    // A trailing separator ends the last field without starting a new one, so "a;b;" counts 2. An
    // empty field before a separator still counts, so ";" is 1 and "a;;b" is 3.
    const struct {
        const char* list;
        int count;
    } cases[] = {{"", 0}, {"a", 1}, {"a;b", 2}, {"a;b;", 2}, {";", 1}, {";;", 2}, {"a;;b", 3}};
    for (const auto& c : cases)
        EXPECT_EQ(kit::ListFieldCount(c.list), c.count) << c.list;
}

TEST(KitRoutinesStrings, ListField)
{
    // Fields are numbered from 1. A number past the end gives "", and 0 or a negative number gives
    // the first field, as in "abc;d" with -3 giving "abc".
    const struct {
        const char* list;
        int n;
        char sep;
        const char* field;
    } cases[] = {
        {"a;b;c", 1, ';', "a"}, {"a;b;c", 2, ';', "b"},   {"a;b;c", 3, ';', "c"},    {"a;b;c", 4, ';', ""},
        {"abc", 1, ';', "abc"}, {"abc", 0, ';', "abc"},   {"abc;d", -3, ';', "abc"}, {"a;;c", 2, ';', ""},
        {"a;;c", 3, ';', "c"},  {"1.22.3", 2, '.', "22"}, {"1.22.3", 4, '.', ""},    {"", 1, ';', ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::ListField(c.list, c.n, c.sep), c.field) << c.list << " #" << c.n;
}

TEST(KitRoutinesStrings, SplitListClearsAndSplits)
{
    std::vector<std::string> list{"old"};
    // The vector is emptied before splitting. Inner empty fields are kept, but the trailing
    // separator adds none.
    kit::SplitList("a;b;;c;", ';', list);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b", "", "c"}));
    kit::SplitList("", ';', list);
    EXPECT_TRUE(list.empty());
}

TEST(KitRoutinesStrings, TextAfterColon)
{
    // Only the first colon splits, so "a:b:c" gives "b:c".
    const OneArgCase cases[] = {
        {"C:\\dir\\file", "\\dir\\file"},
        {"a:b:c", "b:c"},
        {"C:", ""},
        {"\\dir\\file", "\\dir\\file"},  // no colon: the whole text
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::TextAfterColon(c.input), c.expected) << c.input;
}

TEST(KitRoutinesStrings, SafeFileName)
{
    const OneArgCase cases[] = {
        {"a/b:c*d", "a-bcd"},
        {"\"x*y/z:w;v<u>t?s\\r|q", "xy-zwvutsrq"},
        {"tab\there\x01", "tab\there\x01"},                        // control characters stay
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},  // and characters above 127
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::SafeFileName(c.input), c.expected) << c.input;
}

}  // namespace

namespace {

TEST(KitRoutinesStrings, ExtractDrive)
{
    // A UNC path gives \\server\share and stops before the next part. "\\srv" comes back whole,
    // and a rooted path with no drive gives "".
    const OneArgCase cases[] = {
        {"C:\\Program Files", "C:"},
        {"z:", "z:"},
        {"\\\\srv\\share\\dir", "\\\\srv\\share"},
        {"\\\\srv\\share", "\\\\srv\\share"},
        {"\\\\srv", "\\\\srv"},
        {"\\dir", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::ExtractDrive(c.input), c.expected) << c.input;
}

}  // namespace
