// Adding, extracting, appending, looking up and copying, checked through the
// files on disk and through the archive format's own reader.
#include "CompressTestSupport.h"

#include "kit/archive/ArchiveTable.h"
#include "kit/archive/EntryInflater.h"
#include "kit/archive/TrvlCompress.h"
#include "kit/exceptions_Tarvel.h"

#include "rtl/AnsiText.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>

namespace kit::test {
namespace {

struct TStatusLog {
    std::vector<TlzhFileStats> Entries;
    void Attach(TTrvlCompress& compressor)
    {
        compressor.OnStatus = [this](TTrvlCompress&, const TlzhFileStats& stats) { Entries.push_back(stats); };
    }
};

ArchiveTable ReadTable(const std::string& path, std::int64_t offset = 0)
{
    rtl::TFileStream file(path, rtl::fmOpenRead);
    return ReadArchiveTable(file, offset);
}

template <typename E, typename F>
std::string MessageOf(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    }
    return "(nothing raised)";
}

class TrvlCompressTest : public ::testing::Test {
protected:
    TScratch scratch;
    TTestHost host;
};

// Every level packs and unpacks a zero-length file, a text file and a few MB
// of mixed data; the format's reader agrees with the headers, the progress
// adds up, and the dates come back to the two seconds the format keeps.
TEST_F(TrvlCompressTest, RoundTripAtEveryLevel)
{
    Bytes mixed = TextBytes(1536 * 1024, 1);
    const Bytes noise = RandomBytes(1536 * 1024, 2);
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    const std::vector<std::pair<std::string, Bytes>> files = {
        {scratch.Path("src/empty.dat"), {}},
        {scratch.Path("src/readme.txt"), TextBytes(70000, 3)},
        {scratch.Path("src/mixed.bin"), mixed},
    };
    for (const auto& [path, bytes] : files)
        WriteBytes(path, bytes);
    const std::int64_t total = 70000 + static_cast<std::int64_t>(mixed.size());

    const struct {
        TCompressionLevel Level;
        int ZlibLevel;
    } levels[] = {{colNone, 0}, {colFastest, 1}, {colDefault, Z_DEFAULT_COMPRESSION}, {colMax, 9}};
    for (const auto& level : levels) {
        SCOPED_TRACE(static_cast<int>(level.Level));
        const std::string archive = scratch.Path("out/level" + std::to_string(level.Level) + ".1");
        TTrvlCompress compressor(nullptr, &host);
        compressor.SetCompressedFile(archive);
        compressor.SetCompressionLevel(level.Level);
        for (const auto& [path, bytes] : files)
            compressor.FilesToProcess().Add(path);
        TStatusLog adding;
        adding.Attach(compressor);
        int before = 0, after = 0;
        compressor.OnBeforeAdding = [&](TTrvlCompress&, const TlzhFileStats&) { ++before; };
        compressor.OnAfterAdding = [&](TTrvlCompress&, const TlzhFileStats& stats) {
            ++after;
            EXPECT_EQ(stats.CompressedSize, stats.Header.CompressedSize);
        };
        compressor.AddFiles(lzcOverwrite, 7);
        EXPECT_EQ(before, 3);
        EXPECT_EQ(after, 3);
        EXPECT_EQ(compressor.FilesToProcess().Count(), 0);
        EXPECT_EQ(compressor.Count(), 3);

        // Progress: each file ends with a Finished status at its full size;
        // the last one closes the whole operation at 100 percent.
        ASSERT_FALSE(adding.Entries.empty());
        EXPECT_EQ(adding.Entries.back().TotalBytesDone, total);
        EXPECT_EQ(adding.Entries.back().TotalPercent, 100);
        int finished = 0;
        for (const auto& stats : adding.Entries) {
            if (!stats.Finished)
                continue;
            ++finished;
            EXPECT_EQ(stats.FileBytesDone, stats.OriginalSize);
            EXPECT_EQ(stats.FilePercent, stats.OriginalSize == 0 ? 0 : 100);
        }
        EXPECT_EQ(finished, 3);

        // The format's own reader: the chain of headers and the zlib streams.
        const ArchiveTable table = ReadTable(archive);
        ASSERT_EQ(table.Entries.size(), 3u);
        EXPECT_EQ(table.Head.MultiPartition, 0);
        std::int64_t expectedHeader = 5;
        const Bytes archiveBytes = ReadBytes(archive);
        for (std::size_t i = 0; i < 3; ++i) {
            const FileHeaderRecord& entry = table.Entries[i];
            EXPECT_EQ(entry.ListPosition, static_cast<int>(i) + 1);
            EXPECT_EQ(entry.SourcePath, files[i].first);
            EXPECT_EQ(entry.OriginalSize, static_cast<std::int32_t>(files[i].second.size()));
            EXPECT_EQ(entry.FirstByte, expectedHeader + 172);
            EXPECT_EQ(entry.LastByte, entry.FirstByte + entry.CompressedSize - 1);
            EXPECT_EQ(entry.NextHeader, entry.LastByte + 1);
            EXPECT_EQ(entry.UniqueID, 7);
            EXPECT_EQ(entry.FirstDisk, 0);
            EXPECT_EQ(entry.LastDisk, 0);
            // The stream is exactly what zlib makes at this level.
            std::vector<Bytef> expected(compressBound(static_cast<uLong>(files[i].second.size())));
            uLongf length = static_cast<uLongf>(expected.size());
            ASSERT_EQ(compress2(expected.data(), &length, files[i].second.data(),
                                static_cast<uLong>(files[i].second.size()), level.ZlibLevel),
                      Z_OK);
            expected.resize(length);
            const Bytes stored(archiveBytes.begin() + entry.FirstByte, archiveBytes.begin() + entry.LastByte + 1);
            // (Stored blocks at level 0 are cut where the input blocks end.)
            if (level.Level != colNone) {
                EXPECT_EQ(stored, Bytes(expected.begin(), expected.end()));
            }
            // The format library's own unpacking reads the entry as well.
            rtl::TFileStream file(archive, rtl::fmOpenRead);
            rtl::TMemoryStream unpacked;
            InflateSingleFileEntry(file, 0, entry, unpacked);
            EXPECT_EQ(unpacked.Vector(), files[i].second);
            expectedHeader = entry.NextHeader;
        }
        EXPECT_EQ(static_cast<std::int64_t>(archiveBytes.size()), expectedHeader);
        if (level.Level == colMax) {
            EXPECT_EQ(archiveBytes[table.Entries[0].FirstByte], 0x78);
            EXPECT_EQ(archiveBytes[table.Entries[0].FirstByte + 1], 0xDA);
        }

        // Back out, with the date each file had when it was packed.
        const std::string out = scratch.Path("x" + std::to_string(level.Level));
        TTrvlCompress reader(nullptr, &host);
        reader.SetCompressedFile(archive);
        reader.SetExtractDirectory(out);
        TStatusLog extracting;
        extracting.Attach(reader);
        for (const auto& [path, bytes] : files)
            reader.FilesToProcess().Add(path + ";anything after the semicolon");
        reader.ExtractFiles();
        for (const auto& [path, bytes] : files) {
            const std::string unpacked = TScratch::Child(out, rtl::ExtractFileName(path));
            EXPECT_EQ(ReadBytes(unpacked), bytes);
            EXPECT_NEAR(*host.FileDate(unpacked), *host.FileDate(path), 2.5 / 86400.0);
        }
        EXPECT_EQ(extracting.Entries.back().TotalBytesDone, total);
        EXPECT_EQ(extracting.Entries.back().TotalPercent, 100);
        EXPECT_EQ(TScratch::FilesIn(out).size(), 3u);  // no temporary file left
    }
    EXPECT_GT(host.ProcessMessagesCalls, 0);
}

// An archive made by hand with the format's writer, lying behind other bytes
// as in a self-extracting file, unpacks through Offset.
TEST_F(TrvlCompressTest, ExtractsAnArchiveWrittenByTheFormatLibraryAtAnOffset)
{
    const Bytes content = TextBytes(5000, 9);
    std::vector<Bytef> packed(compressBound(5000));
    uLongf length = static_cast<uLongf>(packed.size());
    ASSERT_EQ(compress2(packed.data(), &length, content.data(), 5000, 9), Z_OK);

    const std::string path = scratch.Path("setup.exe");
    const std::int64_t prefix = 1234;
    {
        rtl::TFileStream file(path, rtl::fmCreate);
        const Bytes loader = RandomBytes(prefix, 4);
        file.WriteBuffer(loader.data(), loader.size());
        WriteArchiveHead(file, ArchiveHead{1, 0});
        FileHeaderRecord header;
        header.SourcePath = "C:\\Build\\Setup\\Instavo.exe";
        header.FileDate = rtl::EncodeDateTime(2003, 5, 17, 14, 30, 10, 0);
        header.OriginalSize = 5000;
        header.FirstByte = 5 + 172;
        header.CompressedSize = static_cast<std::int32_t>(length);
        header.LastByte = header.FirstByte + header.CompressedSize - 1;
        header.NextHeader = header.LastByte + 1;
        header.UniqueID = 12;
        WriteFileHeader(file, header);
        file.WriteBuffer(packed.data(), length);
    }
    TTrvlCompress compressor(nullptr, &host);
    compressor.SetCompressedFile(path);
    compressor.SetOffset(prefix);
    EXPECT_EQ(compressor.Count(), 1);
    EXPECT_EQ(compressor.GetIndexByUID(12), 0);
    compressor.SetExtractDirectory(scratch.Path("out"));
    compressor.FilesToProcess().Add("c:\\build\\setup\\INSTAVO.EXE");
    compressor.ExtractFiles();
    EXPECT_EQ(ReadBytes(scratch.Path("out/Instavo.exe")), content);
    EXPECT_NEAR(*host.FileDate(scratch.Path("out/Instavo.exe")), rtl::EncodeDateTime(2003, 5, 17, 14, 30, 10, 0), 1e-6);
}

// Appending keeps every old byte but the head, and an append to a missing
// archive makes a new one.
TEST_F(TrvlCompressTest, AppendKeepsTheOldEntries)
{
    WriteBytes(scratch.Path("a.txt"), TextBytes(3000, 1));
    WriteBytes(scratch.Path("b.txt"), TextBytes(4000, 2));
    WriteBytes(scratch.Path("c.bin"), RandomBytes(5000, 3));
    const std::string archive = scratch.Path("files.1");
    AddToArchive(host, archive, {scratch.Path("a.txt")}, lzcOnlyAdd, colMax, 1);
    const Bytes before = ReadBytes(archive);

    TTrvlCompress compressor(nullptr, &host);
    compressor.SetCompressedFile(archive);
    compressor.FilesToProcess().Add(scratch.Path("b.txt"));
    compressor.FilesToProcess().Add(scratch.Path("c.bin"));
    TStatusLog log;
    log.Attach(compressor);
    compressor.AddFiles(lzcOnlyAdd, 2);
    EXPECT_EQ(compressor.Count(), 3);
    // The progress of an append is that of the new files.
    ASSERT_FALSE(log.Entries.empty());
    EXPECT_EQ(log.Entries.back().TotalOriginalSize, 9000);
    EXPECT_EQ(log.Entries.back().TotalBytesDone, 9000);
    EXPECT_EQ(log.Entries.back().TotalPercent, 100);

    const Bytes after = ReadBytes(archive);
    ASSERT_GT(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin() + 5, before.end(), after.begin() + 5));
    EXPECT_EQ(after[0], 3);
    const ArchiveTable table = ReadTable(archive);
    ASSERT_EQ(table.Entries.size(), 3u);
    EXPECT_EQ(table.Entries[1].ListPosition, 1);
    EXPECT_EQ(table.Entries[2].ListPosition, 2);

