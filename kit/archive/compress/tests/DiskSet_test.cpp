// Splitting an archive across small disks and reading the disk set back.
#include "CompressTestSupport.h"

#include "kit/archive/ArchiveTable.h"
#include "kit/archive/TrvlCompress.h"
#include "kit/exceptions_Tarvel.h"

#include "rtl/FileUtils.h"

#include <gtest/gtest.h>

namespace kit::test {
namespace {

class DiskSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteBytes(scratch.Path("src/first.txt"), TextBytes(3000, 1));
        // 40000 random bytes barely compress, so this entry alone needs more than two 16384-byte
        // disks.
        WriteBytes(scratch.Path("src/big.bin"), RandomBytes(40000, 2));
        WriteBytes(scratch.Path("src/last.txt"), TextBytes(2000, 3));
        archive = scratch.Path("build/files.1");
        AddToArchive(host, archive,
                     {scratch.Path("src/first.txt"), scratch.Path("src/big.bin"), scratch.Path("src/last.txt")});
        for (int disk = 1; disk <= 4; ++disk) {
            rtl::ForceDirectories(Drive(disk));
            // Keys have no trailing delimiter, which matches how TTestHost::OpenFile derives a
            // file's folder.
            host.DiskCapacity[Drive(disk)] = DiskSize;
        }
        // The uncapped folder lets a split finish on one disk.
        rtl::ForceDirectories(scratch.Path("roomy"));
    }

    // Each disk of the set goes into a folder of its own.
    std::string Drive(int disk) const { return scratch.Path("disk" + std::to_string(disk)); }

    static constexpr std::int64_t DiskSize = 16384;
    TScratch scratch;
    TTestHost host;
    std::string archive;
};

TEST_F(DiskSetTest, SplitsAcrossThreeDisksAndReadsThemBack)
{
    TTrvlCompress splitter(nullptr, &host);
    splitter.SetCompressedFile(archive);
    std::vector<int> asked;
    // The handler gets the number of the disk wanted and the previous disk's path, checks that
    // path, and redirects to the next folder; answers for 2 and 3 mean three disks.
    splitter.OnNewDisk = [&](TTrvlCompress&, int disk, std::string& path) {
        EXPECT_EQ(path, Drive(disk - 1));
        asked.push_back(disk);
        path = Drive(disk);
    };
    // Cleared so that only opens made by the split are checked below.
    host.Opened.clear();
    TlzhFileStats last;
    std::int64_t statusBytes = 0;
    splitter.OnStatus = [&](TTrvlCompress&, const TlzhFileStats& stats) {
        statusBytes = stats.TotalBytesDone;
        last = stats;
    };
    splitter.SplitToDisks(Drive(1), "files.1");
    EXPECT_EQ(asked, (std::vector<int>{2, 3}));
    EXPECT_EQ(last.TotalPercent, 100);
    // A split's progress counts archive bytes, so the last status reaches the total compressed
    // size.
    EXPECT_EQ(statusBytes, last.TotalCompressedSize);

    // The source was only read.
    for (const auto& [path, access] : host.Opened) {
        if (path == archive) {
            EXPECT_EQ(access, TFileAccess::Read);
        }
    }

    // Disk 1 holds the whole table; the big entry runs from disk 1 to disk 3.
    EXPECT_TRUE(rtl::FileExists(TScratch::Child(Drive(2), "files.2")));
    EXPECT_TRUE(rtl::FileExists(TScratch::Child(Drive(3), "files.3")));
    // Disks 1 and 2 are filled to the byte, because TCappedStream cuts each write at the remaining
    // room.
    EXPECT_EQ(rtl::FileSize(TScratch::Child(Drive(1), "files.1")), DiskSize);
    EXPECT_EQ(rtl::FileSize(TScratch::Child(Drive(2), "files.2")), DiskSize);
    rtl::TFileStream disk1(TScratch::Child(Drive(1), "files.1"), rtl::fmOpenRead);
    const ArchiveTable table = ReadArchiveTable(disk1);
    ASSERT_EQ(table.Entries.size(), 3u);
    EXPECT_EQ(table.Head.MultiPartition, 1);
    // The archive head takes 5 bytes and each header 172, so data starts at 5 + 3 × 172 = 521.
    EXPECT_EQ(table.Entries[0].FirstByte, 5 + 3 * 172);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(table.Entries[i].NextHeader, 5 + 172 * (i + 1));
    EXPECT_EQ(table.Entries[1].FirstDisk, 1);
    EXPECT_EQ(table.Entries[1].LastDisk, 3);
    EXPECT_EQ(table.Entries[2].FirstDisk, 3);
    // The last entry's data continues on disk 3 directly after the big entry's last byte.
    EXPECT_EQ(table.Entries[2].FirstByte, table.Entries[1].LastByte + 1);

    // Reading the set back, asking for each disk where it is.
    TTrvlCompress reader(nullptr, &host);
    reader.SetCompressedFile(TScratch::Child(Drive(1), "files.1"));
    // The reader's handler ignores the old path and names the wanted disk's folder directly.
    reader.OnNewDisk = [&](TTrvlCompress&, int disk, std::string& path) { path = Drive(disk); };
    reader.SetExtractDirectory(scratch.Path("out"));
    for (const char* name : {"src/big.bin", "src/first.txt", "src/last.txt"})
        reader.FilesToProcess().Add(scratch.Path(name));
    reader.ExtractFiles();
    EXPECT_EQ(ReadBytes(scratch.Path("out/first.txt")), TextBytes(3000, 1));
    EXPECT_EQ(ReadBytes(scratch.Path("out/big.bin")), RandomBytes(40000, 2));
    EXPECT_EQ(ReadBytes(scratch.Path("out/last.txt")), TextBytes(2000, 3));

    // The archive itself still answers for itself afterwards.
    EXPECT_EQ(splitter.Count(), 3);
    // The splitter's own headers still describe the unsplit source archive.
    EXPECT_EQ(splitter.Headers().MultiPartition, 0);
}

