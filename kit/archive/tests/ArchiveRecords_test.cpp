// The archive's records byte for byte: expected bytes are spelled out here,
// field by field at their offsets, never produced by the encoders.
#include "kit/archive/ArchiveFormat.h"
#include "kit/archive/SelfExtractTrailer.h"

#include "rtl/Exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

using namespace kit;

namespace {

using ByteVector = std::vector<std::uint8_t>;

// at() throws on an offset past the vector's end, so a wrong offset in an expectation fails loudly
// instead of writing out of bounds.
void Put(ByteVector& b, std::size_t at, std::initializer_list<std::uint8_t> bytes)
{
    std::size_t i = at;
    for (auto v : bytes)
        b.at(i++) = v;
}

// Writes a short string as the records store it: a length byte, then the characters with no
// terminator.
void PutText(ByteVector& b, std::size_t at, const char* text)
{
    std::size_t n = std::strlen(text);
    b.at(at) = static_cast<std::uint8_t>(n);
    std::memcpy(&b.at(at + 1), text, n);
}

// Turns an encoder's std::array into a ByteVector so EXPECT_EQ can compare it with the hand-built
// bytes.
template <std::size_t N>
ByteVector Vec(const std::array<std::uint8_t, N>& a)
{
    return ByteVector(a.begin(), a.end());
}

// Each field gets its own non-zero value, so a field written at the wrong offset shows up. The
// negative CompressedSize checks signed encoding.
FileHeaderRecord SampleHeader()
{
    FileHeaderRecord h;
    h.ListPosition = 1;
    h.FileDate = 36526.75;  // 2000-01-01 18:00
    h.LastDisk = 3;
    h.LastByte = 0x01020304;
    h.SourcePath = "C:\\Src\\Setup.exe";
    h.NextHeader = 0x0A0B0C0D;
    h.OriginalSize = 123456;
    h.FirstByte = 177;
    h.CompressedSize = -2;
    h.FirstDisk = 2;
    h.UniqueID = 1999;
    h.FileVersion = "1.2.3.4";
    return h;
}

// Starting from 172 zero bytes expects the gaps between fields to be zero, as Encode leaves them.
ByteVector SampleHeaderBytes()
{
    ByteVector b(172, 0);
    Put(b, 0, {0x01, 0x00, 0x00, 0x00});                          // ListPosition 1
    Put(b, 4, {0x00, 0x00, 0x00, 0x00, 0xd8, 0xd5, 0xe1, 0x40});  // FileDate 36526.75
    b[12] = 3;                                                    // LastDisk
    Put(b, 16, {0x04, 0x03, 0x02, 0x01});                         // LastByte 0x01020304
    PutText(b, 20, "C:\\Src\\Setup.exe");                         // SourcePath, length 16
    Put(b, 124, {0x0d, 0x0c, 0x0b, 0x0a});                        // NextHeader
    Put(b, 128, {0x40, 0xe2, 0x01, 0x00});                        // OriginalSize 123456
    Put(b, 132, {0xb1, 0x00, 0x00, 0x00});                        // FirstByte 177
    Put(b, 136, {0xfe, 0xff, 0xff, 0xff});                        // CompressedSize -2
    b[140] = 2;                                                   // FirstDisk
    Put(b, 144, {0xcf, 0x07, 0x00, 0x00});                        // UniqueID 1999
    PutText(b, 148, "1.2.3.4");                                   // FileVersion
    return b;
}

}  // namespace

TEST(ArchiveRecords, HeadIsCountThenLayoutFlag)
{
    EXPECT_EQ(Vec(ArchiveHead{}.Encode()), (ByteVector{0, 0, 0, 0, 0})) << "an empty archive is its 5 head bytes";
    EXPECT_EQ(Vec(ArchiveHead{0x01020304, 1}.Encode()), (ByteVector{4, 3, 2, 1, 1}));
    // Four 0xff bytes decode as -1, which shows that the count is read as signed.
    ArchiveHead h = ArchiveHead::Decode(ByteVector{0xff, 0xff, 0xff, 0xff, 1});
    EXPECT_EQ(h.FileCount, -1);
    EXPECT_EQ(h.MultiPartition, 1);
    // Four bytes are one short of the 5-byte head.
    EXPECT_THROW(ArchiveHead::Decode(ByteVector{1, 0, 0, 0}), EArchiveFormat);
}

