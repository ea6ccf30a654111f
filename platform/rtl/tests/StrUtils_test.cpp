// String and file-name routines.
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "rtl/Exception.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"

TEST(StrUtils, CompareAndCase)
{
    EXPECT_TRUE(rtl::SameText("Setup.EXE", "setup.exe"));
    EXPECT_FALSE(rtl::SameText("abc", "abcd"));
    EXPECT_FALSE(rtl::SameText("\xC3\xA9", "\xC3\x89"));  // only ASCII letters fold
    EXPECT_LT(rtl::CompareText("abc", "ABD"), 0);
    EXPECT_GT(rtl::CompareText("b", "A"), 0);
    EXPECT_LT(rtl::CompareText("ab", "ABC"), 0);
    EXPECT_GT(rtl::CompareText("_", "Z"), 0);
    EXPECT_LT(rtl::CompareStr("B", "a"), 0);
    EXPECT_EQ(rtl::UpperCase("mixed Case 1\xC3\xA9"), "MIXED CASE 1\xC3\xA9");
    EXPECT_EQ(rtl::LowerCase("MIXED"), "mixed");
    EXPECT_EQ(rtl::Trim("\t  a b \r\n"), "a b");
    EXPECT_EQ(rtl::TrimLeft("  a "), "a ");
    EXPECT_EQ(rtl::TrimRight("  a \x01"), "  a");
    EXPECT_EQ(rtl::Trim(" \x7F "), "\x7F");
    EXPECT_EQ(rtl::Pos("lo", "hello"), 4u);
    EXPECT_EQ(rtl::Pos("x", "hello"), 0u);
    EXPECT_EQ(rtl::StringReplace("aXbxc", "x", "-", rtl::rfReplaceAll | rtl::rfIgnoreCase), "a-b-c");
    EXPECT_EQ(rtl::StringReplace("axbxc", "x", "--", 0), "a--bxc");
    EXPECT_EQ(rtl::QuotedStr("it's"), "'it''s'");
}

TEST(StrUtils, IntegerConversions)
{
    EXPECT_EQ(rtl::IntToStr(-5), "-5");
    EXPECT_EQ(rtl::IntToHex(255, 4), "00FF");
    struct Good {
        const char* text;
        std::int32_t value;
    };
    for (const Good& g : {Good{"42", 42}, Good{" -7 ", -7}, Good{"+3", 3}, Good{"$FF", 255}, Good{"0x10", 16},
                          Good{"2147483647", 2147483647}, Good{"-2147483648", INT32_MIN}, Good{"$FFFFFFFF", -1}})
        EXPECT_EQ(rtl::StrToInt(g.text), g.value) << g.text;
    for (const char* bad : {"", " ", "abc", "12a", "2147483648", "-2147483649", "$", "--1", "1 2"}) {
        try {
            rtl::StrToInt(bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const rtl::EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + bad + "' is not a valid integer value");
        }
        EXPECT_EQ(rtl::StrToIntDef(bad, -99), -99);
    }
    EXPECT_EQ(rtl::StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_THROW(rtl::StrToInt64("9223372036854775808"), rtl::EConvertError);
}

TEST(FileUtils, NameParts)
{
    EXPECT_EQ(rtl::ExtractFilePath("C:\\dir\\name.ext"), "C:\\dir\\");
    EXPECT_EQ(rtl::ExtractFileDir("C:\\dir\\name.ext"), "C:\\dir");
    EXPECT_EQ(rtl::ExtractFileDir("C:\\name.ext"), "C:\\");
    EXPECT_EQ(rtl::ExtractFileName("C:\\dir\\name.ext"), "name.ext");
    EXPECT_EQ(rtl::ExtractFileName("C:name.ext"), "name.ext");
    EXPECT_EQ(rtl::ExtractFileName("dir/name"), "name");
    EXPECT_EQ(rtl::ExtractFileExt("C:\\d.ir\\name"), "");
    EXPECT_EQ(rtl::ExtractFileExt("a.tar.gz"), ".gz");
    EXPECT_EQ(rtl::ChangeFileExt("C:\\d.ir\\name", ".scr"), "C:\\d.ir\\name.scr");
    EXPECT_EQ(rtl::ChangeFileExt("show.exe", ".scr"), "show.scr");
    EXPECT_EQ(rtl::ChangeFileExt("show.exe", ""), "show");
    EXPECT_EQ(rtl::IncludeTrailingPathDelimiter("C:\\dir"), "C:\\dir\\");
    EXPECT_EQ(rtl::IncludeTrailingPathDelimiter("C:\\dir\\"), "C:\\dir\\");
    EXPECT_EQ(rtl::ExcludeTrailingPathDelimiter("C:\\dir\\"), "C:\\dir");
}

TEST(FileUtils, FoldersWithNonAsciiNames)
{
    TempFolder dir;
    const std::string deep = dir.File("\xC3\xA9t\xC3\xA9") +
                             (rtl::PathToUtf8(dir.Path()).find('\\') != std::string::npos ? "\\" : "/") + "sub";
    EXPECT_FALSE(rtl::DirectoryExists(deep));
    EXPECT_EQ(rtl::MissingFolders(deep), (std::vector<std::string>{deep, dir.File("\xC3\xA9t\xC3\xA9")}));
    EXPECT_TRUE(rtl::ForceDirectories(deep));
    EXPECT_EQ(rtl::MissingFolders(deep), std::vector<std::string>{});
    EXPECT_TRUE(rtl::DirectoryExists(deep));
    EXPECT_FALSE(rtl::FileExists(deep));  // a folder is not a file
    EXPECT_EQ(rtl::FileSize(dir.File("none")), -1);
    EXPECT_EQ(rtl::WideToUtf8(rtl::Utf8ToWide("\xE6\x97\xA5\xF0\x9F\x98\x80")), "\xE6\x97\xA5\xF0\x9F\x98\x80");
    EXPECT_THROW(rtl::Utf8ToWide("\xFF"), rtl::EConvertError);
}
