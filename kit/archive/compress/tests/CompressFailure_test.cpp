// Operations that stop half way, by a cancel, a full disk or damaged data,
// leave nothing broken: archives stay readable, existing files untouched, no
// partial files behind, and the caller hears of the failure.
#include "CompressTestSupport.h"

#include "kit/archive/ArchiveTable.h"
#include "kit/archive/TrvlCompress.h"
#include "kit/exceptions_Tarvel.h"

#include "rtl/FileUtils.h"

#include <gtest/gtest.h>

namespace kit::test {
namespace {

class CompressFailureTest : public ::testing::Test {
protected:
    // Each test starts from an archive of a 5000-byte text file and a 600000-byte random file.
    // archiveBefore keeps its exact bytes for comparison.
    void SetUp() override
    {
        WriteBytes(scratch.Path("src/old.txt"), TextBytes(5000, 1));
        WriteBytes(scratch.Path("src/big.bin"), RandomBytes(600000, 2));
        archive = scratch.Path("build/files.1");
        AddToArchive(host, archive, {scratch.Path("src/old.txt"), scratch.Path("src/big.bin")});
        archiveBefore = ReadBytes(archive);
    }

    // Sets Abort once the operation has reported `after` statuses.
    void AbortAfter(TTrvlCompress& compressor, int after)
    {
        // The lambda is mutable so that count survives between calls; Abort is set on exactly the
        // after-th status, once.
        compressor.OnStatus = [&compressor, after, count = 0](TTrvlCompress&, const TlzhFileStats&) mutable {
            if (++count == after)
                compressor.SetAbort(true);
        };
    }