    TTrvlCompress reader(nullptr, &host);
    reader.SetCompressedFile(archive);
    EXPECT_EQ(reader.Count(), 3);
    EXPECT_EQ(reader.GetIndexByUID(1), 0);
    EXPECT_EQ(reader.GetIndexByUID(2), 2);  // the last entry carrying the id
    for (int id : {2000, -1, 3})
        EXPECT_EQ(reader.GetIndexByUID(id), -1) << id;
    reader.SetExtractDirectory(scratch.Path("out"));
    reader.FilesToProcess().Add(scratch.Path("c.bin"));
    reader.ExtractFiles();
    EXPECT_EQ(ReadBytes(scratch.Path("out/c.bin")), RandomBytes(5000, 3));
}

// A file in the scratch folder whose whole path takes `characters`
// characters, its name filled up with `fill` (one character, maybe taking
// more than one byte in memory).
std::string PathOfLength(const TScratch& scratch, std::size_t characters, const std::string& fill)
{
    std::string path = scratch.Path("") + "f";
    for (std::size_t count = rtl::Utf8ToAnsi(path).size(); count + 4 < characters; ++count)
        path += fill;
    return path + ".txt";
}

// The header holds 100 characters of a source path, and entries are found by
// their whole path: a path that does not fit is refused before anything on
// disk changes, so that nothing is packed that could not be found again.
// Characters count as the archive's code page stores them (one byte each),
// not as bytes of text in memory.
TEST_F(TrvlCompressTest, SourcePathsMustFitTheHeaderWhole)
{
    ASSERT_LT(scratch.Path("").size(), 80u) << "the scratch folder leaves no room for the names";
    struct Case {
        std::size_t Characters;
        std::string Fill;
        bool Fits;
    };
    const Case cases[] = {
        {99, "a", true},          {100, "a", true},
        {101, "a", false},        {100, "\xc3\xa9", true},  // "e" with an accent: two bytes in memory, one character
        {101, "\xc3\xa9", false}, {160, "b", false},
    };
    const std::string kept = scratch.Path("kept.txt");
    WriteBytes(kept, TextBytes(700, 3));
    const std::string archive = scratch.Path("files.1");
    for (const Case& c : cases) {
        for (const TlzhCommand command : {lzcOverwrite, lzcOnlyAdd}) {
            SCOPED_TRACE(std::to_string(c.Characters) + " characters of \"" + c.Fill + "\", command " +
                         std::to_string(command));
            const std::string path = PathOfLength(scratch, c.Characters, c.Fill);
            ASSERT_EQ(rtl::Utf8ToAnsi(path).size(), c.Characters);
            WriteBytes(path, TextBytes(3000, static_cast<unsigned>(c.Characters)));
            AddToArchive(host, archive, {kept});
            const Bytes before = ReadBytes(archive);

            TTrvlCompress adder(nullptr, &host);
            adder.SetCompressedFile(archive);
            adder.FilesToProcess().Add(path + ";a note behind the path");
            if (!c.Fits) {
                EXPECT_EQ(MessageOf<ETrvlCompress>([&] { adder.AddFiles(command, 7); }),
                          "The path of the file " + path + " is too long for an archive: it holds " +
                              std::to_string(c.Characters) + " characters, an archive entry at most 100");
                EXPECT_TRUE(adder.Abort());
                EXPECT_EQ(ReadBytes(archive), before);
                rtl::DeleteFile(path);
                continue;
            }
            adder.AddFiles(command, 7);
            const ArchiveTable table = ReadTable(archive);
            ASSERT_EQ(table.Entries.size(), command == lzcOnlyAdd ? 2u : 1u);
            EXPECT_EQ(table.Entries.back().SourcePath, path);

            // Found again by the whole path it was packed from, and by its id.
            TTrvlCompress reader(nullptr, &host);
            reader.SetCompressedFile(archive);
            EXPECT_EQ(reader.GetIndexByUID(7), static_cast<int>(table.Entries.size()) - 1);
            reader.SetExtractDirectory(scratch.Path("out"));
            reader.FilesToProcess().Add(path);
            reader.SetDestFileName("back.txt");
            reader.ExtractFiles();
            EXPECT_EQ(ReadBytes(scratch.Path("out/back.txt")), TextBytes(3000, static_cast<unsigned>(c.Characters)));
            rtl::DeleteFile(scratch.Path("out/back.txt"));
            rtl::DeleteFile(path);
        }
    }

    // Nothing is made for a new archive either, not even its folder; a path
    // the code page cannot hold is refused the same way.
    TTrvlCompress adder(nullptr, &host);
    adder.SetCompressedFile(scratch.Path("new/files.1"));
    adder.FilesToProcess().Add(kept);
    adder.FilesToProcess().Add(PathOfLength(scratch, 101, "a"));
    EXPECT_THROW(adder.AddFiles(lzcOverwrite, 0), ETrvlCompress);
    adder.FilesToProcess().Add(kept);
    adder.FilesToProcess().Add(scratch.Path("\xe6\x97\xa5.txt"));
    EXPECT_THROW(adder.AddFiles(lzcOverwrite, 0), rtl::EConvertError);
    EXPECT_FALSE(rtl::DirectoryExists(scratch.Path("new")));
}

