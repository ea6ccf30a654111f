// Lumora20.exe started with -b under Wine, from a developer's folder with a
// BUILD.INF beside it: the maker packs itself and the three files of the
// saver "SaverName" from the developer's own build folder
// C:\Lumora\Work\<the user's security identifier> into a self-extracting
// setup titled "SaverName Screen Saver" behind the loader already in the
// build folder, naming them as lying in C:\Lumora\Work as every setup the
// maker creates does, then ends by itself. A build that cannot be
// made shows the kit's message, ends with exit code 1 and leaves no half-made
// setup.exe: the loader in the build folder stays as the developer put it.
#include "MakerWindowDriving.h"

#include "testsupport/Process.h"

#include <kit/archive/ArchiveTable.h>
#include <kit/archive/SelfExtractTrailer.h>
#include <rtl/Streams.h>
#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;
using makertest::Bytes;
using makertest::WriteBytes;

// The folder below the shared build folder that is the developer's own.
const fs::path kWork = fs::path(L"C:\\Lumora\\Work") / makertest::UserSid();

class MakerBuildSwitch : public testing::Test {
protected:
    void SetUp() override
    {
        std::error_code ec;
        fs::remove_all(L"C:\\Lumora", ec);
        fs::remove_all(kScratch, ec);
        fs::create_directories(kWork);
        fs::create_directories(kScratch / L"dev");
        fs::create_directories(kBuild);
        fs::copy_file(testsupport::BuiltProgram(L"Lumora20.exe"), kMaker);
        // The maker's own build of the loader, as Create puts it there.
        fs::copy_file(testsupport::BuiltProgram(L"TarvelLoadProgramMaker.exe"), kBuild / L"setup.exe");
        // Only the first line counts.
        WriteBytes(kScratch / L"dev\\BUILD.INF", rtl::PathToUtf8(kBuild) + "\r\nC:\\not\\this\\one\r\n");
        for (const auto& [name, bytes] : kSaverFiles)
            WriteBytes(kWork / name, bytes);
    }

    void TearDown() override
    {
        std::error_code ec;
        for (const auto& [name, bytes] : kSaverFiles)
            fs::remove(kWork / name, ec);
        fs::remove_all(kScratch, ec);
    }

    testsupport::ProgramRun RunWithBuildSwitch() const
    {
        return testsupport::RunAnsweringBoxes(kMaker.wstring(), L"-b", makertest::kBuildLimit);
    }

    const fs::path kScratch = L"C:\\makertest-build";
    const fs::path kMaker = kScratch / L"dev\\Lumora20.exe";
    const fs::path kBuild = kScratch / L"build";
    const std::vector<std::pair<std::wstring, std::string>> kSaverFiles = {
        {L"SaverName.scr", "the player " + std::string(3000, 'p')},
        {L"SaverName.smf", "the show " + std::string(5000, 's')},
        {L"uninstall.exe", "the uninstaller " + std::string(7000, 'u')},
    };
};

