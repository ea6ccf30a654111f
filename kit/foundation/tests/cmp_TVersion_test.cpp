/*
 * Tests the version-resource reader against DLL fixtures placed beside the test program and
 * against scratch files in the temp folder. The tests cover field reading, choosing a string table
 * by language and character set, clearing fields for files without a resource, non-ASCII paths,
 * and deferring the read while an owner loads. They also cover overwrite decisions by version and
 * date. The overwrite fixture copies the DLLs into a per-test folder and sets every last-write
 * stamp itself, so date comparisons run against known values.
 */
#include "kit/cmp_TVersion.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"

namespace {

namespace fs = std::filesystem;
using kit::TVersionInfo;

// The fixtures are built beside the test program.
std::string Fixture(const char* name)
{
    // Passing a null module gives the running program's path, and fixtures are looked up in that
    // folder.
    wchar_t self[MAX_PATH + 1];
    GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
    return rtl::PathToUtf8(fs::path(self).parent_path() / name);
}

// Creates the temp subfolder if needed and writes the content in binary mode, so it lands byte for
// byte. Returns the path as UTF-8, the form the reader takes.
std::string ScratchFile(const char* name, const char* content)
{
    const fs::path path = fs::temp_directory_path() / "kit_version_test" / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return rtl::PathToUtf8(path);
}

// Sets the file's last-write stamp to a local date and time.
void Stamp(const std::string& file, int year, int month, int day, int hour)
{
    // Zero-initialised, so minutes, seconds and milliseconds are all 0. The local time is turned
    // into UTC for SetFileTime. FileDateStamp later gives back the same local hour, for example
    // 2020-06-01 12:00.
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(year);
    local.wMonth = static_cast<WORD>(month);
    local.wDay = static_cast<WORD>(day);
    local.wHour = static_cast<WORD>(hour);
    FILETIME localTime, utc;
    SystemTimeToFileTime(&local, &localTime);
    LocalFileTimeToFileTime(&localTime, &utc);
    // Write-attribute access is all that SetFileTime needs. If the open fails, ASSERT_NE records a
    // fatal failure and returns from Stamp only.
    HANDLE h = CreateFileW(rtl::Utf8ToWide(file).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Only the last-write time is set; null pointers leave creation and access times as they are.
    SetFileTime(h, nullptr, nullptr, &utc);
    CloseHandle(h);
}

// Reads ver_us.dll through the reader's default language and character-set pair, and checks the
// fixed-part texts and every string field.
TEST(KitVersionResource, ReadsEveryFieldOfTheDefaultTable)
{
    kit::TVersionResource reader(nullptr);
    reader.SetFileName(Fixture("ver_us.dll"));
    const TVersionInfo& v = reader.VersionInfo();
    EXPECT_EQ(v.FileVersion, "1.2.3.4");      // from the fixed part, never the string
    EXPECT_EQ(v.ProductVersion, "5.6 beta");  // the string replaces the fixed value
    EXPECT_EQ(v.FileOS, "Windows NT with 32 bit Windows");
    EXPECT_EQ(v.FileType, "Dynamic-Link Library");
    EXPECT_EQ(v.FileSubType, "");
    EXPECT_EQ(v.Comment, "A fixture for the version reader");
    EXPECT_EQ(v.CompanyName, "Lumora Fixtures");
    EXPECT_EQ(v.FileDescription, "US table");
    EXPECT_EQ(v.InternalName, "ver_us");
    EXPECT_EQ(v.LegalCopyright, "none");
    EXPECT_EQ(v.LegalTradeMarks, "marks");
    EXPECT_EQ(v.OriginalFileName, "ver_us.dll");
    EXPECT_EQ(v.PrivateBuild, "private");
    EXPECT_EQ(v.ProductName, "Fixture Product");
    EXPECT_EQ(v.SpecialBuild, "special");
}

TEST(KitVersionResource, FilesAndTheirFixedTexts)
{
    const struct {
        const char* file;
        const char* fileVersion;
        const char* productVersion;
        const char* os;
        const char* type;
        const char* subType;
        const char* company;
        const char* comment;
    } cases[] = {
        // Strings only in 0x0407/1200: the default pair finds none of them.
        {"ver_de.dll", "1.2.3.4", "1.2.0.0", "32 bit Windows", "Device Driver", "Unknown", "", ""},
        {"ver_font.dll", "0.0.0.1", "0.0.0.1", "Windows 3.0 or later", "Font", "TrueType", "", "old-style comment key"},
        {"ver_app.dll", "2.10.0.65535", "2.10.0.0", "Windows 3.0 or later with MS-Dos", "Application", "",
         "Lumora Fixtures", ""},
    };
    // One reader is reused for all three files, so each SetFileName must replace the previous
    // file's values.
    kit::TVersionResource reader(nullptr);
    for (const auto& c : cases) {
        reader.SetFileName(Fixture(c.file));
        const TVersionInfo& v = reader.VersionInfo();
        EXPECT_EQ(v.FileVersion, c.fileVersion) << c.file;
        EXPECT_EQ(v.ProductVersion, c.productVersion) << c.file;
        EXPECT_EQ(v.FileOS, c.os) << c.file;
        EXPECT_EQ(v.FileType, c.type) << c.file;
        EXPECT_EQ(v.FileSubType, c.subType) << c.file;
        EXPECT_EQ(v.CompanyName, c.company) << c.file;
        EXPECT_EQ(v.Comment, c.comment) << c.file;
    }
}

// Only the German language with the Unicode character set (0x0407/1200) reaches ver_de's strings.
// Back on ver_us.dll those settings stay in force, so its string table is missed, but FileVersion
// still comes from the fixed part.
TEST(KitVersionResource, LanguageAndCharacterSetChooseTheTable)
{
    kit::TVersionResource reader(nullptr);
    reader.SetFileName(Fixture("ver_de.dll"));
    EXPECT_EQ(reader.VersionInfo().CompanyName, "");
    reader.SetLanguage(kit::TVersionResource::TLanguage::lnGerman);
    EXPECT_EQ(reader.VersionInfo().CompanyName, "");  // 040704E4: still not the pair
    reader.SetCharacterSet(kit::TVersionResource::TCharacterSet::csUnicode);
    EXPECT_EQ(reader.VersionInfo().CompanyName, "Lumora Beispiele");
    EXPECT_EQ(reader.VersionInfo().ProductName, "Beispiel");
    reader.SetFileName(Fixture("ver_us.dll"));
    EXPECT_EQ(reader.VersionInfo().CompanyName, "");
    EXPECT_EQ(reader.VersionInfo().FileVersion, "1.2.3.4");
}

TEST(KitVersionResource, FilesWithoutAResourceLeaveEverythingEmpty)
{
    kit::TVersionResource reader(nullptr);
    reader.SetFileName(Fixture("ver_us.dll"));
    ASSERT_FALSE(reader.VersionInfo().CompanyName.empty());
    // A text file, a path that does not exist and an empty name each lead to a read with no
    // resource. Loading ver_us.dll first shows that old values are cleared, not kept.
    for (const std::string& file :
         {ScratchFile("plain.txt", "text"), std::string("C:\\missing\\x.dll"), std::string()}) {
        reader.SetFileName(file);
        const TVersionInfo& v = reader.VersionInfo();
        // The concatenation is empty only if all five fields are empty.
        EXPECT_EQ(v.FileVersion + v.ProductVersion + v.FileOS + v.FileType + v.CompanyName, "") << file;
    }
}

// One UTF-8 path with accented and CJK characters goes to SetFileName, CompareForOverwrite and
// FileDateStamp. All three must reach the copied file.
TEST(KitVersionResource, PathsBeyondTheAnsiCodePage)
{
    const fs::path dir = fs::temp_directory_path() / L"kit_v\u00e9rsion_\u65e5\u672c";
    fs::create_directories(dir);
    fs::copy_file(rtl::Utf8Path(Fixture("ver_us.dll")), dir / L"\u00fc.dll", fs::copy_options::overwrite_existing);
    const std::string file = rtl::PathToUtf8(dir / L"\u00fc.dll");
    kit::TVersionResource reader(nullptr);
    reader.SetFileName(file);
    EXPECT_EQ(reader.VersionInfo().FileVersion, "1.2.3.4");
    // A version equal to the file's gives odEqual. The date is 0 here because owVersion compares
    // versions only.
    EXPECT_EQ(kit::TVersionResource::CompareForOverwrite("1.2.3.4", file, kit::owVersion, 0), kit::odEqual);
    EXPECT_TRUE(kit::FileDateStamp(file).has_value());
    fs::remove_all(dir);
}

// A new reader's FileName is the running program's own path, converted to UTF-8.
TEST(KitVersionResource, StartsWithTheProgramsOwnFile)
{
    wchar_t self[MAX_PATH + 1];
    GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
    kit::TVersionResource reader(nullptr);
    EXPECT_EQ(reader.FileName(), rtl::WideToUtf8(self));
}

// While the owner is loading, SetFileName leaves VersionInfo empty; the read happens only when
// EndLoading runs.
TEST(KitVersionResource, LoadingDefersTheReadToLoaded)
{
    rtl::TComponent form(nullptr);
    form.BeginLoading();
    auto* reader = new kit::TVersionResource(&form);
    reader->SetFileName(Fixture("ver_us.dll"));
    EXPECT_EQ(reader->VersionInfo().FileVersion, "");
    form.EndLoading();
    EXPECT_EQ(reader->VersionInfo().FileVersion, "1.2.3.4");
}

// Decisions against real files: versioned fixtures copied to a scratch
// folder with stamps set by the test.
class KitOverwriteOnDisk : public ::testing::Test {
protected:
    // The folder is removed first so leftovers from an earlier run cannot make the plain copy_file
    // calls fail on existing targets.
    void SetUp() override
    {
        // One folder per test: the tests may run side by side.
        dir_ = fs::temp_directory_path() /
               ("kit_overwrite_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        v1234_ = Copy("ver_us.dll", "v1234.dll");  // 1.2.3.4
        v2_ = Copy("ver_app.dll", "v2.dll");       // 2.10.0.65535
        plain_ = rtl::PathToUtf8(dir_ / "plain.txt");
        std::ofstream(rtl::Utf8Path(plain_)) << "x";
        // v1234_ and plain_ get the same stamp, and v2_ is one year later, so date modes see
        // equal, older and newer files.
        Stamp(v1234_, 2020, 6, 1, 12);
        Stamp(v2_, 2021, 6, 1, 12);
        Stamp(plain_, 2020, 6, 1, 12);
        // missing_ is never created. It stands for a destination or source that is absent.
        missing_ = rtl::PathToUtf8(dir_ / "missing.dll");
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Copy(const char* from, const char* to)
    {
        fs::copy_file(rtl::Utf8Path(Fixture(from)), dir_ / to);
        return rtl::PathToUtf8(dir_ / to);
    }
    fs::path dir_;
    std::string v1234_, v2_, plain_, missing_;
};

TEST_F(KitOverwriteOnDisk, CompareForOverwrite)
{
    // june2020 equals the stamp on v1234_ and plain_. The cases add or subtract whole units to get
    // newer or older dates.
    const rtl::TDateTime june2020 = rtl::EncodeDateTime(2020, 6, 1, 12, 0, 0, 0);
    const struct {
        const char* version;
        const std::string* dest;
        kit::TOverwriteType mode;
        rtl::TDateTime date;
        kit::TOverwriteDecision result;
    } cases[] = {
        {"", &missing_, kit::owVersion, june2020, kit::odReplace},
        {"", &missing_, kit::owDate, june2020, kit::odReplace},
        {"", &missing_, kit::owNever, june2020, kit::odReplace},
        {"9", &v1234_, kit::owNever, june2020, kit::odKeep},
        {"1.2.3.4", &v1234_, kit::owVersion, 0, kit::odEqual},
        {"1.2.3.5", &v1234_, kit::owVersion, 0, kit::odReplace},
        {"1.2.3", &v1234_, kit::owVersion, 0, kit::odKeep},
        {"", &plain_, kit::owVersion, 0, kit::odEqual},
        {"1.0", &plain_, kit::owVersion, 0, kit::odReplace},
        {"", &v1234_, kit::owDate, june2020, kit::odEqual},
        {"", &v1234_, kit::owDate, june2020 + 1, kit::odReplace},
        {"", &v1234_, kit::owDate, june2020 - 1, kit::odKeep},
        {"1.2.3.4", &v1234_, kit::owVersionDate, june2020 + 1, kit::odReplace},
        {"1.2.3.4", &v1234_, kit::owVersionDate, june2020 - 1, kit::odKeep},
        {"1.2.3.3", &v1234_, kit::owVersionDate, june2020 + 9, kit::odKeep},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::TVersionResource::CompareForOverwrite(c.version, *c.dest, c.mode, c.date), c.result)
            << c.version << " over " << *c.dest << " mode " << int{c.mode};
    // The reader holds the last file it examined.
    kit::TVersionResource::CompareForOverwrite("1", v2_, kit::owVersion, 0);
    EXPECT_EQ(kit::VersionReader().FileName(), v2_);
}

// File a is compared against file b by their own version or stamp. plain_ against v1234_ is keep
// by version but equal by date, since both share the same stamp. A missing source gives odFailed
// in date mode, owAlways always replaces, and owNever keeps.
TEST_F(KitOverwriteOnDisk, IsFileNewerByName)
{
    const struct {
        const std::string* a;
        const std::string* b;
        kit::TOverwriteType mode;
        kit::TOverwriteDecision result;
    } cases[] = {
        {&v1234_, &missing_, kit::owVersion, kit::odReplace}, {&v1234_, &missing_, kit::owDate, kit::odReplace},
        {&v2_, &v1234_, kit::owVersion, kit::odReplace},      {&v1234_, &v2_, kit::owVersion, kit::odKeep},
        {&plain_, &v1234_, kit::owVersion, kit::odKeep},      {&v1234_, &v2_, kit::owDate, kit::odKeep},
        {&v2_, &v1234_, kit::owDate, kit::odReplace},         {&plain_, &v1234_, kit::owDate, kit::odEqual},
        {&missing_, &v1234_, kit::owDate, kit::odFailed},     {&v1234_, &v2_, kit::owNever, kit::odKeep},
        {&v1234_, &v2_, kit::owAlways, kit::odReplace},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::TVersionResource::IsFileNewerByName(*c.a, *c.b, c.mode), c.result)
            << *c.a << " over " << *c.b << " mode " << int{c.mode};
}

// The file is held open for read and write with read and write sharing allowed. The stamp must
// still be readable, and it comes back as the local time Stamp set.
TEST_F(KitOverwriteOnDisk, DateStampIsReadWhileTheFileIsOpenElsewhere)
{
    HANDLE h = CreateFileW(rtl::Utf8ToWide(v1234_).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const auto stamp = kit::FileDateStamp(v1234_);
    CloseHandle(h);
    ASSERT_TRUE(stamp.has_value());
    EXPECT_EQ(*stamp, rtl::EncodeDateTime(2020, 6, 1, 12, 0, 0, 0));
}

}  // namespace