// Files read from one folder are recorded as lying in another, the rest of
// their paths kept as they are (a doubled separator too): the archive finds
// them by the recorded path, not by the one they were read from, and a file
// of any other folder as it lies. The recorded path is the one that must fit
// the header: a long folder read from is no matter, a long one recorded is.
TEST_F(TrvlCompressTest, FilesOfOneFolderAreRecordedAsLyingInAnother)
{
    const std::string folder = scratch.Path(std::string(60, 'u'));
    const std::string saver = TScratch::Child(folder, "Sea Screen Saver.scr");
    const std::string uninstaller = TScratch::Child(TScratch::Child(folder, ""), "uninstall.exe");
    const std::string elsewhere = scratch.Path("other.txt");
    ASSERT_GT(rtl::Utf8ToAnsi(saver).size(), 100u) << "the folder read from is to be longer than a header holds";
    WriteBytes(saver, TextBytes(3000, 1));
    WriteBytes(uninstaller, TextBytes(2000, 2));
    WriteBytes(elsewhere, TextBytes(1000, 3));

    const std::string archive = scratch.Path("files.1");
    for (const std::string& named : {folder, TScratch::Child(folder, "")}) {
        SCOPED_TRACE(named);
        TTrvlCompress adder(nullptr, &host);
        adder.SetCompressedFile(archive);
        adder.SetRecordedFolder({named, "C:\\Lumora\\Work"});
        for (const std::string& path : {saver, uninstaller, elsewhere})
            adder.FilesToProcess().Add(path);
        TStatusLog adding;
        adding.Attach(adder);
        adder.AddFiles(lzcOverwrite, 7);
        const ArchiveTable table = ReadTable(archive);
        ASSERT_EQ(table.Entries.size(), 3u);
        EXPECT_EQ(table.Entries[0].SourcePath, "C:\\Lumora\\Work\\Sea Screen Saver.scr");
        EXPECT_EQ(table.Entries[0].OriginalSize, 3000);
        // The rest behind the folder, a separator and the name, is kept.
        EXPECT_EQ(table.Entries[1].SourcePath,
                  "C:\\Lumora\\Work\\" + uninstaller.substr(TScratch::Child(folder, "").size()));
        EXPECT_EQ(table.Entries[1].OriginalSize, 2000);
        EXPECT_EQ(table.Entries[2].SourcePath, elsewhere);
        ASSERT_FALSE(adding.Entries.empty());
        EXPECT_EQ(adding.Entries.front().EntryName, "C:\\Lumora\\Work\\Sea Screen Saver.scr");
    }

    TTrvlCompress reader(nullptr, &host);
    reader.SetCompressedFile(archive);
    reader.SetExtractDirectory(scratch.Path("out"));
    reader.FilesToProcess().Add("c:\\lumora\\work\\" +
                                rtl::UpperCase(uninstaller.substr(TScratch::Child(folder, "").size())));
    reader.ExtractFiles();
    EXPECT_EQ(ReadBytes(scratch.Path("out/uninstall.exe")), TextBytes(2000, 2));
    reader.FilesToProcess().Add(saver);
    EXPECT_EQ(MessageOf<ETrvlCompress>([&] { reader.ExtractFiles(); }),
              "The file <" + saver + "> was not found in the archive <" + archive + ">");

    // Recorded in a folder too long for the header: refused before anything changes.
    const Bytes before = ReadBytes(archive);
    TTrvlCompress adder(nullptr, &host);
    adder.SetCompressedFile(archive);
    const std::string far = "C:\\" + std::string(90, 'w');
    adder.SetRecordedFolder({folder, far});
    adder.FilesToProcess().Add(saver);
    EXPECT_EQ(MessageOf<ETrvlCompress>([&] { adder.AddFiles(lzcOnlyAdd, 7); }),
              "The path of the file " + far + "\\Sea Screen Saver.scr is too long for an archive: it holds 114 "
              "characters, an archive entry at most 100");
    EXPECT_EQ(ReadBytes(archive), before);
}