TEST_F(MakerBuildSwitch, BuildsTheSetupOfSaverNameAndEnds)
{
    const std::int64_t loaderSize = static_cast<std::int64_t>(fs::file_size(kBuild / L"setup.exe"));
    const testsupport::ProgramRun run = RunWithBuildSwitch();
    ASSERT_TRUE(run.exitCode.has_value()) << "the maker did not end by itself";
    EXPECT_EQ(*run.exitCode, 0u);
    EXPECT_TRUE(run.messages.empty()) << run.messages[0];
    EXPECT_FALSE(fs::exists(L"C:\\not\\this\\one"));

    rtl::TFileStream file(rtl::PathToUtf8(kBuild / L"setup.exe"), rtl::fmOpenRead | rtl::fmShareDenyNone);
    const std::optional<kit::SelfExtractTrailer> trailer = kit::ReadSelfExtractTrailer(file);
    ASSERT_TRUE(trailer) << "no trailer at the end of setup.exe";
    EXPECT_TRUE(trailer->PositionsFit(file.Size()));
    EXPECT_EQ(trailer->SaverTitle, "SaverName Screen Saver");
    EXPECT_EQ(trailer->SetupFirst, loaderSize) << "the loader stays in front";

    // The loader starts the first program of setup.1: the maker itself.
    const kit::ArchiveTable setupArchive = kit::ReadArchiveTable(file, trailer->SetupFirst);
    ASSERT_EQ(setupArchive.Entries.size(), 1u);
    EXPECT_EQ(setupArchive.Entries[0].SourcePath, rtl::PathToUtf8(kMaker));
    EXPECT_EQ(setupArchive.Entries[0].OriginalSize, static_cast<std::int32_t>(fs::file_size(kMaker)));

    // files.1: the saver, its media file and the uninstaller, with the ids
    // of the maker's install files.
    const kit::ArchiveTable files = kit::ReadArchiveTable(file, trailer->FilesFirst);
    ASSERT_EQ(files.Entries.size(), 3u);
    const std::vector<std::string> sources = {"C:\\Lumora\\Work\\SaverName.scr", "C:\\Lumora\\Work\\SaverName.smf",
                                              "C:\\Lumora\\Work\\\\uninstall.exe"};
    const std::vector<int> ids = {1, 0, 5};
    for (std::size_t i = 0; i < files.Entries.size(); ++i) {
        EXPECT_EQ(files.Entries[i].SourcePath, sources[i]);
        EXPECT_EQ(files.Entries[i].UniqueID, ids[i]) << sources[i];
        EXPECT_EQ(files.Entries[i].OriginalSize, static_cast<std::int32_t>(kSaverFiles[i].second.size()))
            << sources[i];
    }
    // The saver's files are the developer's: the build only reads them.
    for (const auto& [name, bytes] : kSaverFiles)
        EXPECT_EQ(Bytes(kWork / name), bytes);
}

struct FailingBuild {
    const char* name;
    enum { missingMediaFile, noLoader, noBuildInf, emptyBuildInf } what;
    // The start of the message the maker shows.
    std::string message;
};

void PrintTo(const FailingBuild& c, std::ostream* os) { *os << c.name; }

class MakerBuildSwitchFailures : public MakerBuildSwitch, public testing::WithParamInterface<FailingBuild> {};

TEST_P(MakerBuildSwitchFailures, ShowsTheMessageEndsWithOneAndLeavesNoSetup)
{
    const FailingBuild& c = GetParam();
    const std::string loader = Bytes(kBuild / L"setup.exe");
    switch (c.what) {
    case FailingBuild::missingMediaFile:
        fs::remove(kWork / L"SaverName.smf");
        break;
    case FailingBuild::noLoader:
        fs::remove(kBuild / L"setup.exe");
        break;
    case FailingBuild::noBuildInf:
        fs::remove(kScratch / L"dev\\BUILD.INF");
        break;
    case FailingBuild::emptyBuildInf:
        WriteBytes(kScratch / L"dev\\BUILD.INF", "");
        break;
    }
    const testsupport::ProgramRun run = RunWithBuildSwitch();
    ASSERT_TRUE(run.exitCode.has_value()) << "the maker did not end by itself";
    EXPECT_EQ(*run.exitCode, 1u);
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0].rfind(c.message, 0), 0u) << run.messages[0];
    // No half-made setup: the loader the developer put there is as it was.
    if (c.what == FailingBuild::noLoader) {
        EXPECT_FALSE(fs::exists(kBuild / L"setup.exe"));
    } else {
        EXPECT_EQ(Bytes(kBuild / L"setup.exe"), loader);
    }
    for (const auto& [name, bytes] : kSaverFiles) {
        if (fs::exists(kWork / name)) {
            EXPECT_EQ(Bytes(kWork / name), bytes);
        }
    }
}

const FailingBuild kFailingBuilds[] = {
    {"MissingMediaFile", FailingBuild::missingMediaFile,
     "Could not open or find the following file when trying to read the Size, Date, and Version "
     ":C:\\Lumora\\Work\\" + rtl::WideToUtf8(makertest::UserSid()) + "\\SaverName.smf"},
    {"NoLoaderInTheBuildFolder", FailingBuild::noLoader, "Cannot open file \"C:\\makertest-build\\build\\setup.exe\"."},
    {"NoBuildInf", FailingBuild::noBuildInf,
     "Need to have a BUILD.INF file in this directory with the first line specifying the build directory"},
    {"EmptyBuildInf", FailingBuild::emptyBuildInf,
     "Must be 1 line in BUILD.INF. This line should specify the build directory"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MakerBuildSwitchFailures, testing::ValuesIn(kFailingBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
