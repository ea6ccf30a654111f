// Reading an archive's table from a stream: both layouts, archives inside a
// larger file, lookup by source path, and the damaged tables it refuses.
#include "kit/archive/ArchiveTable.h"
#include "kit/archive/SelfExtractTrailer.h"

#include "rtl/Streams.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kit;

namespace {

// One entry for SingleFileArchive: the source path to record and how many filler bytes stand for
// its compressed stream.
struct Packed {
    std::string path;
    std::int32_t dataSize;
};

// A single-file archive with `dataSize` filler bytes standing for each stream.
std::vector<std::uint8_t> SingleFileArchive(const std::vector<Packed>& files)
{
    // Each header's positions are relative to the archive's first byte, which is byte 0 of this
    // stream. The stream is laid out as the head, then each entry's header followed straight away
    // by that entry's data.
    rtl::TMemoryStream s;
    WriteArchiveHead(s, ArchiveHead{static_cast<std::int32_t>(files.size()), 0});
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileHeaderRecord h;
        auto at = static_cast<std::int32_t>(s.Position());
        h.SourcePath = files[i].path;
        // The entry's data begins right after its header, which takes 172 bytes. The first entry's
        // header sits at 5, just past the head, so its FirstByte is 177.
        h.FirstByte = at + 172;
        h.CompressedSize = files[i].dataSize;
        // LastByte is inclusive. With dataSize 40 and FirstByte 177, the data spans 177..216.
        h.LastByte = h.FirstByte + files[i].dataSize - 1;
        // NextHeader is the byte just past the data, which is where the next header is written.
        // For the last entry it is the end of the stream.
        h.NextHeader = h.LastByte + 1;
        // OriginalSize is only a plausible value. These tests read the table and never inflate the
        // 0x5A filler.
        h.OriginalSize = 3 * files[i].dataSize;
        h.UniqueID = static_cast<std::int32_t>(i);
        WriteFileHeader(s, h);
        std::vector<std::uint8_t> data(static_cast<std::size_t>(files[i].dataSize), 0x5A);
        s.WriteBuffer(data);
    }
    return s.Vector();
}

// Wraps the bytes in a memory stream. Offset says where the archive starts inside that stream.
ArchiveTable Read(const std::vector<std::uint8_t>& bytes, std::int64_t offset = 0)
{
    rtl::TMemoryStream s(bytes);
    return ReadArchiveTable(s, offset);
}

// Stores v little-endian: byte i gets bits 8i..8i+7, so -1 becomes FF FF FF FF.
void PatchInt32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

}  // namespace

TEST(ArchiveTableReading, SingleFileLayoutWithLookupByWholePath)
{
    // The third path differs from the first only in letter case.
    auto bytes = SingleFileArchive(
        {{"C:\\Build\\Setup.exe", 40}, {"C:\\Build\\data\\readme.txt", 0 + 8}, {"c:\\BUILD\\setup.EXE", 10}});
    ArchiveTable t = Read(bytes);
    ASSERT_EQ(t.Entries.size(), 3u);
    EXPECT_EQ(t.Layout(), ArchiveLayout::SingleFile);
    EXPECT_EQ(t.Entries[0].FirstByte, 5 + 172);
    // The second header follows the first header (172 bytes) and its 40 data bytes: 5+172+40 =
    // 217, and its data starts 172 bytes later at 389.
    EXPECT_EQ(t.Entries[1].FirstByte, 5 + 172 + 40 + 172);
    // Lookup ignores case, so two entries match and the expected index is the earlier one.
    EXPECT_EQ(t.IndexOf("C:\\BUILD\\SETUP.EXE"), 0u) << "the first of two equal paths wins";
    // The test expects the text from the ";" on to be left out of the lookup, so
    // "source;destination" finds its entry by source.
    EXPECT_EQ(t.IndexOf("c:\\build\\data\\README.TXT;C:\\Dest\\readme.txt"), 1u);
    EXPECT_EQ(t.Find("readme.txt"), nullptr) << "a bare name is not the key";
    EXPECT_EQ(t.Find("C:\\Build\\data\\readme.txt "), nullptr) << "whole strings: a trailing blank differs";
}

TEST(ArchiveTableReading, EmptyArchiveIsItsHead)
{
    // A head of count 0 and layout flag 0, with nothing after it.
    ArchiveTable t = Read({0, 0, 0, 0, 0});
    EXPECT_TRUE(t.Entries.empty());
}

TEST(ArchiveTableReading, DiskSetLayoutHasAllHeadersTogether)
{
    // Three entries; the second starts on disk 1 and ends on disk 3.
    rtl::TMemoryStream s;
    // Layout flag 1: all headers are written back to back before any data.
    WriteArchiveHead(s, ArchiveHead{3, 1});
    // The data starts after the 5-byte head and three 172-byte headers, at 521.
    const std::int32_t dataStart = 5 + 172 * 3;
    const struct {
        std::uint8_t fd, ld;
        std::int32_t fb, lb;
    } spans[] = {{1, 1, dataStart, dataStart + 99}, {1, 3, dataStart + 100, 49}, {3, 3, 50, 80}};
    for (int i = 0; i < 3; ++i) {
        FileHeaderRecord h;
        h.SourcePath = "C:\\Disk\\file" + std::to_string(i);
        h.FirstDisk = spans[i].fd;
        h.LastDisk = spans[i].ld;
        h.FirstByte = spans[i].fb;
        h.LastByte = spans[i].lb;
        h.CompressedSize = 100;
        // Each header points at the next one in the block: 177, 349, then 521, where the data
        // begins.
        h.NextHeader = 5 + 172 * (i + 1);
        WriteFileHeader(s, h);
    }
    // With 721 bytes, the stream holds the first disk's positions 521..620 and the start of entry
    // 1 at 621.
    s.WriteBuffer(std::vector<std::uint8_t>(200, 1));
    ArchiveTable t = Read(s.Vector());
    ASSERT_EQ(t.Entries.size(), 3u);
    EXPECT_EQ(t.Layout(), ArchiveLayout::DiskSet);
    EXPECT_EQ(t.Entries[1].FirstDisk, 1);
    EXPECT_EQ(t.Entries[1].LastDisk, 3);
    EXPECT_EQ(t.IndexOf("c:\\disk\\FILE2"), 2u);
}