// An archive may still hold a path cut to 100 characters (written by an
// older build): it is found by exactly that text, never by a longer request
// that begins with it; of two entries with one path the first wins.
TEST_F(TrvlCompressTest, LookupByTheWholeStoredPathAndTheFirstOfTwo)
{
    const std::string cut = "C:\\Build\\" + std::string(82, 'd') + "\\name.txt";
    ASSERT_EQ(cut.size(), 100u);
    const std::string path = scratch.Path("old.1");
    {
        rtl::TFileStream file(path, rtl::fmCreate);
        WriteArchiveHead(file, ArchiveHead{2, 0});
        for (unsigned seed : {5u, 6u}) {
            const Bytes content = TextBytes(2000, seed);
            std::vector<Bytef> packed(compressBound(2000));
            uLongf length = static_cast<uLongf>(packed.size());
            ASSERT_EQ(compress2(packed.data(), &length, content.data(), 2000, 9), Z_OK);
            FileHeaderRecord header;
            header.SourcePath = cut;
            header.FileDate = rtl::EncodeDateTime(2004, 2, 3, 10, 20, 30, 0);
            header.OriginalSize = 2000;
            header.FirstByte = static_cast<std::int32_t>(file.Position()) + 172;
            header.CompressedSize = static_cast<std::int32_t>(length);
            header.LastByte = header.FirstByte + header.CompressedSize - 1;
            header.NextHeader = header.LastByte + 1;
            header.UniqueID = static_cast<std::int32_t>(seed);
            WriteFileHeader(file, header);
            file.WriteBuffer(packed.data(), length);
        }
    }
    TTrvlCompress compressor(nullptr, &host);
    compressor.SetCompressedFile(path);
    compressor.SetExtractDirectory(scratch.Path("out"));
    for (const std::string& longer : {cut + "t", cut + ";", cut + "t;note"}) {
        const std::string key = longer.substr(0, longer.find(';'));
        compressor.FilesToProcess().Add(longer);
        if (key == cut) {
            compressor.SetDestFileName("first.txt");
            compressor.ExtractFiles();
            EXPECT_EQ(ReadBytes(scratch.Path("out/first.txt")), TextBytes(2000, 5));
            EXPECT_EQ(compressor.DestFileName(), "");
        } else {
            EXPECT_EQ(MessageOf<ETrvlCompress>([&] { compressor.ExtractFiles(); }),
                      "The file <" + longer + "> was not found in the archive <" + path + ">");
        }
    }
    EXPECT_EQ(compressor.GetIndexByUID(6), 1);
}

