// TStringList: line splitting, sorted order, searching and duplicates.
#include <gtest/gtest.h>

#include <vector>

#include "TempFolder.h"
#include "rtl/Exception.h"
#include "rtl/Streams.h"
#include "rtl/StringList.h"

static std::vector<std::string> Lines(const rtl::TStringList& l) { return {l.begin(), l.end()}; }

TEST(StringList, LoadSplitsMixedLineEnds)
{
    const std::string text = "a\r\nb\nc\rd\r\n\r\ne\n\rf";
    rtl::TMemoryStream s(std::vector<std::uint8_t>(text.begin(), text.end()));
    rtl::TStringList l;
    l.LoadFromStream(s, rtl::cpWindows1252);
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"a", "b", "c", "d", "", "e", "", "f"}));
    EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n\r\nf\r\n");

    l.SetText("one\r\ntwo\r\n");  // a final line break adds no empty line
    EXPECT_EQ(l.Count(), 2);
    l.SetText("");
    EXPECT_EQ(l.Count(), 0);
}

TEST(StringList, FilesAreWrittenAndReadInTheirCodePage)
{
    TempFolder dir;
    const std::string name = dir.File("liste-\xC3\xA9.txt");
    rtl::TStringList l;
    l.Add("Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e \xE2\x80\x93 \xC3\x86r\xC3\xB8");  // UTF-8 in memory
    l.Add("");
    l.Add("end");
    l.SaveToFile(name, rtl::cpWindows1252);
    rtl::TMemoryStream raw;
    raw.LoadFromFile(name);
    const std::string want = "Cr\xE8me Br\xFBl\xE9" "e \x96 \xC6r\xF8\r\n\r\nend\r\n";
    EXPECT_EQ(std::string(raw.Vector().begin(), raw.Vector().end()), want);

    rtl::TStringList back;
    back.LoadFromFile(name, rtl::cpWindows1252);
    EXPECT_EQ(Lines(back), Lines(l));
    EXPECT_THROW(back.LoadFromFile(dir.File("missing.txt"), rtl::cpWindows1252), rtl::EFOpenError);

    // Text the code page cannot hold is refused and the file stays as it was.
    rtl::TStringList greek;
    greek.Add("\xCE\xA0\xCE\xB1\xCF\x81\xCE\xB1\xCE\xBB\xCE\xAF\xCE\xB1");
    EXPECT_THROW(greek.SaveToFile(name, rtl::cpWindows1252), rtl::EConvertError);
    raw.LoadFromFile(name);
    EXPECT_EQ(std::string(raw.Vector().begin(), raw.Vector().end()), want);
}

TEST(StringList, UnsortedSearchIgnoresCase)
{
    rtl::TStringList l;
    l.Add("Beta");
    l.Add("alpha");
    l.Insert(0, "Gamma");
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"Gamma", "Beta", "alpha"}));
    EXPECT_EQ(l.IndexOf("ALPHA"), 2);
    EXPECT_EQ(l.IndexOf("delta"), -1);
    l.Delete(0);
    EXPECT_EQ(l[0], "Beta");
    EXPECT_THROW(l.Strings(5), rtl::EStringListError);
    EXPECT_THROW(l.Delete(-1), rtl::EStringListError);
}

TEST(StringList, SortedOrderFindAndDuplicates)
{
    rtl::TStringList l;
    l.Add("b");
    l.Add("C");
    l.Add("a");
    l.SetSorted(true);
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"a", "b", "C"}));
    EXPECT_EQ(l.Add("B2"), 2);
    EXPECT_EQ(l.Add("_"), 4);  // '_' sorts after the upper-cased letters
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"a", "b", "B2", "C", "_"}));

    int index = -1;
    EXPECT_TRUE(l.Find("c", index));
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(l.Find("bb", index));
    EXPECT_EQ(index, 3);  // where it would go
    EXPECT_EQ(l.IndexOf("B2"), 2);

    // dupIgnore (the default): the existing index, no new line.
    EXPECT_EQ(l.Add("A"), 0);
    EXPECT_EQ(l.Count(), 5);
    l.SetDuplicates(rtl::TDuplicates::dupAccept);
    EXPECT_EQ(l.Add("A"), 1);
    EXPECT_EQ(l.Count(), 6);
    l.SetDuplicates(rtl::TDuplicates::dupError);
    EXPECT_THROW(l.Add("c"), rtl::EStringListError);
    EXPECT_EQ(l.Count(), 6);

    EXPECT_THROW(l.Insert(0, "x"), rtl::EStringListError);
    EXPECT_THROW(l.SetStrings(0, "x"), rtl::EStringListError);
}

TEST(StringList, NameValuePairs)
{
    rtl::TStringList l;
    l.SetText("Path=C:\\App\nVersion=2.0\nplain");
    EXPECT_EQ(l.Values("PATH"), "C:\\App");
    EXPECT_EQ(l.Names(1), "Version");
    EXPECT_EQ(l.Names(2), "");
    EXPECT_EQ(l.IndexOfName("plain"), -1);
    l.SetValue("version", "3.0");
    EXPECT_EQ(l[1], "version=3.0");
    l.SetValue("New", "x=y");
    EXPECT_EQ(l.Values("new"), "x=y");
    l.SetValue("Path", "");
    EXPECT_EQ(l.IndexOfName("Path"), -1);
}