TEST(ArchiveRecords, FileHeaderEncodesEveryFieldAtItsOffset)
{
    EXPECT_EQ(Vec(SampleHeader().Encode()), SampleHeaderBytes());
}

TEST(ArchiveRecords, FileHeaderDecodesEveryFieldFromItsOffset)
{
    FileHeaderRecord h = FileHeaderRecord::Decode(SampleHeaderBytes());
    FileHeaderRecord e = SampleHeader();
    EXPECT_EQ(h.ListPosition, e.ListPosition);
    EXPECT_EQ(h.FileDate, e.FileDate);
    EXPECT_EQ(h.LastDisk, e.LastDisk);
    EXPECT_EQ(h.LastByte, e.LastByte);
    EXPECT_EQ(h.SourcePath, e.SourcePath);
    EXPECT_EQ(h.NextHeader, e.NextHeader);
    EXPECT_EQ(h.OriginalSize, e.OriginalSize);
    EXPECT_EQ(h.FirstByte, e.FirstByte);
    EXPECT_EQ(h.CompressedSize, e.CompressedSize);
    EXPECT_EQ(h.FirstDisk, e.FirstDisk);
    EXPECT_EQ(h.UniqueID, e.UniqueID);
    EXPECT_EQ(h.FileVersion, e.FileVersion);
    // 171 bytes are one short of a file header.
    EXPECT_THROW(FileHeaderRecord::Decode(ByteVector(171, 0)), EArchiveFormat);
}

TEST(ArchiveRecords, FileHeaderTextIsCutToCapacityAndConvertedToTheCodePage)
{
    struct Case {
        std::size_t pathLength, versionLength, storedPath, storedVersion;
    };
    // Text at capacity is stored whole, one character over is cut, and a 250-character path is cut
    // to 100 beside an empty version.
    for (Case c : {Case{100, 20, 100, 20}, Case{101, 21, 100, 20}, Case{250, 0, 100, 0}}) {
        FileHeaderRecord h;
        h.SourcePath = std::string(c.pathLength, 'p');
        h.FileVersion = std::string(c.versionLength, 'v');
        auto b = h.Encode();
        EXPECT_EQ(b[20], c.storedPath);
        EXPECT_EQ(b[148], c.storedVersion);
        EXPECT_EQ(FileHeaderRecord::Decode(b).SourcePath, std::string(c.storedPath, 'p'));
    }
    FileHeaderRecord h;
    h.SourcePath = "C:\\Caf\xc3\xa9\\x";  // UTF-8 e-acute is one ANSI byte
    auto b = h.Encode();
    // The path takes nine ANSI bytes against ten UTF-8 bytes. Its seventh character sits at 20 + 1
    // + 6 = 27.
    EXPECT_EQ(b[20], 9);
    EXPECT_EQ(b[27], 0xE9);
    // Decoding converts back to UTF-8, so the path comes back as it was given.
    EXPECT_EQ(FileHeaderRecord::Decode(b).SourcePath, h.SourcePath);
    h.SourcePath = "C:\\\xe6\x97\xa5\xe6\x9c\xac";  // not in the code page: refused, never stored wrong
    // Encode lets the conversion error through instead of writing a substitute.
    EXPECT_THROW(h.Encode(), rtl::EConvertError);
}

TEST(ArchiveRecords, DecodingClampsALengthByteBeyondCapacity)
{
    // Filling with 'x' puts text beyond each capacity, so clamping the length bytes 255 and 200
    // shows up as 100 and 20 characters.
    ByteVector b(172, 'x');
    b[20] = 255;
    b[148] = 200;
    FileHeaderRecord h = FileHeaderRecord::Decode(b);
    EXPECT_EQ(h.SourcePath, std::string(100, 'x'));
    EXPECT_EQ(h.FileVersion, std::string(20, 'x'));
}