// The replacement decision on extraction: kept files stay as they are and are
// reported once as finished; replaced ones may be renamed by OnReplace.
TEST_F(TrvlCompressTest, ExtractionAsksTheOverwriteDecision)
{
    const std::string source = scratch.Path("src/app.dat");
    WriteBytes(source, TextBytes(3000, 1));
    const rtl::TDateTime packed = rtl::EncodeDateTime(2005, 6, 1, 12, 0, 0, 0);
    ASSERT_TRUE(host.SetFileDate(source, packed));
    const std::string archive = scratch.Path("files.1");
    AddToArchive(host, archive, {source});
    const std::string dest = scratch.Path("out/app.dat");
    const Bytes old = {'o', 'l', 'd'};

    const struct {
        TOverwriteType Mode;
        double DestDate;  // days relative to the packed date
        bool Replaced;
    } cases[] = {
        {owAlways, +10, true}, {owNever, -10, false}, {owDate, -10, true},
        {owDate, +10, false},  {owDate, 0, false},  // equal dates keep
        {owVersion, 0, false},                      // neither has a version: equal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Mode) * 100 + static_cast<int>(c.DestDate));
        WriteBytes(dest, old);
        ASSERT_TRUE(host.SetFileDate(dest, packed + c.DestDate));
        TTrvlCompress compressor(nullptr, &host);
        compressor.SetCompressedFile(archive);
        compressor.SetExtractDirectory(scratch.Path("out"));
        compressor.SetOverwrite(c.Mode);
        TStatusLog log;
        log.Attach(compressor);
        compressor.FilesToProcess().Add(source);
        compressor.ExtractFiles();
        EXPECT_EQ(ReadBytes(dest) != old, c.Replaced);
        if (!c.Replaced) {
            ASSERT_EQ(log.Entries.size(), 1u);
            EXPECT_TRUE(log.Entries[0].Finished);
        }
    }

    // OnReplace chooses another name; the existing file stays.
    WriteBytes(dest, old);
    TTrvlCompress compressor(nullptr, &host);
    compressor.SetCompressedFile(archive);
    compressor.SetExtractDirectory(scratch.Path("out"));
    compressor.OnReplace = [](TTrvlCompress& self, const TlzhFileStats& stats) {
        EXPECT_EQ(stats.EntryName, self.Headers().GetHeader(0).Record.SourcePath);
        self.SetDestFileName("renamed.dat");
    };
    compressor.FilesToProcess().Add(source);
    compressor.ExtractFiles();
    EXPECT_EQ(ReadBytes(dest), old);
    EXPECT_EQ(ReadBytes(scratch.Path("out/renamed.dat")), TextBytes(3000, 1));

    // A decision that cannot be made (a destination whose date cannot be
    // read) fails the extraction and leaves the destination alone.
    struct TFailingHost : TTestHost {
        TOverwriteDecision CompareForOverwrite(std::string_view, const std::string&, TOverwriteType,
                                               rtl::TDateTime) override
        {
            return odFailed;
        }
    } failing;
    TTrvlCompress strict(nullptr, &failing);
    strict.SetCompressedFile(archive);
    strict.SetExtractDirectory(scratch.Path("out"));
    strict.SetOverwrite(owDate);
    strict.FilesToProcess().Add(source);
    EXPECT_EQ(MessageOf<ETrvlCompress>([&] { strict.ExtractFiles(); }),
              "Error comparing file versions in TTrvlCompress");
    EXPECT_TRUE(strict.Abort());
    EXPECT_EQ(ReadBytes(dest), old);
}

