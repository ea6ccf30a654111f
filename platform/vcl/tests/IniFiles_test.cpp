// TIniFile and the WIN.INI routines, checked against the file's text.
#include <vcl/IniFiles.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>

using namespace vcl;

namespace {

// Fixture that gives each test a fresh file in the temp folder, deleted before and after the test,
// with a wide path for direct file access and a UTF-8 name for TIniFile.
struct IniFilesTest : ::testing::Test {
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path = std::wstring(temp) + L"lumora_ini_test.ini";
        // Removes a file left by an earlier run so it cannot feed this test.
        DeleteFileW(path.c_str());
        // A UTF-16 unit can take up to three bytes in UTF-8, so three times MAX_PATH holds any
        // path.
        char narrow[MAX_PATH * 3];
        WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
        fileName = narrow;
    }
    void TearDown() override { DeleteFileW(path.c_str()); }

    std::string FileText() const
    {
        // Binary mode keeps the \r\n line ends, so the tests compare the exact text.
        std::ifstream in(path.c_str(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteFile(const std::string& text) const
    {
        std::ofstream out(path.c_str(), std::ios::binary);
        out << text;
    }

    std::wstring path;
    std::string fileName;
};

}  // namespace

TEST_F(IniFilesTest, WritesAndReadsStringsAndIntegers)
{
    TIniFile ini(fileName);
    ini.WriteString("Setup", "Folder", "C:\\Lumora");
    ini.WriteInteger("Setup", "Count", -12);
    ini.WriteBool("Other", "On", true);
    // The expected text shows sections and keys in the order they were written, CRLF line ends,
    // and true stored as 1.
    ini.UpdateFile();
    EXPECT_EQ(FileText(), "[Setup]\r\nFolder=C:\\Lumora\r\nCount=-12\r\n[Other]\r\nOn=1\r\n");
    EXPECT_EQ(ini.ReadString("Setup", "Folder", "x"), "C:\\Lumora");
    EXPECT_EQ(ini.ReadString("setup", "FOLDER", "x"), "C:\\Lumora");  // names ignore case
    EXPECT_EQ(ini.ReadString("Setup", "Missing", "default"), "default");
    EXPECT_EQ(ini.ReadInteger("Setup", "Count", 0), -12);
    EXPECT_TRUE(ini.ReadBool("Other", "On", false));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Setup", "Other"}));
    EXPECT_EQ(ini.ReadSection("Setup"), (std::vector<std::string>{"Folder", "Count"}));
    EXPECT_TRUE(ini.ValueExists("Setup", "count"));
    EXPECT_FALSE(ini.ValueExists("Setup", "Nothing"));
}

TEST_F(IniFilesTest, IntegersThatAreNotNumbersGiveTheDefault)
{
    // Only decimal, $-prefixed hex ($1F gives 31) and 0x-prefixed hex (0x10 gives 16) parse; other
    // text, an empty value, trailing letters and a missing key all give the default 7.
    WriteFile("[N]\r\nDec=42\r\nHex=$1F\r\nHex2=0x10\r\nText=abc\r\nEmpty=\r\nTail=12ab\r\n");
    TIniFile ini(fileName);
    struct Case {
        const char* key;
        int expected;
    };
    for (Case c : {Case{"Dec", 42}, Case{"Hex", 31}, Case{"Hex2", 16}, Case{"Text", 7}, Case{"Empty", 7},
                   Case{"Tail", 7}, Case{"Missing", 7}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.ReadInteger("N", c.key, 7), c.expected);
    }
}

TEST_F(IniFilesTest, EraseSectionAndDeleteKeyLeaveTheRest)
{
    WriteFile("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    TIniFile ini(fileName);
    ini.DeleteKey("A", "x");
    ini.EraseSection("B");
    ini.UpdateFile();
    // Erasing B drops its header along with its key, and A keeps only y.
    EXPECT_EQ(FileText(), "[A]\r\ny=2\r\n");
    EXPECT_FALSE(ini.SectionExists("B"));
    EXPECT_TRUE(ini.SectionExists("A"));
}

TEST_F(IniFilesTest, WinIniEntries)
{
    WriteWinIniString("LumoraTest", "Value", "on");
    EXPECT_EQ(ReadWinIniString("LumoraTest", "Value", ""), "on");
    // The same entry through the file routines, with WIN.INI named.
    EXPECT_EQ(ReadIniEntry("win.ini", "LumoraTest", "Value", ""), "on");
    // Erasing through TIniFile with win.ini named also clears the entry for the WIN.INI routines,
    // as the next read shows.
    TIniFile("win.ini").EraseSection("LumoraTest");
    EXPECT_EQ(ReadWinIniString("LumoraTest", "Value", "gone"), "gone");
}
