// A setup archive packed by the compressor is unpacked by the real
// self-extracting loader, which reads the format with code of its own: every
// file comes out whole, with its date, and the setup program starts.
#include "CompressTestSupport.h"

#include "LoaderHarness.h"

#include "kit/archive/TrvlCompress.h"

#include "rtl/Unicode.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

class CompressorMadeSetup : public loadertest::LoaderFixture {
protected:
    // Made before the fixture points TMP at the loader's own folder, so the
    // sources keep paths short enough to be stored whole.
    kit::test::TScratch scratch;
};

TEST_F(CompressorMadeSetup, TheLoaderUnpacksEveryFile)
{
    const std::vector<std::pair<std::string, kit::test::Bytes>> files = {
        {scratch.Path("Output/SETUP.EXE"), StubProgram()},
        {scratch.Path("Output/readme.txt"), kit::test::TextBytes(20000, 1)},
        {scratch.Path("Media/data.bin"), kit::test::RandomBytes(300000, 2)},
        {scratch.Path("Output/empty.dat"), {}},
    };
    std::vector<std::string> paths;
    for (const auto& [path, bytes] : files) {
        kit::test::WriteBytes(path, bytes);
        paths.push_back(path);
    }
    const rtl::TDateTime date = rtl::EncodeDateTime(2020, 6, 15, 12, 34, 56, 0);
    ASSERT_TRUE(kit::DefaultCompressHost().SetFileDate(scratch.Path("Output/readme.txt"), date));
    const std::string archive = scratch.Path("setup.1");
    kit::test::AddToArchive(kit::DefaultCompressHost(), archive, paths);

    const std::wstring setup =
        WriteSelfExtracting(StandardLoader(), loadertest::ReadWholeFile(rtl::Utf8ToWide(archive)));
    const loadertest::LoaderRun run = Run(setup, L"*QuIeT");
    EXPECT_FALSE(run.boxShown) << loadertest::Narrow(run.boxText);
    ASSERT_EQ(run.exitCode, 0u);
    const auto stub = WaitForStub();
    ASSERT_TRUE(stub) << "the setup program was not started";

    const std::wstring folder = stub->programPath.substr(0, stub->programPath.find_last_of(L'\\'));
    for (const auto& [path, bytes] : files) {
        const std::string name = path.substr(path.find_last_of('\\') + 1);
        EXPECT_EQ(loadertest::ReadWholeFile(folder + L"\\" + rtl::Utf8ToWide(name)), bytes) << name;
    }
    EXPECT_NEAR(*kit::DefaultCompressHost().FileDate(rtl::WideToUtf8(folder + L"\\readme.txt")), date, 1e-6);
}

}  // namespace