// Names taken from an archive never leave the extraction folder or reach a
// device; a hand-made archive carries such names.
TEST_F(TrvlCompressTest, RefusesNamesThatLeaveTheFolder)
{
    const char* const names[] = {"C:\\x\\..",   "C:\\x\\a/../../escaped.txt", "C:\\x\\CON", "C:\\x\\nul.txt",
                                 "C:\\x\\com1", "C:\\x\\bad\x01name",         "C:\\x\\.",   "C:\\x\\"};
    for (const char* name : names) {
        const bool staysInside = std::string_view(name).ends_with("escaped.txt");
        SCOPED_TRACE(name);
        const std::string path = scratch.Path("hostile.1");
        {
            rtl::TFileStream file(path, rtl::fmCreate);
            WriteArchiveHead(file, ArchiveHead{1, 0});
            std::vector<Bytef> packed(64);
            uLongf length = 64;
            const Bytef one = 'x';
            compress2(packed.data(), &length, &one, 1, 9);
            FileHeaderRecord header;
            header.SourcePath = name;
            header.FileDate = rtl::EncodeDateTime(2001, 2, 3, 4, 5, 6, 0);
            header.OriginalSize = 1;
            header.FirstByte = 177;
            header.CompressedSize = static_cast<std::int32_t>(length);
            header.LastByte = header.FirstByte + header.CompressedSize - 1;
            header.NextHeader = header.LastByte + 1;
            WriteFileHeader(file, header);
            file.WriteBuffer(packed.data(), length);
        }
        TTrvlCompress compressor(nullptr, &host);
        compressor.SetCompressedFile(path);
        compressor.SetExtractDirectory(scratch.Path("out/inner"));
        compressor.FilesToProcess().Add(name);
        if (staysInside) {
            // Only the part behind the last delimiter counts: it lands inside.
            compressor.ExtractFiles();
            EXPECT_TRUE(rtl::FileExists(scratch.Path("out/inner/escaped.txt")));
        } else {
            EXPECT_THROW(compressor.ExtractFiles(), ETrvlCompress);
        }
        EXPECT_FALSE(rtl::FileExists(scratch.Path("escaped.txt")));
        EXPECT_FALSE(rtl::FileExists(scratch.Path("out/escaped.txt")));
    }
}

