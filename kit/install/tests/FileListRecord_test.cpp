// filelist.lst byte for byte: the expected bytes are spelled out here, field by
// field at their offsets, never produced by the writer.
#include "kit/FileListRecord.h"

#include "kit/exceptions_Tarvel.h"

#include "rtl/Exception.h"
#include "rtl/Streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using namespace kit;

namespace {

using ByteVector = std::vector<std::uint8_t>;

// Writes the listed bytes one after another from offset `at`. It uses `at()`, so a byte past the
// end of the vector throws std::out_of_range instead of growing the record.
void Put(ByteVector& b, std::size_t at, std::initializer_list<std::uint8_t> bytes)
{
    std::size_t i = at;
    for (auto v : bytes)
        b.at(i++) = v;
}

// Plain ASCII text copied byte for byte; no terminator is added (the zeros
// the record starts with are the terminator when the text is shorter).
void PutChars(ByteVector& b, std::size_t at, const char* text) { std::memcpy(&b.at(at), text, std::strlen(text)); }

// The lengths match the field sizes exactly: Name spans offsets 12..51 (40 bytes) and FileVersion
// spans 52..71 (20 bytes), so these texts leave no room for a terminator.
const std::string Name40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";  // 40 characters
const std::string Version20 = "10.20.30.40-build.99";                   // 20 characters

// One record paired with the 72 bytes it must encode to and decode from; `what` labels the case in
// failure output.
struct GoldenCase {
    const char* what;
    FileListRecord record;
    ByteVector bytes;
};

// Each case starts from 72 zero bytes. FileSize is a little-endian 32-bit integer at offset 0,
// FileDate an 8-byte double at 4, Name at 12 and FileVersion at 52. Fields that are left alone
// stay zero.
std::vector<GoldenCase> GoldenCases()
{
    std::vector<GoldenCase> cases;
    {
        ByteVector b(72, 0);
        // 123456 is 0x0001E240, which little-endian gives 40 e2 01 00.
        Put(b, 0, {0x40, 0xe2, 0x01, 0x00});                          // FileSize 123456
        Put(b, 4, {0x00, 0x00, 0x00, 0x00, 0xd8, 0xd5, 0xe1, 0x40});  // FileDate 36526.75 (2000-01-01 18:00)
        PutChars(b, 12, "Viewer");                                    // Name, then zeros
        PutChars(b, 52, "1.2.3.4");                                   // FileVersion, then zeros
        cases.push_back({"short texts end with a zero", {123456, 36526.75, "Viewer", "1.2.3.4"}, b});
    }
    {
        ByteVector b(72, 0);
        // 0x7fffffff is the largest signed 32-bit value.
        Put(b, 0, {0xff, 0xff, 0xff, 0x7f});                          // FileSize 2147483647
        Put(b, 4, {0x00, 0x00, 0x00, 0x00, 0x10, 0xf9, 0xe5, 0x40});  // FileDate 45000.5
        PutChars(b, 12, Name40.c_str());                              // fills 12..51, no terminator
        PutChars(b, 52, Version20.c_str());                           // fills 52..71, no terminator
        cases.push_back({"a 40-character name and a 20-character version fill their fields",
                         {2147483647, 45000.5, Name40, Version20},
                         b});
    }
    {
        ByteVector b(72, 0);
        // FileSize 0
        Put(b, 4, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf4, 0xbf});  // FileDate -1.25 (before 1899-12-30)
        // The record holds the name as UTF-8 (é is two bytes, € three), but the field holds one
        // Windows-1252 byte per character, five bytes in all.
        Put(b, 12, {'C', 'a', 'f', 0xe9, 0x80});                      // "Café€" in Windows-1252
        // empty version: 20 zeros
        cases.push_back(
            {"Windows-1252 name, empty version, negative date", {0, -1.25, "Caf\xc3\xa9\xe2\x82\xac", ""}, b});
    }
    {
        ByteVector b(72, 0);
        Put(b, 0, {0x70, 0x11, 0x01, 0x00});                          // FileSize 70000
        Put(b, 4, {0xfc, 0xa9, 0xf1, 0xd2, 0x4d, 0x62, 0x50, 0x3f});  // FileDate 0.001
        PutChars(b, 12, "a");
        // The 19 characters fill offsets 52..70, so byte 71 keeps the zero from the initial fill.
        PutChars(b, 52, "1234567890123456789");  // 19 characters, then the terminator at 71
        cases.push_back({"a 19-character version keeps its terminator", {70000, 0.001, "a", "1234567890123456789"}, b});
    }
    return cases;
}