    TScratch scratch;
    TTestHost host;
    std::string archive;
    Bytes archiveBefore;
};

TEST_F(CompressFailureTest, AnAbortedAppendLeavesTheArchiveAsItWas)
{
    WriteBytes(scratch.Path("src/new.bin"), RandomBytes(900000, 3));
    // Run both with and without an OnAborted handler. With one, AddFiles returns normally after
    // calling it; without one, the EtrcAborted reaches the caller. In both cases Abort stays set
    // and the archive on disk keeps its old bytes and both entries.
    for (bool withHandler : {true, false}) {
        SCOPED_TRACE(withHandler);
        TTrvlCompress compressor(nullptr, &host);
        compressor.SetCompressedFile(archive);
        compressor.FilesToProcess().Add(scratch.Path("src/old.txt"));
        compressor.FilesToProcess().Add(scratch.Path("src/new.bin"));
        AbortAfter(compressor, 4);
        int aborted = 0;
        if (withHandler)
            compressor.OnAborted = [&](rtl::TObject*) { ++aborted; };
        if (withHandler) {
            compressor.AddFiles(lzcOnlyAdd, 0);
            EXPECT_EQ(aborted, 1);
        } else {
            try {
                compressor.AddFiles(lzcOnlyAdd, 0);
                FAIL() << "an abort without a handler is a failure";
            } catch (const EtrcAborted& e) {
                EXPECT_EQ(e.Message(), "Operation aborted by user");
            }
        }
        EXPECT_TRUE(compressor.Abort());
        // Compares every byte, so even a rewritten but equal table would pass, while any partial
        // write would not.
        EXPECT_EQ(ReadBytes(archive), archiveBefore);
        EXPECT_EQ(compressor.Count(), 2);
    }
}

TEST_F(CompressFailureTest, AFailedNewArchiveIsEmptyNotBroken)
{
    TTrvlCompress compressor(nullptr, &host);
    compressor.SetCompressedFile(archive);
    compressor.FilesToProcess().Add(scratch.Path("src/big.bin"));
    // An event handler that cancels silently.
    compressor.OnAfterAdding = [](TTrvlCompress&, const TlzhFileStats&) { throw rtl::EAbort(); };
    compressor.AddFiles(lzcOverwrite, 0);  // quietly
    EXPECT_FALSE(compressor.Abort());
    rtl::TFileStream file(archive, rtl::fmOpenRead);
    EXPECT_EQ(ReadArchiveTable(file).Entries.size(), 0u);
    // The archive that was being rebuilt over the old one is left as a 5-byte file with no entries
    // rather than a damaged one.
    EXPECT_EQ(file.Size(), 5);
}

TEST_F(CompressFailureTest, AnAbortedExtractionKeepsTheOldFile)
{
    const std::string dest = scratch.Path("out/big.bin");
    WriteBytes(dest, {'o', 'l', 'd'});
    TTrvlCompress compressor(nullptr, &host);
    compressor.SetCompressedFile(archive);
    compressor.SetExtractDirectory(scratch.Path("out"));
    compressor.FilesToProcess().Add(scratch.Path("src/big.bin"));
    // Stops partway through inflating the 600000-byte entry.
    AbortAfter(compressor, 20);
    int aborted = 0;
    compressor.OnAborted = [&](rtl::TObject*) { ++aborted; };
    compressor.ExtractFiles();
    EXPECT_EQ(aborted, 1);
    EXPECT_EQ(ReadBytes(dest), Bytes({'o', 'l', 'd'}));
    // Only big.bin is in the folder, so no part-written file was left beside it.
    EXPECT_EQ(TScratch::FilesIn(scratch.Path("out")), std::vector<std::string>{"big.bin"});
}

TEST_F(CompressFailureTest, AFullDiskOnExtractionKeepsTheOldFile)
{
    const std::string dest = scratch.Path("small/big.bin");
    WriteBytes(dest, {'o', 'l', 'd'});
    // The test host lets only 100000 bytes be written into this folder, far less than the
    // 600000-byte entry.
    host.DiskCapacity[scratch.Path("small")] = 100000;
    TTrvlCompress compressor(nullptr, &host);
    compressor.SetCompressedFile(archive);
    compressor.SetExtractDirectory(scratch.Path("small"));
    compressor.FilesToProcess().Add(scratch.Path("src/big.bin"));
    try {
        compressor.ExtractFiles();
        FAIL();
    } catch (const EtrcDiskFull& e) {
        EXPECT_EQ(e.Message(), "The disk is full");
    }
    // With no OnFullDisk handler the full disk ends the operation: the EtrcDiskFull reaches the
    // caller and Abort is set.
    EXPECT_TRUE(compressor.Abort());
    EXPECT_EQ(ReadBytes(dest), Bytes({'o', 'l', 'd'}));
    EXPECT_EQ(TScratch::FilesIn(scratch.Path("small")).size(), 1u);

    // A handler may make room: the rest of the block is written again.
    int full = 0;
    // Each call raises the capacity and clears the used count, so the short block can be written
    // again and extraction goes on.
    compressor.OnFullDisk = [&](rtl::TObject*) {
        ++full;
        host.DiskCapacity[scratch.Path("small")] += 100000;
        host.DiskUsed[scratch.Path("small")] = 0;
    };
    compressor.FilesToProcess().Add(scratch.Path("src/big.bin"));
    compressor.ExtractFiles();
    EXPECT_GE(full, 1);
    // The same size and seed give the same random bytes, so this checks that the whole entry came
    // out intact after the retries.
    EXPECT_EQ(ReadBytes(dest), RandomBytes(600000, 2));
}

// Damaged entry data: a bad stream, a stream that is cut short, a size that
// does not match. Each fails with its message and keeps the old file.
TEST_F(CompressFailureTest, DamagedDataKeepsTheOldFile)
{
    // The entry positions are read back so the cases can damage bytes inside big.bin's stored
    // data.
    const ArchiveTable table = [&] {
        rtl::TFileStream file(archive, rtl::fmOpenRead);
        return ReadArchiveTable(file);
    }();
    const FileHeaderRecord& big = table.Entries[1];
    const std::string sizeMessage =
        "The decompressed file's size does not match with the actual size of the file.  The file is " +
        scratch.Path("src/big.bin");
    const struct {
        const char* Name;
        std::function<void(Bytes&)> Damage;
        std::string Message;
    } cases[] = {
        {"bad stream",
         [&](Bytes& b) {
             // Two bytes well inside the stored stream are changed, so the data can no longer be
             // inflated correctly.
             b[big.FirstByte + 40000] ^= 0xFF;
             b[big.FirstByte + 40001] ^= 0x5A;
         },
         "error"},
        {"bad checksum", [&](Bytes& b) { b[big.LastByte] ^= 0x01; }, "error"},
        {"larger than its header says",
         [&](Bytes& b) {
             b[big.FirstByte - 172 + 128] = 0x10;  // OriginalSize 600000 becomes 589840
             b[big.FirstByte - 172 + 129] = 0x00;
         },
         sizeMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case damages a fresh copy of the good archive and writes a fresh old destination
        // file, so one case cannot affect the next.
        Bytes damaged = archiveBefore;
        c.Damage(damaged);
        const std::string path = scratch.Path("damaged.1");
        WriteBytes(path, damaged);
        const std::string dest = scratch.Path("out/big.bin");
        WriteBytes(dest, {'o', 'l', 'd'});
        TTrvlCompress compressor(nullptr, &host);
        compressor.SetCompressedFile(path);
        compressor.SetExtractDirectory(scratch.Path("out"));
        compressor.FilesToProcess().Add(scratch.Path("src/big.bin"));
        try {
            compressor.ExtractFiles();
            FAIL();
        } catch (const ETrvlCompress& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        // Whatever the failure, the old destination survives and no extra file is left in the
        // folder.
        EXPECT_EQ(ReadBytes(dest), Bytes({'o', 'l', 'd'}));
        EXPECT_EQ(TScratch::FilesIn(scratch.Path("out")).size(), 1u);
    }
}

TEST_F(CompressFailureTest, AnAbortedSplitLeavesAnEmptyDisk)
{
    rtl::ForceDirectories(scratch.Path("disk1"));
    TTrvlCompress splitter(nullptr, &host);
    splitter.SetCompressedFile(archive);
    // Stops after some blocks have been copied to disk 1 but before the final table is written.
    AbortAfter(splitter, 10);
    try {
        splitter.SplitToDisks(scratch.Path("disk1"), "files.1");
        FAIL();
    } catch (const EtrcAborted&) {}
    rtl::TFileStream disk1(scratch.Path("disk1/files.1"), rtl::fmOpenRead);
    // Disk 1 holds only the head written at the start, which lists no entries.
    EXPECT_EQ(ReadArchiveTable(disk1).Entries.size(), 0u);
    // Splitting only reads the source archive, so its bytes are unchanged.
    EXPECT_EQ(ReadBytes(archive), archiveBefore);
}

TEST_F(CompressFailureTest, AnAbortedCopyLeavesNoPartialFile)
{
    const std::string dest = scratch.Path("copy/big.bin");
    // Checked both with an existing destination, which must keep its content, and without one,
    // where the folder must end empty.
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        if (existing)
            WriteBytes(dest, {'o', 'l', 'd'});
        else
            rtl::ForceDirectories(scratch.Path("copy"));
        TTrvlCompress compressor(nullptr, &host);
        AbortAfter(compressor, 5);
        EXPECT_THROW(compressor.CopyFile(scratch.Path("src/big.bin"), dest), EtrcAborted);
        EXPECT_TRUE(compressor.Abort());
        if (existing) {
            EXPECT_EQ(ReadBytes(dest), Bytes({'o', 'l', 'd'}));
            EXPECT_EQ(TScratch::FilesIn(scratch.Path("copy")).size(), 1u);
        } else {
            EXPECT_TRUE(TScratch::FilesIn(scratch.Path("copy")).empty());
        }
    }
}

}  // namespace
}  // namespace kit::test