TEST_F(TrvlCompressTest, ErrorsCarryTheirMessages)
{
    WriteBytes(scratch.Path("a.txt"), TextBytes(100, 1));
    const std::string archive = scratch.Path("files.1");
    AddToArchive(host, archive, {scratch.Path("a.txt")});

    TTrvlCompress compressor(nullptr, &host);
    compressor.SetCompressedFile(archive);
    EXPECT_EQ(MessageOf<ETrvlCompress>([&] { compressor.GetStats(1); }),
              "Tried to access the 1th file. This file is not defined");
    EXPECT_EQ(compressor.GetStats(0).OriginalSize, 100);
    EXPECT_EQ(compressor.GetStats(0).TotalOriginalSize, 100);

    // An empty extraction folder cannot be made.
    compressor.FilesToProcess().Add(scratch.Path("a.txt"));
    EXPECT_EQ(MessageOf<ETrvlCompress>([&] { compressor.ExtractFiles(); }), "Unable to create directory");

    compressor.SetCompressedFile(scratch.Path("missing.1"));
    EXPECT_EQ(MessageOf<ETrvlCompress>([&] { compressor.Count(); }),
              "Cannot open the compressed file " + scratch.Path("missing.1"));

    WriteBytes(scratch.Path("short.1"), {1, 0});
    compressor.SetCompressedFile(scratch.Path("short.1"));
    EXPECT_EQ(MessageOf<ETrvlCompress>([&] { compressor.Count(); }),
              "Could not read the file header count for the compressed file");
    WriteBytes(scratch.Path("cut.1"), {1, 0, 0, 0, 0, 1, 2, 3});
    compressor.SetCompressedFile(scratch.Path("cut.1"));
    EXPECT_EQ(MessageOf<ETrvlCompress>([&] { compressor.Count(); }),
              "Could not read the file headers for the compressed file. The Archive file could possible be corrupt");

    TTrvlCompress adder(nullptr, &host);
    adder.SetCompressedFile(scratch.Path("new.1"));
    adder.FilesToProcess().Add(scratch.Path("nothing-here.txt"));
    EXPECT_EQ(MessageOf<ETrvlCompress>([&] { adder.AddFiles(lzcOverwrite, 0); }),
              "Cannot open the file " + scratch.Path("nothing-here.txt"));
    EXPECT_EQ(ReadTable(scratch.Path("new.1")).Entries.size(), 0u);

    // A file beyond the format's int32 sizes is refused before any byte of
    // the archive changes (a sparse file: no disk space needed).
    const std::string huge = scratch.Path("huge.bin");
    host.OpenFile(huge, TFileAccess::Create)->SetSize(std::int64_t{1} << 31);
    AddToArchive(host, scratch.Path("new.1"), {scratch.Path("a.txt")});
    const Bytes small = ReadBytes(scratch.Path("new.1"));
    adder.FilesToProcess().Add(huge);
    EXPECT_EQ(MessageOf<ETrvlCompress>([&] { adder.AddFiles(lzcOnlyAdd, 0); }),
              "The file " + huge +
                  " is too large for an archive: it holds 2147483648 bytes, an archive entry at most 2147483647");
    EXPECT_EQ(ReadBytes(scratch.Path("new.1")), small);
    rtl::DeleteFile(huge);

    // Blank items leave the caller's list before it is copied.
    rtl::TStringList list;
    list.Add("a");
    list.Add("  ");
    list.Add("");
    list.Add("b");
    adder.SetFilesToProcess(list);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(adder.FilesToProcess().Count(), 2);
}