// Copies the encoder's fixed-size array into a vector so it can be compared with the golden bytes.
ByteVector Vec(const FileListRecord::Bytes& a) { return ByteVector(a.begin(), a.end()); }

// After writing, the stream position sits at the end, so it is reset to 0 before all Size() bytes
// are read back.
ByteVector WrittenList(const std::vector<FileListRecord>& records)
{
    rtl::TMemoryStream stream;
    WriteFileListRecords(stream, records);
    stream.SetPosition(0);
    return stream.ReadBytes(static_cast<std::size_t>(stream.Size()));
}

// The stream is built on a copy, so the caller's bytes are left untouched.
std::vector<FileListRecord> ReadList(const ByteVector& bytes)
{
    rtl::TMemoryStream stream{ByteVector(bytes)};
    return ReadFileListRecords(stream);
}

// FileDate is compared with exact double equality, so each golden date must survive the
// encode/decode round trip unchanged.
void ExpectSame(const FileListRecord& got, const FileListRecord& want, const char* what)
{
    EXPECT_EQ(got.FileSize, want.FileSize) << what;
    EXPECT_EQ(got.FileDate, want.FileDate) << what;
    EXPECT_EQ(got.Name, want.Name) << what;
    EXPECT_EQ(got.FileVersion, want.FileVersion) << what;
}

}  // namespace

// Each golden case is checked in both directions: the record encodes to its bytes, and the bytes
// decode to the record.
TEST(FileListRecord, EncodesAndDecodesTheGoldenRecords)
{
    for (const GoldenCase& c : GoldenCases()) {
        EXPECT_EQ(Vec(c.record.Encode()), c.bytes) << c.what;
        ExpectSame(FileListRecord::Decode(c.bytes), c.record, c.what);
    }
}

TEST(FileListRecord, BytesBehindATerminatorCarryNoMeaning)
{
    // Filling with 0xcc means every byte after a terminator is non-zero, so decoding must stop at
    // the first zero in each field.
    ByteVector b(72, 0xcc);
    Put(b, 0, {0x05, 0x00, 0x00, 0x00});
    Put(b, 4, {0, 0, 0, 0, 0, 0, 0, 0});
    PutChars(b, 12, "Setup");
    // "Setup" occupies offsets 12..16, so its terminator goes at 17. Likewise "2.0" occupies
    // 52..54, with its terminator at 55.
    b[17] = 0;
    PutChars(b, 52, "2.0");
    b[55] = 0;
    const FileListRecord r = FileListRecord::Decode(b);
    EXPECT_EQ(r.Name, "Setup");
    EXPECT_EQ(r.FileVersion, "2.0");
}

TEST(FileListRecord, VersionLongerThanItsFieldIsCut)
{
    // A 25-character version is five characters over its 20-byte field. It is cut to the first 20
    // characters with no terminator, and decoding reads the whole field back.
    const FileListRecord r{1, 2.0, "Viewer", "1234567890123456789012345"};
    const auto bytes = r.Encode();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 52), 20), "12345678901234567890");
    EXPECT_EQ(FileListRecord::Decode(bytes).FileVersion, "12345678901234567890");
}

// Each refused record follows a valid one, yet the stream must stay empty. The writer therefore
// has to check the whole list before writing any of it.
TEST(FileListRecord, RefusesWhatTheRecordCannotHoldAndWritesNothing)
{
    struct Refused {
        const char* what;
        FileListRecord record;
        bool translated;  // IEInstall (a build error shown to the user) rather than a conversion error
    };
    const std::vector<Refused> cases = {
        {"a 41-character name", {1, 1.0, Name40 + "o", "1.0"}, true},
        {"a name with a zero character", {1, 1.0, std::string("Vie\0wer", 7), "1.0"}, true},
        {"a negative size", {-1, 1.0, "Viewer", "1.0"}, true},
        {"a date that is no number", {1, std::nan(""), "Viewer", "1.0"}, true},
        {"a name outside Windows-1252", {1, 1.0, "\xce\xa9mega", "1.0"}, false},
        {"a version outside Windows-1252", {1, 1.0, "Viewer", "1.0\xe2\x80\x83"}, false},
    };
    const FileListRecord good{1, 1.0, "Good", "1.0"};
    for (const Refused& c : cases) {
        rtl::TMemoryStream stream;
        try {
            WriteFileListRecords(stream, std::vector<FileListRecord>{good, c.record});
            ADD_FAILURE() << c.what << " was written";
        } catch (const IEInstall& e) {
            EXPECT_TRUE(c.translated) << c.what << ": " << e.Message();
            // For a name that is too long, the message must quote that name.
            if (c.record.Name.size() > FileListRecord::NameCapacity) {
                EXPECT_NE(e.Message().find(c.record.Name), std::string::npos) << e.Message();
            }
        } catch (const rtl::EConvertError& e) {
            EXPECT_FALSE(c.translated) << c.what << ": " << e.Message();
        }
        EXPECT_EQ(stream.Size(), 0) << c.what << ": nothing of the list is written";
    }
}