TEST(ArchiveTableReading, ArchiveInsideASelfExtractingFile)
{
    // Loader bytes, setup.1, files.1 and the trailer, read the way the setup
    // program finds files.1.
    std::vector<std::uint8_t> file(3000, 0xCC);
    auto setup = SingleFileArchive({{"C:\\Build\\Setup.exe", 30}});
    auto files = SingleFileArchive({{"C:\\Lumora\\Work\\Sunset.scr", 50}, {"C:\\Lumora\\Work\\\\uninstall.exe", 20}});
    SelfExtractTrailer t;
    // The trailer records each archive's first and last byte in the whole file, inclusive. The
    // setup archive here is 5+172+30 = 207 bytes, so it spans 3000..3206 and files.1 starts at
    // 3207.
    t.SetupFirst = static_cast<std::int32_t>(file.size());
    file.insert(file.end(), setup.begin(), setup.end());
    t.SetupLast = static_cast<std::int32_t>(file.size() - 1);
    t.FilesFirst = static_cast<std::int32_t>(file.size());
    file.insert(file.end(), files.begin(), files.end());
    t.FilesLast = static_cast<std::int32_t>(file.size() - 1);
    rtl::TMemoryStream s(file);
    // The trailer goes at the very end, which is where ReadSelfExtractTrailer looks for it.
    s.Seek(0, rtl::TSeekOrigin::soEnd);
    WriteSelfExtractTrailer(s, t);

    auto read = ReadSelfExtractTrailer(s);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->PositionsFit(s.Size()));
    // The header positions were written relative to each archive's own start. The offset rebases
    // them onto the combined file.
    ArchiveTable table = ReadArchiveTable(s, read->FilesFirst);
    ASSERT_EQ(table.Entries.size(), 2u);
    // The doubled backslash is kept, and the whole string must match.
    EXPECT_NE(table.Find("C:\\Lumora\\Work\\\\uninstall.exe"), nullptr);
    EXPECT_EQ(ReadArchiveTable(s, read->SetupFirst).Entries.at(0).SourcePath, "C:\\Build\\Setup.exe");

    // Anything behind the trailer hides it; a file shorter than a trailer has none.
    s.Seek(0, rtl::TSeekOrigin::soEnd);
    s.WriteBuffer(std::vector<std::uint8_t>{1, 2, 3});
    EXPECT_FALSE(ReadSelfExtractTrailer(s).has_value());
    // 135 bytes is one byte short of a trailer.
    rtl::TMemoryStream tiny(std::vector<std::uint8_t>(135, 0));
    EXPECT_FALSE(ReadSelfExtractTrailer(tiny).has_value());
}

TEST(ArchiveTableReading, RefusesDamagedTables)
{
    const auto good = SingleFileArchive({{"C:\\a.txt", 20}, {"C:\\b.txt", 20}});
    const std::size_t first = 5;
    // The first header sits at 5. The second follows that header (172 bytes) and 20 data bytes, at
    // 197.
    const std::size_t second = 5 + 172 + 20;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::int64_t offset = 0;
    };
    auto patched = [&](std::size_t at, std::int32_t v) {
        auto b = good;
        PatchInt32(b, at, v);
        return b;
    };
    auto blankPath = good;
    // This makes the first header's source path three blanks: a count of 3 at header byte 20, then
    // three spaces.
    blankPath[first + 20] = 3;
    blankPath[first + 21] = blankPath[first + 22] = blankPath[first + 23] = ' ';
    auto badFlag = good;
    // Byte 4 of the head is the layout flag. Only 0 and 1 are used above.
    badFlag[4] = 2;
    const Case cases[] = {
        {"head cut short", {1, 0, 0, 0}},
        {"offset beyond the stream", good, static_cast<std::int64_t>(good.size()) + 1},
        {"negative offset", good, -1},
        {"negative count", patched(0, -1)},
        {"count larger than the bytes can hold", patched(0, 0x7FFFFFFF)},
        {"one header more than present", patched(0, 3)},
        {"unknown layout flag", badFlag},
        {"blank source path", blankPath},
        {"next header points back", patched(first + 124, 5)},
        {"next header points at itself", patched(second + 124, static_cast<std::int32_t>(second))},
        {"data beyond the stream", patched(second + 16, 100000)},
        {"sizes disagree", patched(first + 136, 19)},
        {"negative original size", patched(first + 128, -1)},
    };
    for (const Case& c : cases)
        EXPECT_THROW(Read(c.bytes, c.offset), EArchiveFormat) << c.what;
    // The unpatched bytes still read, so each refusal comes from its own patch.
    EXPECT_EQ(Read(good).Entries.size(), 2u);
}
