// The loader reads setup.1 with code of its own; the kit writes archives with
// its archive library. This test keeps the two in agreement: an archive made
// with the kit's records unpacks through the real loader.
#include "LoaderHarness.h"

#include "kit/archive/ArchiveTable.h"

#include "rtl/Streams.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace loadertest;

namespace {

using KitArchiveAgreement = LoaderFixture;

Bytes Deflate(const Bytes& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9);
    out.resize(size);
    return out;
}

}  // namespace

TEST_F(KitArchiveAgreement, LoaderUnpacksAnArchiveWrittenWithTheKitRecords)
{
    const std::pair<std::string, Bytes> files[] = {
        {"C:\\Kit\\Setup.exe", StubProgram()},
        {"C:\\Kit\\Caf\xc3\xa9 notes.txt", Bytes(5000, 'n')},  // UTF-8 in the kit, ANSI in the archive
    };
    rtl::TMemoryStream archive;
    kit::WriteArchiveHead(archive, kit::ArchiveHead{2, 0});
    for (const auto& [path, content] : files) {
        Bytes stream = Deflate(content);
        kit::FileHeaderRecord h;
        auto at = static_cast<std::int32_t>(archive.Position());
        h.SourcePath = path;
        h.FileDate = DateTimeValue(2022, 2, 22, 22, 22, 22);
        h.FirstByte = at + static_cast<std::int32_t>(kit::FileHeaderRecord::Size);
        h.CompressedSize = static_cast<std::int32_t>(stream.size());
        h.LastByte = h.FirstByte + h.CompressedSize - 1;
        h.NextHeader = h.LastByte + 1;
        h.OriginalSize = static_cast<std::int32_t>(content.size());
        kit::WriteFileHeader(archive, h);
        archive.WriteBuffer(stream.data(), stream.size());
    }
    std::wstring setup = WriteSelfExtracting(StandardLoader(), archive.Vector());

    LoaderRun run = Run(setup, L"*QUIET");
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.boxText);
    auto stub = WaitForStub();
    ASSERT_TRUE(stub);
    std::wstring folder = stub->programPath.substr(0, stub->programPath.find_last_of(L'\\'));
    EXPECT_EQ(stub->programPath, folder + L"\\Setup.exe");
    EXPECT_EQ(ReadWholeFile(folder + L"\\Caf\u00e9 notes.txt"), files[1].second);
}
