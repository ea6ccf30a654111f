// Unpacking entries: exact sizes, the stream's end, and nothing written past
// the size the header promises.
#include "kit/archive/ArchiveTable.h"
#include "kit/archive/EntryInflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

using namespace kit;

namespace {

using ByteVector = std::vector<std::uint8_t>;

// zlib format at level 9, sized by compressBound and then trimmed to the length compress2 reports.
ByteVector Deflate(const ByteVector& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    ByteVector out(size);
    compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9);
    out.resize(size);
    return out;
}

ByteVector Sample(std::size_t size)
{
    // Within each 512-byte block, the first 300 bytes cycle through the letters 'a'..'m' and
    // compress well. The rest take the high bits of a linear congruential sequence, so each stream
    // mixes easy and hard data.
    ByteVector b(size);
    unsigned seed = 17;
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        b[i] = (i % 512 < 300) ? static_cast<std::uint8_t>('a' + i % 13) : static_cast<std::uint8_t>(seed >> 16);
    }
    return b;
}

// Feeds the stream in pieces of at most chunk bytes, then calls Finish. A refusal may come from
// either Feed or Finish, and the tests accept both.
ByteVector Inflate(const ByteVector& stream, std::int64_t size, std::size_t chunk)
{
    EntryInflater inflater(size, "C:\\x");
    rtl::TMemoryStream out;
    for (std::size_t i = 0; i < stream.size(); i += chunk)
        inflater.Feed(std::span<const std::uint8_t>(stream).subspan(i, std::min(chunk, stream.size() - i)), out);
    inflater.Finish();
    return out.Vector();
}

}  // namespace

TEST(EntryInflating, GivesTheOriginalBytesWhateverTheChunks)
{
    for (std::size_t size : {0u, 1u, 65536u, 300001u}) {
        ByteVector data = Sample(size);
        ByteVector stream = Deflate(data);
        if (size == 0) {
            EXPECT_EQ(stream.size(), 8u) << "an empty file still has a stream of its own";
        }
        // One byte per Feed, typical buffers, and the whole stream in a single Feed.
        for (std::size_t chunk : {std::size_t{1}, std::size_t{4096}, stream.size() + 1})
            EXPECT_EQ(Inflate(stream, static_cast<std::int64_t>(size), chunk), data) << size << " " << chunk;
    }
}

TEST(EntryInflating, RefusesWrongSizesDamageAndEarlyEnds)
{
    const ByteVector data = Sample(100000);
    const ByteVector stream = Deflate(data);

    // More output than promised: stops before writing past the promise.
    {
        // The promise is one byte less than the stream yields.
        EntryInflater inflater(99999, "C:\\big");
        rtl::TMemoryStream out;
        EXPECT_THROW(inflater.Feed(stream, out), EArchiveFormat);
        EXPECT_LE(out.Size(), 99999);
    }
    EXPECT_THROW(Inflate(stream, 100001, 4096), EArchiveFormat) << "less output than promised";
    // Dropping 5 bytes removes the 4-byte Adler-32 that ends a zlib stream, plus one byte of data.
    ByteVector cut(stream.begin(), stream.end() - 5);
    EXPECT_THROW(Inflate(cut, 100000, 4096), EArchiveFormat) << "the checksum is missing";
    ByteVector damaged = stream;
    damaged[damaged.size() / 2] ^= 0xFF;
    EXPECT_THROW(Inflate(damaged, 100000, 4096), EArchiveFormat);
    // 1f 8b opens a gzip stream, which has no zlib header.
    EXPECT_THROW(Inflate(ByteVector{0x1f, 0x8b, 8, 0}, 0, 4), EArchiveFormat) << "gzip is not the format";
}

TEST(EntryInflating, UnpacksEntriesOfASingleFileArchiveInsideALargerFile)
{
    rtl::TMemoryStream file;
    file.WriteBuffer(ByteVector(777, 0xEE));  // a loader in front
    const std::int64_t offset = file.Position();
    const std::vector<ByteVector> contents{Sample(5000), Sample(0), Sample(70000)};
    WriteArchiveHead(file, ArchiveHead{3, 0});
    for (std::size_t i = 0; i < contents.size(); ++i) {
        ByteVector stream = Deflate(contents[i]);
        FileHeaderRecord h;
        // Positions are written relative to the archive's start at 777, as the table expects, not
        // relative to the file.
        auto at = static_cast<std::int32_t>(file.Position() - offset);
        h.SourcePath = "C:\\f" + std::to_string(i);
        h.FirstByte = at + 172;
        h.CompressedSize = static_cast<std::int32_t>(stream.size());
        h.LastByte = h.FirstByte + h.CompressedSize - 1;
        h.NextHeader = h.LastByte + 1;
        h.OriginalSize = static_cast<std::int32_t>(contents[i].size());
        WriteFileHeader(file, h);
        file.WriteBuffer(stream);
    }
    // 136 zero bytes after the archive, so the archive does not run to the end of the stream.
    file.WriteBuffer(ByteVector(136, 0));  // a trailer behind
    ArchiveTable table = ReadArchiveTable(file, offset);
    ASSERT_EQ(table.Entries.size(), 3u);
    for (std::size_t i = 0; i < contents.size(); ++i) {
        rtl::TMemoryStream out;
        InflateSingleFileEntry(file, offset, table.Entries[i], out);
        EXPECT_EQ(out.Vector(), contents[i]) << i;
    }
    FileHeaderRecord beyond = table.Entries[2];
    // A relative LastByte equal to the file's size already lies past the end, before the offset is
    // added.
    beyond.LastByte = static_cast<std::int32_t>(file.Size());
    rtl::TMemoryStream out;
    EXPECT_THROW(InflateSingleFileEntry(file, offset, beyond, out), EArchiveFormat);
    FileHeaderRecord shorter = table.Entries[2];
    shorter.LastByte -= 10;  // the entry's bytes end before its stream does
    EXPECT_THROW(InflateSingleFileEntry(file, offset, shorter, out), EArchiveFormat);
}