TEST_F(DiskSetTest, WithoutANewDiskHandlerOnlyWhatFitsSucceeds)
{
    TTrvlCompress splitter(nullptr, &host);
    splitter.SetCompressedFile(archive);
    // Without caps the whole archive fits, so the copy has the source's size.
    splitter.SplitToDisks(scratch.Path("roomy"), "files.1");
    EXPECT_EQ(rtl::FileSize(scratch.Path("roomy/files.1")), rtl::FileSize(archive));

    try {
        // The same splitter is now run on capped disk 1, which fills with no handler to ask for
        // disk 2.
        splitter.SplitToDisks(Drive(1), "files.1");
        FAIL() << "a full disk without a handler must fail";
    } catch (const ETrvlCompress& e) {
        EXPECT_EQ(e.Message(),
                  "There was no event handler for the OnNewDisk event, therefore no new disk could be inserted");
    }
    EXPECT_TRUE(splitter.Abort());
    // What was written reads as an empty archive, not as a broken one.
    rtl::TFileStream disk1(TScratch::Child(Drive(1), "files.1"), rtl::fmOpenRead);
    // Only a readable head with no entries is expected on the partial disk.
    EXPECT_EQ(ReadArchiveTable(disk1).Entries.size(), 0u);
}

TEST_F(DiskSetTest, AMissingDiskIsAskedForFourTimes)
{
    TTrvlCompress splitter(nullptr, &host);
    splitter.SetCompressedFile(archive);
    splitter.OnNewDisk = [&](TTrvlCompress&, int disk, std::string& path) { path = Drive(disk); };
    splitter.SplitToDisks(Drive(1), "files.1");

    TTrvlCompress reader(nullptr, &host);
    // With no OnNewDisk handler, the need for disk 2 fails at once.
    reader.SetCompressedFile(TScratch::Child(Drive(1), "files.1"));
    reader.SetExtractDirectory(scratch.Path("out"));
    reader.FilesToProcess().Add(scratch.Path("src/big.bin"));
    try {
        reader.ExtractFiles();
        FAIL();
    } catch (const ETrvlCompress& e) {
        EXPECT_EQ(e.Message(), "Could not open the correct disk file 2");
    }

    int calls = 0;
    // Each call names a folder that was never made, so no answer can succeed.
    reader.OnNewDisk = [&](TTrvlCompress&, int, std::string& path) {
        ++calls;
        path = scratch.Path("nowhere" + std::to_string(calls));
    };
    reader.FilesToProcess().Add(scratch.Path("src/big.bin"));
    try {
        reader.ExtractFiles();
        FAIL();
    } catch (const ETrvlCompress& e) {
        EXPECT_EQ(e.Message(),
                  "Cannot open the compressed file " + TScratch::Child(scratch.Path("nowhere3"), "files.2"));
    }
    EXPECT_EQ(calls, 4);
    // A failed extraction leaves no partial file in the extraction folder.
    EXPECT_TRUE(TScratch::FilesIn(scratch.Path("out")).empty());
}

}  // namespace
}  // namespace kit::test
