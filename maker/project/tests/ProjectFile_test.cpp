// Project files on disk: save and read back, a save that shrinks the file, a
// failed save that leaves the previous file alone, and no stray temporary files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "project/ProjectFile.h"
#include "rtl/Exception.h"
#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"

namespace project {
namespace {

namespace fs = std::filesystem;

class ProjectFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() / (std::string("lumora-project-") + info->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A UTF-8 path in the test folder.
    std::string PathOf(std::string_view name) const { return rtl::PathToUtf8(folder_ / rtl::Utf8Path(name)); }
    std::vector<std::uint8_t> Contents(std::string_view name) const
    {
        std::ifstream in(folder_ / rtl::Utf8Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::size_t EntriesInFolder() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    fs::path folder_;
};

ProjectData WithPictures(int n)
{
    ProjectData p;
    p.title = "Sea \xC3\xA9t\xC3\xA9";
    for (int i = 0; i < n; ++i)
        p.pictures.push_back("C:\\p\\" + std::to_string(i) + ".jpg");
    return p;
}

TEST_F(ProjectFileTest, SavedProjectReadsBackWhole)
{
    const std::string file = PathOf("Sea \xC3\xA9t\xC3\xA9.spr");
    WriteProjectFile(file, WithPictures(3));
    const ProjectReadResult r = ReadProjectFile(file);
    EXPECT_TRUE(r.Complete());
    EXPECT_EQ(r.project, WithPictures(3));
    EXPECT_EQ(EntriesInFolder(), 1u) << "no temporary file is left";
}

TEST_F(ProjectFileTest, SavingFewerPicturesShortensTheFile)
{
    const std::string file = PathOf("p.spr");
    WriteProjectFile(file, WithPictures(5));
    WriteProjectFile(file, WithPictures(2));
    EXPECT_EQ(Contents("p.spr").size(), 1352u + 2 * 96);
    EXPECT_EQ(ReadProjectFile(file).project.pictures.size(), 2u);
}

TEST_F(ProjectFileTest, AFailedSaveLeavesThePreviousFileAsItWas)
{
    const std::string file = PathOf("p.spr");
    WriteProjectFile(file, WithPictures(4));
    const auto before = Contents("p.spr");

    ProjectData bad = WithPictures(1);
    bad.title = "\xE6\x97\xA5";  // not in the code page
    EXPECT_THROW(WriteProjectFile(file, bad), rtl::EConvertError);
    EXPECT_EQ(Contents("p.spr"), before);
    EXPECT_EQ(EntriesInFolder(), 1u);
}

// When the new file cannot take the target's place, the temporary file goes
// and the error names the target.
TEST_F(ProjectFileTest, AReplacementThatFailsRemovesItsTemporaryFile)
{
    fs::create_directories(folder_ / "taken.spr" / "inside");
    try {
        WriteProjectFile(PathOf("taken.spr"), WithPictures(1));
        FAIL() << "saving over a folder succeeded";
    } catch (const rtl::EFileStreamError& e) {
        EXPECT_NE(e.Message().find("taken.spr"), std::string::npos) << e.Message();
    }
    EXPECT_TRUE(fs::is_directory(folder_ / "taken.spr" / "inside"));
    EXPECT_EQ(EntriesInFolder(), 1u);
}

TEST_F(ProjectFileTest, SavingIntoAMissingFolderFailsWithoutLeavingFiles)
{
    EXPECT_THROW(WriteProjectFile(PathOf("nowhere/p.spr"), WithPictures(1)), rtl::EFCreateError);
    EXPECT_EQ(EntriesInFolder(), 0u);
}

TEST_F(ProjectFileTest, ReadingStopsAtTheEndOfADamagedFile)
{
    std::vector<std::uint8_t> bytes = EncodeProject(WithPictures(3));
    bytes[252] = 0xFF;  // count 255 for 3 records, the last one cut short
    bytes.resize(bytes.size() - 10);
    {
        std::ofstream out(folder_ / "d.spr", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const ProjectReadResult r = ReadProjectFile(PathOf("d.spr"));
    EXPECT_EQ(r.declaredPictures, 255);
    EXPECT_EQ(r.project.pictures, (std::vector<std::string>{"C:\\p\\0.jpg", "C:\\p\\1.jpg"}));
    EXPECT_FALSE(r.Complete());

    {
        std::ofstream out(folder_ / "s.spr", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), 600);
    }
    const ProjectReadResult s = ReadProjectFile(PathOf("s.spr"));
    EXPECT_EQ(s.headerBytes, 600u);
    EXPECT_TRUE(s.project.pictures.empty());
    EXPECT_EQ(s.project.title, WithPictures(0).title);
}

TEST_F(ProjectFileTest, AMissingFileCannotBeOpened)
{
    EXPECT_THROW(ReadProjectFile(PathOf("missing.spr")), rtl::EFOpenError);
}

}  // namespace
}  // namespace project