TEST(SelfExtractTrailerRecord, EncodesSignaturePositionsAndTitle)
{
    SelfExtractTrailer t;
    // These values use every byte of each field, and FilesLast sits just below the int32 maximum.
    t.SetupFirst = 0x8000;
    t.SetupLast = 0x12345;
    t.FilesFirst = 0x12346;
    t.FilesLast = 0x7FFFFFFE;
    t.SaverTitle = "Sunset Screen Saver";
    ByteVector e(136, 0);
    // PutText writes the length 14 and the fourteen letters, the same bytes as SignatureBytes.
    PutText(e, 0, "SELFEXTRACTING");
    Put(e, 16, {0x00, 0x80, 0x00, 0x00});
    Put(e, 20, {0x45, 0x23, 0x01, 0x00});
    Put(e, 24, {0x46, 0x23, 0x01, 0x00});
    Put(e, 28, {0xfe, 0xff, 0xff, 0x7f});
    PutText(e, 53, "Sunset Screen Saver");
    EXPECT_EQ(Vec(t.Encode()), e);

    SelfExtractTrailer d = SelfExtractTrailer::Decode(e);
    EXPECT_TRUE(d.Signature);
    EXPECT_EQ(d.SetupFirst, t.SetupFirst);
    EXPECT_EQ(d.SetupLast, t.SetupLast);
    EXPECT_EQ(d.FilesFirst, t.FilesFirst);
    EXPECT_EQ(d.FilesLast, t.FilesLast);
    EXPECT_EQ(d.SaverTitle, t.SaverTitle);
}

// 40960 is 0xA000 and 50000 is 0xC350, hence the byte orders below.
TEST(SelfExtractTrailerRecord, StandardBuildWithoutFilesLeavesZeros)
{
    SelfExtractTrailer t;
    t.SetupFirst = 40960;
    t.SetupLast = 50000;
    ByteVector e(136, 0);
    PutText(e, 0, "SELFEXTRACTING");
    Put(e, 16, {0x00, 0xa0, 0x00, 0x00});
    Put(e, 20, {0x50, 0xc3, 0x00, 0x00});
    EXPECT_EQ(Vec(t.Encode()), e) << "FilesFirst, FilesLast and the 81 title bytes stay zero";
}

TEST(SelfExtractTrailerRecord, TitleIsCutAtEightyCharacters)
{
    // Lengths run from zero to beyond the 80-character capacity; 100 is cut to 80.
    for (std::size_t length : {0u, 67u, 68u, 80u, 100u}) {
        SelfExtractTrailer t;
        t.SaverTitle = std::string(length, 'T');
        // Ending the title with 'Z' makes a cut visible: the 100-character title loses its Z.
        if (length)
            t.SaverTitle.back() = 'Z';
        auto b = t.Encode();
        std::size_t stored = length < 80 ? length : 80;
        EXPECT_EQ(b[53], stored) << length;
        EXPECT_EQ(SelfExtractTrailer::Decode(b).SaverTitle, t.SaverTitle.substr(0, stored)) << length;
        // Bytes 134 and 135 lie past the title's 53 + 81 = 134, so they stay zero even with 80
        // characters.
        EXPECT_EQ(b[134], 0);
        EXPECT_EQ(b[135], 0);
    }
}

TEST(SelfExtractTrailerRecord, SignatureMustBeExact)
{
    SelfExtractTrailer t;
    auto good = t.Encode();
    EXPECT_TRUE(SelfExtractTrailer::Decode(good).Signature);
    // Flipping bit 0x20 of the length byte, the first letter or the last letter each breaks the
    // match, so letters are compared with their case.
    for (std::size_t i : {0u, 1u, 14u}) {
        auto bad = good;
        bad[i] ^= 0x20;
        EXPECT_FALSE(SelfExtractTrailer::Decode(bad).Signature) << i;
    }
    // 135 bytes are one short of the trailer.
    EXPECT_THROW(SelfExtractTrailer::Decode(ByteVector(135, 0)), EArchiveFormat);
}