TEST(FileListFile, WritesTheCountThenTheRecordsInOrder)
{
    // An empty list is just its count, four zero bytes, and reading those bytes yields no records.
    EXPECT_EQ(WrittenList({}), (ByteVector{0, 0, 0, 0})) << "an empty list is its count";
    EXPECT_TRUE(ReadList(ByteVector{0, 0, 0, 0}).empty());

    const auto cases = GoldenCases();
    // The two golden records go in reversed order (case 1, then case 0) to show that the writer
    // keeps the caller's order, after a count of 2.
    ByteVector want{0x02, 0x00, 0x00, 0x00};
    want.insert(want.end(), cases[1].bytes.begin(), cases[1].bytes.end());
    want.insert(want.end(), cases[0].bytes.begin(), cases[0].bytes.end());
    EXPECT_EQ(WrittenList({cases[1].record, cases[0].record}), want);

    const auto read = ReadList(want);
    ASSERT_EQ(read.size(), 2u);
    ExpectSame(read[0], cases[1].record, "first record");
    ExpectSame(read[1], cases[0].record, "second record");
}

TEST(FileListFile, RefusesAListWhoseCountDoesNotFitItsLength)
{
    const ByteVector record = GoldenCases()[0].bytes;
    // Builds a file from the given count bytes, then `records` copies of golden record 0, then
    // `extra` zero bytes.
    auto list = [&](std::initializer_list<std::uint8_t> count, std::size_t records, std::size_t extra) {
        ByteVector b(count);
        for (std::size_t i = 0; i < records; ++i)
            b.insert(b.end(), record.begin(), record.end());
        b.insert(b.end(), extra, 0);
        return b;
    };
    // Two whole records would be 4 + 144 bytes; dropping one byte leaves the last record short.
    ByteVector truncated = list({0x02, 0, 0, 0}, 2, 0);
    truncated.pop_back();
    ByteVector negativeSize = list({0x01, 0, 0, 0}, 1, 0);
    // Offset 4 of the file is the first record's FileSize, just after the count; ff ff ff ff reads
    // as -1.
    Put(negativeSize, 4, {0xff, 0xff, 0xff, 0xff});
    ByteVector nanDate = list({0x01, 0, 0, 0}, 1, 0);
    // Offset 8 is the first record's FileDate (record offset 4), here set to a quiet NaN.
    Put(nanDate, 8, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf8, 0x7f});

    const struct {
        const char* what;
        ByteVector bytes;
    } cases[] = {
        {"an empty file", {}},
        {"a count cut short", {0x00, 0x00, 0x00}},
        {"a count above the records present", list({0x02, 0, 0, 0}, 1, 0)},
        {"a count of one with no record", list({0x01, 0, 0, 0}, 0, 0)},
        {"the last record one byte short", truncated},
        {"a byte behind the last record", list({0x01, 0, 0, 0}, 1, 1)},
        {"records behind a count of zero", list({0x00, 0, 0, 0}, 1, 0)},
        {"a negative count", list({0xff, 0xff, 0xff, 0xff}, 0, 0)},
        {"a count whose records would overflow 32 bits", list({0xff, 0xff, 0xff, 0x7f}, 1, 0)},
        {"a negative size", negativeSize},
        {"a date that is no number", nanDate},
    };
    // Every malformed file, including one whose count 0x7fffffff times 72 bytes far exceeds 32
    // bits, must be refused with EFileListFormat rather than partly read.
    for (const auto& c : cases)
        EXPECT_THROW(ReadList(c.bytes), EFileListFormat) << c.what;
}
