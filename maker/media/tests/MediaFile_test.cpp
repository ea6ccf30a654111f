// The media file on disk: the golden layout of a written file (offsets read
// by the test itself, not by the codec), the settings at their offsets, and
// a missing picture that leaves no file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "media/MediaFile.h"
#include "rtl/Exception.h"
#include "rtl/Streams.h"
#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"

namespace media {
namespace {

namespace fs = std::filesystem;

std::int32_t I32At(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(b.at(at)) | static_cast<std::uint32_t>(b.at(at + 1)) << 8 |
        static_cast<std::uint32_t>(b.at(at + 2)) << 16 | static_cast<std::uint32_t>(b.at(at + 3)) << 24);
}

// A string[N] field: its length byte, then that many bytes.
std::string TextAt(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                       b.begin() + static_cast<std::ptrdiff_t>(at) + 1 + b.at(at));
}

class MediaFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Short: a stored source path keeps 80 characters.
        std::string name = info->name();
        name = name.substr(name.find_last_of('/') + 1);
        folder_ = fs::temp_directory_path() / ("lmf-" + name);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string PathOf(std::string_view name) const { return rtl::PathToUtf8(folder_ / rtl::Utf8Path(name)); }

    // A file of `size` bytes, each byte telling which file it is (`tag`).
    std::string MakeFile(std::string_view name, std::size_t size, std::uint8_t tag) const
    {
        std::ofstream out(folder_ / rtl::Utf8Path(name), std::ios::binary);
        for (std::size_t i = 0; i < size; ++i)
            out.put(static_cast<char>(tag + i % 7));
        return PathOf(name);
    }
    std::vector<std::uint8_t> Contents(std::string_view name) const
    {
        std::ifstream in(folder_ / rtl::Utf8Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path folder_;
};

struct LayoutCase {
    const char* name;
    bool soundNamed;   // a sound name is given
    bool soundExists;  // and its file is there
    std::size_t fileSize;
    std::vector<std::int32_t> bodyOffsets;
    std::int32_t noSoundFlag;
    std::int32_t soundCount;
};

class MediaLayoutTest : public MediaFileTest, public ::testing::WithParamInterface<LayoutCase> {};

// Two pictures of 1000 and 2000 bytes and a 500-byte sound. The no-sound
// flag agrees with the sound entry, also when a named sound file is gone.
TEST_P(MediaLayoutTest, PlacesEntriesAndBodiesAtTheirOffsets)
{
    const LayoutCase& c = GetParam();
    const std::string first = MakeFile("first.jpg", 1000, 0x10);
    const std::string second = MakeFile("second.bmp", 2000, 0x40);
    std::string sound;
    if (c.soundNamed)
        sound = c.soundExists ? MakeFile("tune.mp3", 500, 0x80) : PathOf("deleted.mp3");
    project::ProjectData project;
    project.soundPath = sound;
    WriteMediaFile(PathOf("show.smf"), FillMediaSettings(project, "Sea Screen Saver"), {first, second}, sound);

    const auto bytes = Contents("show.smf");
    ASSERT_EQ(bytes.size(), c.fileSize);
    EXPECT_EQ(I32At(bytes, 272), c.noSoundFlag);
    EXPECT_EQ(I32At(bytes, 1096), 2);
    EXPECT_EQ(I32At(bytes, 1100), 0);
    EXPECT_EQ(I32At(bytes, 1104), c.soundCount);

    const std::vector<std::string> paths{first, second, sound};
    const std::vector<std::int32_t> sizes{1000, 2000, 500};
    const std::vector<std::int32_t> numbers{1, 2, 1};
    ASSERT_EQ(c.bodyOffsets.size(), 2u + static_cast<std::size_t>(c.soundCount));
    for (std::size_t i = 0; i < c.bodyOffsets.size(); ++i) {
        const std::size_t entry = 1108 + 96 * i;
        EXPECT_EQ(I32At(bytes, entry), numbers[i]) << "entry " << i;
        EXPECT_EQ(I32At(bytes, entry + 4), c.bodyOffsets[i]) << "entry " << i;
        EXPECT_EQ(I32At(bytes, entry + 8), sizes[i]) << "entry " << i;
        EXPECT_EQ(TextAt(bytes, entry + 12), paths[i].substr(0, 80)) << "entry " << i;
        const auto source = Contents(rtl::PathToUtf8(rtl::Utf8Path(paths[i]).filename()));
        EXPECT_TRUE(std::equal(source.begin(), source.end(), bytes.begin() + c.bodyOffsets[i])) << "body " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MediaLayoutTest,
                         ::testing::Values(LayoutCase{"WithSound", true, true, 4896, {1396, 2396, 4396}, 0, 1},
                                           LayoutCase{"WithoutSound", false, false, 4300, {1300, 2300}, 1, 0},
                                           LayoutCase{"SoundFileDeleted", true, false, 4300, {1300, 2300}, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediaFileTest, SettingsStandAtTheirOffsets)
{
    project::ProjectData p;
    p.originalSize = false;
    p.intervalSeconds = 77;
    p.inOrder = false;
    p.backgroundColor = 0x00332211;
    p.transitions.fill(false);
    p.transitions[0] = true;   // BlindHorizental, first flag
    p.transitions[15] = true;  // WipeRight, last flag
    p.authorUrl = "http://example.org/";
    p.companyName = "Wave Works";
    p.copyright = "(c) Wave Works";
    const std::string picture = MakeFile("p.jpg", 10, 1);
    WriteMediaFile(PathOf("s.smf"), FillMediaSettings(p, "Sea Screen Saver"), {picture}, "");

    const auto b = Contents("s.smf");
    EXPECT_EQ(TextAt(b, 0), "Sea Screen Saver");
    EXPECT_EQ(b[251], 0);
    EXPECT_EQ(I32At(b, 252), 1);
    EXPECT_EQ(I32At(b, 256), 0);
    EXPECT_EQ(I32At(b, 260), 77);
    EXPECT_EQ(I32At(b, 264), 0);
    EXPECT_EQ(I32At(b, 268), 0x00332211);
    EXPECT_EQ(I32At(b, 272), 1);
    EXPECT_EQ(I32At(b, 276), 1);
    for (std::size_t at = 280; at < 336; at += 4)
        EXPECT_EQ(I32At(b, at), 0) << at;
    EXPECT_EQ(I32At(b, 336), 1);
    EXPECT_EQ(TextAt(b, 340), "http://example.org/");
    EXPECT_EQ(TextAt(b, 591), "Wave Works");
    EXPECT_EQ(TextAt(b, 842), "(c) Wave Works");
    EXPECT_EQ(b[1093] | b[1094] | b[1095], 0);
}

// A source path is stored whole, or its file's name alone, or nothing: never cut.
TEST(MediaSourcePath, StoredWholeOrByNameNeverCut)
{
    const std::string folder80 = "C:\\" + std::string(76, 'f') + "\\";  // 80 with the separator
    const std::string e = "\xC3\xA9";                                    // one byte of the code page
    struct Case {
        std::string path;
        std::string stored;
    };
    const Case cases[] = {
        {"C:\\" + std::string(73, 'p') + ".jpg", "C:\\" + std::string(73, 'p') + ".jpg"},  // 80
        {"C:\\" + std::string(72, 'p') + e + ".jpg", "C:\\" + std::string(72, 'p') + e + ".jpg"},
        {folder80 + "beach.jpg", "beach.jpg"},
        {"C:\\\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE\\sea.bmp", "sea.bmp"},  // a Cyrillic folder
        {folder80 + std::string(81, 'n') + ".wav", ""},
        {folder80 + "\xD0\x9F.jpg", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SourcePathToStore(c.path), c.stored) << c.path;
        const auto bytes = EncodeMediaEntry(MediaEntry{1, 1204, 10, c.path});
        EXPECT_EQ(DecodeMediaEntry(bytes).sourcePath, c.stored) << c.path;
    }
}

TEST_F(MediaFileTest, AMissingPictureLeavesNoFileAndKeepsAnEarlierOne)
{
    const std::string picture = MakeFile("p.jpg", 10, 1);
    WriteMediaFile(PathOf("s.smf"), MediaSettings{}, {picture}, "");
    const auto before = Contents("s.smf");
    EXPECT_THROW(WriteMediaFile(PathOf("s.smf"), MediaSettings{}, {picture, PathOf("gone.jpg")}, ""), rtl::Exception);
    EXPECT_EQ(Contents("s.smf"), before);
    EXPECT_THROW(WriteMediaFile(PathOf("new.smf"), MediaSettings{}, {PathOf("gone.jpg")}, ""), rtl::Exception);
    EXPECT_FALSE(fs::exists(folder_ / "new.smf"));
}

TEST_F(MediaFileTest, ReadsBackWhatWasWritten)
{
    const std::string first = MakeFile("a.jpg", 1000, 0x10);
    const std::string second = MakeFile("b.bmp", 2000, 0x40);
    const std::string sound = MakeFile("c.wav", 500, 0x80);
    MediaSettings settings;
    settings.saverName = "Sea Screen Saver";
    settings.intervalSeconds = 9;
    settings.noSound = false;
    settings.transitions[3] = true;
    WriteMediaFile(PathOf("s.smf"), settings, {first, second}, sound);

    rtl::TFileStream file(PathOf("s.smf"), rtl::fmOpenRead);
    const MediaIndex index = ReadMediaIndex(file);
    EXPECT_TRUE(index.complete);
    EXPECT_EQ(index.settings, settings);
    ASSERT_EQ(index.pictures.size(), 2u);
    EXPECT_EQ(index.pictures[1], (MediaBody{2396, 2000, second}));
    ASSERT_TRUE(index.sound);
    EXPECT_EQ(index.sound->offset, 4396);
    EXPECT_EQ(ReadMediaBody(file, *index.sound), Contents("c.wav"));
}

}  // namespace
}  // namespace media