// A single copy makes the same decision and replaces only with a whole file.
TEST_F(TrvlCompressTest, CopyFileCopiesWithTheDecision)
{
    const std::string source = scratch.Path("a/setup.bin");
    WriteBytes(source, RandomBytes(30000, 1));
    ASSERT_TRUE(host.SetFileDate(source, rtl::EncodeDateTime(2004, 1, 2, 3, 4, 6, 0)));
    TTrvlCompress compressor(nullptr, &host);
    compressor.SetOffset(99);
    TStatusLog log;
    log.Attach(compressor);
    const std::string dest = scratch.Path("b/setup.bin");
    rtl::ForceDirectories(scratch.Path("b"));
    compressor.CopyFile(source, dest);
    EXPECT_EQ(compressor.Offset(), 0);
    EXPECT_EQ(ReadBytes(dest), RandomBytes(30000, 1));
    EXPECT_NEAR(*host.FileDate(dest), rtl::EncodeDateTime(2004, 1, 2, 3, 4, 6, 0), 1e-6);
    ASSERT_FALSE(log.Entries.empty());
    EXPECT_TRUE(log.Entries.back().Finished);
    EXPECT_EQ(log.Entries.back().FileBytesDone, 30000);
    EXPECT_EQ(log.Entries.back().TotalPercent, 100);
    EXPECT_EQ(compressor.DestFileName(), "");

    WriteBytes(dest, {'k', 'e', 'e', 'p'});
    compressor.SetOverwrite(owNever);
    compressor.CopyFile(source, dest);
    EXPECT_EQ(ReadBytes(dest), Bytes({'k', 'e', 'e', 'p'}));
}

}  // namespace
}  // namespace kit::test
