// A real kit setup program (KitTestSetup.exe) started with -b under Wine:
// it builds its self-extracting setup from BUILD.INF, the kit's real loader
// then runs that setup, and the program installs its two files without a
// dialog. A build that fails shows its message and ends with a non-zero
// exit code, leaving no setup.exe behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "kit/archive/TrvlCompress.h"
#include "rtl/FileUtils.h"
#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"
#include "testsupport/Process.h"
#include "testsupport/Wait.h"
#include "testsupport/Window.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadWhole(const std::string& Path)
{
    std::ifstream in(rtl::Utf8Path(Path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs Program to its end, answering each message box it shows with OK.
testsupport::ProgramRun RunAnsweringBoxes(const std::string& Program, const std::string& Arguments)
{
    return testsupport::RunAnsweringBoxes(rtl::Utf8ToWide(Program), rtl::Utf8ToWide(Arguments), 90s);
}

// The kit test program copied into a developer's folder of its own, with
// its settings file, its two source files and a BUILD.INF.
struct TDeveloperFolder {
    kittest::TScratchFolder scratch{"kit-build-"};
    std::string program = scratch.File("dev\\KitTestSetup.exe");
    std::string build = scratch.File("build");
    std::string dest = scratch.File("dest");
    std::string log = scratch.File("kittest.log");
    const std::string readme = "Read me first";
    const std::string data = std::string(70000, 'd') + "end";

    TDeveloperFolder()
    {
        fs::create_directories(rtl::Utf8Path(scratch.File("dev")));
        fs::copy_file(rtl::Utf8Path(testsupport::BuiltFolder() + "\\KitTestSetup.exe"), rtl::Utf8Path(program));
        scratch.Write("src\\readme.txt", readme);
        scratch.Write("src\\data.bin", data);
        const std::string ini =
            scratch.Write("kittest.ini", "[Test]\r\nProductName=Lumora Build Test\r\nDestDir=" + dest +
                                             "\r\nSourceFolder=" + scratch.File("src") + "\r\nLog=" + log + "\r\n");
        // The program and the setup program the loader starts read it.
        SetEnvironmentVariableW(L"LUMORA_KITTEST_INI", rtl::Utf8ToWide(ini).c_str());
        // Only the first line counts.
        WriteBuildInf(build + "\r\nC:\\not\\this\\one\r\n");
    }
    ~TDeveloperFolder() { SetEnvironmentVariableW(L"LUMORA_KITTEST_INI", nullptr); }

    void WriteBuildInf(const std::string& Text) const { scratch.Write("dev\\BUILD.INF", Text); }
};

TEST(KitSetupBuildProgram, BuildsASetupThatTheLoaderInstalls)
{
    TDeveloperFolder folder;
    const testsupport::ProgramRun build = RunAnsweringBoxes(folder.program, "-b");
    ASSERT_EQ(build.exitCode, std::optional<DWORD>(0));
    EXPECT_TRUE(build.messages.empty()) << build.messages[0];
    ASSERT_TRUE(rtl::FileExists(folder.build + "\\setup.exe"));
    EXPECT_FALSE(rtl::DirectoryExists("C:\\not\\this\\one"));
    {
        kit::TTrvlCompress reader(nullptr);
        reader.SetCompressedFile(folder.build + "\\setup.1");
        ASSERT_GE(reader.Count(), 1);
        EXPECT_EQ(rtl::ExtractFileName(reader.GetStats(0).EntryName), "KitTestSetup.exe");
    }
    // The sources go: what is installed comes from the self-extracting setup.
    fs::remove_all(rtl::Utf8Path(folder.scratch.File("src")));
    fs::remove(rtl::Utf8Path(folder.build + "\\setup.1"));
    fs::remove(rtl::Utf8Path(folder.build + "\\files.1"));

    const testsupport::ProgramRun loader = RunAnsweringBoxes(folder.build + "\\setup.exe", "*QUIET");
    ASSERT_EQ(loader.exitCode, std::optional<DWORD>(0));
    EXPECT_TRUE(loader.messages.empty()) << loader.messages[0];
    // The loader does not wait for the setup program: its log tells the end.
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] { return ReadWhole(folder.log).find("heard nmAfterGoodInstall") != std::string::npos; }, 90s))
        << ReadWhole(folder.log);
    EXPECT_EQ(ReadWhole(folder.log).find("heard nmBadInstall"), std::string::npos);
    EXPECT_EQ(ReadWhole(folder.dest + "\\readme.txt"), folder.readme);
    EXPECT_EQ(ReadWhole(folder.dest + "\\data.bin"), folder.data);
}

struct TFailingBuild {
    const char* name;
    enum { missingSource, unwritableFolder, noBuildInf, emptyBuildInf } what;
};

void PrintTo(const TFailingBuild& c, std::ostream* os) { *os << c.name; }

class KitSetupBuildProgramFailures : public ::testing::TestWithParam<TFailingBuild> {};

TEST_P(KitSetupBuildProgramFailures, FailedBuildShowsItsMessageAndExitsNonZero)
{
    const TFailingBuild& c = GetParam();
    TDeveloperFolder folder;
    std::string build = folder.build;
    switch (c.what) {
    case TFailingBuild::missingSource:
        fs::remove(rtl::Utf8Path(folder.scratch.File("src\\data.bin")));
        break;
    case TFailingBuild::unwritableFolder:
        build = folder.scratch.Write("blocked", "a file") + "\\build";
        folder.WriteBuildInf(build + "\r\n");
        break;
    case TFailingBuild::noBuildInf:
        fs::remove(rtl::Utf8Path(folder.scratch.File("dev\\BUILD.INF")));
        break;
    case TFailingBuild::emptyBuildInf:
        folder.WriteBuildInf("");
        break;
    }
    const testsupport::ProgramRun run = RunAnsweringBoxes(folder.program, "-b");
    ASSERT_TRUE(run.exitCode.has_value()) << "the program did not end";
    EXPECT_NE(*run.exitCode, 0u);
    ASSERT_EQ(run.messages.size(), 1u);
    if (c.what == TFailingBuild::noBuildInf) {
        EXPECT_EQ(run.messages[0],
                  "Need to have a BUILD.INF file in this directory with the first line specifying the build directory");
    }
    if (c.what == TFailingBuild::emptyBuildInf) {
        EXPECT_EQ(run.messages[0], "Must be 1 line in BUILD.INF. This line should specify the build directory");
    }
    EXPECT_FALSE(rtl::FileExists(build + "\\setup.exe"));
}

INSTANTIATE_TEST_SUITE_P(Cases, KitSetupBuildProgramFailures,
                         ::testing::Values(TFailingBuild{"MissingSourceFile", TFailingBuild::missingSource},
                                           TFailingBuild{"UnwritableFolder", TFailingBuild::unwritableFolder},
                                           TFailingBuild{"NoBuildInf", TFailingBuild::noBuildInf},
                                           TFailingBuild{"EmptyBuildInf", TFailingBuild::emptyBuildInf}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