TEST(SelfExtractTrailerRecord, PositionsMustDescribeTheFile)
{
    // A 1000-byte loader, setup.1 of 500 bytes, files.1 of 300 bytes, trailer.
    const std::int64_t size = 1000 + 500 + 300 + 136;
    struct Case {
        std::int32_t sf, sl, ff, fl;
        std::int64_t size;
        bool fits;
    };
    // The first case has 1936 bytes, so both parts must end before byte 1800: 1799 fits and 1800
    // does not. With 1635 bytes, setup.1 would have to end before 1499.
    const Case cases[] = {
        {1000, 1499, 1500, 1799, size, true},
        {1000, 1499, 0, 0, 1000 + 500 + 136, true},
        {1000, 1499, 0, 0, 1000 + 500 + 135, false},  // setup.1 runs into the trailer
        {0, 1499, 1500, 1799, size, false},           // no loader in front
        {1000, 999, 0, 0, size, false},               // ends before it starts
        {1000, 1499, 1501, 1799, size, false},        // a gap before files.1
        {1000, 1499, 1500, 1800, size, false},        // files.1 runs into the trailer
        {1000, 1499, 0, 1799, size, false},           // an end without a start
        {-5, 1499, 0, 0, size, false},
    };
    for (const Case& c : cases) {
        SelfExtractTrailer t;
        t.SetupFirst = c.sf;
        t.SetupLast = c.sl;
        t.FilesFirst = c.ff;
        t.FilesLast = c.fl;
        // The failure message prints the four positions of the failing case.
        EXPECT_EQ(t.PositionsFit(c.size), c.fits) << c.sf << " " << c.sl << " " << c.ff << " " << c.fl;
    }
}

TEST(SelfExtractTrailerRecord, TitleLosesTrailingBlanksAndControlCharacters)
{
    SelfExtractTrailer t;
    // The tab, the 0x01 and the spaces at the end go, while the double space inside stays.
    t.SaverTitle = "Sunset  Screen Saver \t\x01  ";
    EXPECT_EQ(t.TrimmedTitle(), "Sunset  Screen Saver");
}

TEST(SourcePaths, BareFileNameIsTheLastPartAndRefusesUnsafeNames)
{
    // Directory parts are dropped from every form of path. Device names are refused with an
    // extension and in any case, while names that only begin like one pass.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Src\\Setup.exe", "Setup.exe"},
        {"..\\..\\evil.txt", "evil.txt"},
        {"a/../../evil.txt", "evil.txt"},
        {"C:evil.txt", "evil.txt"},
        {"plain", "plain"},
        {"\\\\server\\share\\x.dll", "x.dll"},
        {"C:\\dir\\console.txt", "console.txt"},
        {"C:\\COM10", "COM10"},
        {"", nullptr},
        {"C:\\dir\\", nullptr},
        {"..", nullptr},
        {"C:\\x\\.", nullptr},
        {"a/..", nullptr},
        {"CON", nullptr},
        {"c:\\nul.txt", nullptr},
        {"Com1.log", nullptr},
        {"LPT9", nullptr},
        {"aux .txt", nullptr},
        {"CONOUT$", nullptr},
        {"com\xc2\xb9", nullptr},
        {"bad\x01name", nullptr},
        {"tab\tname", nullptr},
    };
    // A null expectation means the name must be refused.
    for (auto [path, bare] : cases) {
        auto got = SafeBareFileName(path);
        if (bare)
            EXPECT_EQ(got, std::optional<std::string>(bare)) << path;
        else
            EXPECT_FALSE(got.has_value()) << path;
    }
}

TEST(SourcePaths, LookupKeyIsTheTextBeforeTheFirstSemicolonAndCaseIsIgnored)
{
    // Only the first semicolon counts, so the rest of the request is ignored.
    EXPECT_EQ(SourcePathKey("C:\\a.txt;C:\\dest;x"), "C:\\a.txt");
    EXPECT_EQ(SourcePathKey("C:\\a.txt"), "C:\\a.txt");
    EXPECT_TRUE(SameSourcePath("C:\\Work\\Setup.EXE", "c:\\work\\setup.exe"));
    EXPECT_TRUE(SameSourcePath("C:\\\xc3\x89t\xc3\xa9", "c:\\\xc3\xa9T\xc3\x89"));  // accented letters too
    EXPECT_FALSE(SameSourcePath("C:\\Work\\Setup.exe", "Setup.exe")) << "whole paths, not bare names";
    // A trailing space makes the paths differ, since nothing is trimmed before comparing.
    EXPECT_FALSE(SameSourcePath("C:\\a", "C:\\a "));
}
