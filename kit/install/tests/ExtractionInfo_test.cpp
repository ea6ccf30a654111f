// The trailer of a self-extracting setup as the install driver reads it: the
// bytes are written here field by field, and every trailer that does not
// describe its file is refused with the driver's message.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "kit/ExtractionInfo.h"
#include "kit/KitState.h"
#include "kit/archive/TrvlCompress.h"
#include "kit/exceptions_Tarvel.h"
#include "ScratchFolder.h"
#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"

namespace {

// Values for the trailer's four 32-bit position fields. When signature is false, the signature
// bytes stay zero. The positions have no initializer, so every case must give all four.
struct TTrailerFields {
    bool signature = true;
    std::int32_t setupFirst, setupLast, filesFirst, filesLast;
};

// Writes value little-endian at byte offset at, low byte first: 600 (0x258) becomes 58 02 00 00.
// The caller must leave room for four bytes.
void PutInt32(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// A file of `bodySize` bytes of 0xAA followed by a trailer with `fields`.
std::string WriteSetupFile(const kittest::TScratchFolder& folder, std::size_t bodySize, const TTrailerFields& fields)
{
    std::vector<std::uint8_t> bytes(bodySize, 0xAA);
    // The trailer is 136 bytes appended after the body. Byte 0 holds the signature length 14,
    // followed by its characters. Offsets 16, 20, 24 and 28 hold setup first and last and files
    // first and last. Everything else stays zero.
    std::vector<std::uint8_t> trailer(136, 0);
    if (fields.signature) {
        const std::string signature = "SELFEXTRACTING";
        trailer[0] = 14;
        std::copy(signature.begin(), signature.end(), trailer.begin() + 1);
    }
    PutInt32(trailer, 16, fields.setupFirst);
    PutInt32(trailer, 20, fields.setupLast);
    PutInt32(trailer, 24, fields.filesFirst);
    PutInt32(trailer, 28, fields.filesLast);
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    // Every call writes the same file name, so each test uses a scratch folder of its own.
    const std::string path = folder.File("Setup One.exe");
    std::ofstream(rtl::Utf8Path(path), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// One row of the table. The body size decides where the trailer starts, and positions are judged
// against it: with a body of 1000 the trailer begins at byte 1000, so a files range ending at 1000
// reaches into it. name also becomes the test's suffix.
struct TTrailerCase {
    const char* name;
    std::size_t bodySize;
    TTrailerFields fields;
    bool accepted;
};

class ExtractionInfo : public ::testing::TestWithParam<TTrailerCase> {};

// Accepted rows must give back the positions as written. Refused rows must raise IEInstall with
// the driver's single message, which holds the path whatever field is wrong.
TEST_P(ExtractionInfo, AcceptsOnlyATrailerThatDescribesItsFile)
{
    kittest::TScratchFolder folder;
    const std::string path = WriteSetupFile(folder, GetParam().bodySize, GetParam().fields);
    if (GetParam().accepted) {
        const kit::SelfExtractTrailer trailer = kit::ReadExtractionInfo(path);
        EXPECT_EQ(trailer.SetupFirst, GetParam().fields.setupFirst);
        EXPECT_EQ(trailer.FilesFirst, GetParam().fields.filesFirst);
        EXPECT_EQ(trailer.FilesLast, GetParam().fields.filesLast);
        return;
    }
    try {
        kit::ReadExtractionInfo(path);
        ADD_FAILURE() << GetParam().name << " was accepted";
    } catch (const kit::IEInstall& e) {
        EXPECT_EQ(std::string(e.what()), "Could not read the extraction info from the archive file " + path +
                                             " when trying to find the correct offset into the self extracting file");
    }
}

// Body of 1000 bytes: loader 0..99, setup.1 100..599, files.1 600..999, trailer 1000..1135.
INSTANTIATE_TEST_SUITE_P(Trailers, ExtractionInfo,
                         ::testing::Values(TTrailerCase{"WithFiles", 1000, {true, 100, 599, 600, 999}, true},
                                           TTrailerCase{"WithoutFiles", 600, {true, 100, 599, 0, 0}, true},
                                           TTrailerCase{"NoSignature", 1000, {false, 100, 599, 600, 999}, false},
                                           TTrailerCase{"SetupBeforeLoader", 1000, {true, 0, 599, 600, 999}, false},
                                           TTrailerCase{"SetupReversed", 1000, {true, 600, 599, 600, 999}, false},
                                           TTrailerCase{"FilesOverlapSetup", 1000, {true, 100, 599, 599, 999}, false},
                                           TTrailerCase{"FilesReversed", 1000, {true, 100, 599, 600, 598}, false},
                                           TTrailerCase{"FilesIntoTrailer", 1000, {true, 100, 599, 600, 1000}, false},
                                           TTrailerCase{"SetupIntoTrailer", 600, {true, 100, 600, 0, 0}, false},
                                           TTrailerCase{"FilesLastWithoutFirst", 1000, {true, 100, 599, 0, 999}, false},
                                           TTrailerCase{"NegativePositions", 1000, {true, -5, 599, 600, 999}, false},
                                           TTrailerCase{"OnlyATrailer", 0, {true, 0, 0, 0, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A missing file, and a file of 135 bytes (one short of a trailer), both raise IEInstall.
TEST(ExtractionInfoFile, AMissingOrShortFileGivesTheMessage)
{
    kittest::TScratchFolder folder;
    const std::string missing = folder.File("none.exe");
    EXPECT_THROW(kit::ReadExtractionInfo(missing), kit::IEInstall);
    const std::string shortFile = folder.File("short.exe");
    std::ofstream(rtl::Utf8Path(shortFile), std::ios::binary) << std::string(135, 'x');
    EXPECT_THROW(kit::ReadExtractionInfo(shortFile), kit::IEInstall);
}

// ReadSelfExtractOffset sets the offset of the shared ArchiveCompressor to FilesFirst, 600 here.
// The offset is put back to 0 afterwards because the compressor is global state that other tests
// read.
TEST(ExtractionInfoFile, TheOffsetOfTheArchiveIsTheFirstByteOfFilesOne)
{
    kittest::TScratchFolder folder;
    const std::string path = WriteSetupFile(folder, 1000, {true, 100, 599, 600, 999});
    ASSERT_NE(kit::ArchiveCompressor, nullptr);
    kit::ReadSelfExtractOffset(path);
    EXPECT_EQ(kit::ArchiveCompressor->Offset(), 600);
    kit::ArchiveCompressor->SetOffset(0);
}

}  // namespace
