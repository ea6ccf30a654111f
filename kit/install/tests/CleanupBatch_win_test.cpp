// The cleanup batch run by the command interpreter in a folder of the test's
// own that stands for the temporary folder: it deletes exactly the unpacked
// files, waits for a program that is still running, removes only the
// loader's own folder, and leaves a folder of the user's alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ScratchFolder.h"
#include "kit/CleanupBatch.h"
#include "kit/CleanupBatchWin.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/Unicode.h"
#include "testsupport/Wait.h"

namespace {

using namespace std::chrono_literals;

class CleanupBatchRun : public ::testing::Test {
protected:
    // Writes the batch for the program at `program` and runs it to its end.
    void RunBatch(const std::string& program, const std::vector<std::string>& presetup)
    {
        const std::string batchPath = temp_.File("bat1.bat");
        const kit::TCleanupBatch batch = kit::PlanCleanupBatch(program, presetup, temp_.Path(), batchPath);
        ASSERT_TRUE(kit::WriteCleanupBatchFile(batch));
        ASSERT_TRUE(kit::StartCleanupBatch(batchPath));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !rtl::FileExists(batchPath); }, 90s))
            << "the batch did not delete itself";
    }

    kittest::TScratchFolder temp_{"kit-cleanup-"};
};

TEST_F(CleanupBatchRun, InTheLoadersFolderTheUnpackedFilesGoThenTheFolder)
{
    const std::string program = temp_.Write("tvl1A\\setup.exe", "program");
    temp_.Write("tvl1A\\Welcome 1%.bmp", "picture");
    temp_.Write("tvl1A\\netfiles.sha", "digests");
    const std::string neighbour = temp_.Write("tvl1B\\setup.exe", "another setup");
    const std::string beside = temp_.Write("keep.txt", "the user's");

    RunBatch(program, {"Welcome 1%.bmp", "Missing.dll"});

    EXPECT_FALSE(rtl::DirectoryExists(temp_.File("tvl1A")));
    EXPECT_TRUE(rtl::FileExists(neighbour));
    EXPECT_TRUE(rtl::FileExists(beside));
}

TEST_F(CleanupBatchRun, AFileNotUnpackedKeepsItselfAndTheFolder)
{
    const std::string program = temp_.Write("tvl2\\setup.exe", "program");
    const std::string presetup = temp_.Write("tvl2\\Welcome.bmp", "picture");
    const std::string mine = temp_.Write("tvl2\\notes.txt", "the user's");

    RunBatch(program, {"Welcome.bmp"});

    EXPECT_FALSE(rtl::FileExists(program));
    EXPECT_FALSE(rtl::FileExists(presetup));
    EXPECT_TRUE(rtl::FileExists(mine));
}

TEST_F(CleanupBatchRun, AProgramStartedFromAFolderOfTheUsersDeletesNothingThere)
{
    const std::string program = temp_.Write("Desktop\\setup.exe", "program");
    const std::string presetup = temp_.Write("Desktop\\Welcome.bmp", "picture");
    const std::string digests = temp_.Write("Desktop\\netfiles.sha", "digests");

    RunBatch(program, {"Welcome.bmp"});

    EXPECT_TRUE(rtl::FileExists(program));
    EXPECT_TRUE(rtl::FileExists(presetup));
    EXPECT_TRUE(rtl::FileExists(digests));
}

TEST_F(CleanupBatchRun, TheProgramIsErasedOnceItHasExited)
{
    const std::string program = temp_.Write("tvlBEEF\\setup.exe", "program");
    // The running program: its file cannot be deleted while it is open.
    HANDLE running = CreateFileW(rtl::Utf8ToWide(program).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(running, INVALID_HANDLE_VALUE);
    const std::string batchPath = temp_.File("bat2.bat");
    ASSERT_TRUE(kit::WriteCleanupBatchFile(kit::PlanCleanupBatch(program, {}, temp_.Path(), batchPath)));
    ASSERT_TRUE(kit::StartCleanupBatch(batchPath));

    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(rtl::FileExists(program));
    EXPECT_TRUE(rtl::FileExists(batchPath)) << "the batch gave up while the program ran";
    CloseHandle(running);

    EXPECT_TRUE(testsupport::WaitUntil([&] { return !rtl::FileExists(batchPath); }, 90s));
    EXPECT_FALSE(rtl::FileExists(program));
    EXPECT_FALSE(rtl::DirectoryExists(temp_.File("tvlBEEF")));
}

TEST(CleanupBatchWrite, IsWrittenOnlyForTheLoadersFolders)
{
    const std::string temp = kit::SystemTempPath();
    ASSERT_FALSE(temp.empty());
    EXPECT_FALSE(kit::WriteCleanupBatch(R"(C:\users\Desktop\setup.exe)", {}));
    const std::optional<std::string> batch = kit::WriteCleanupBatch(temp + "tvlF00\\setup.exe", {});
    ASSERT_TRUE(batch);
    EXPECT_TRUE(rtl::SameText(rtl::ExtractFilePath(*batch), temp));
    EXPECT_EQ(rtl::ExtractFileExt(*batch), ".bat");
    EXPECT_TRUE(rtl::DeleteFile(*batch));
}

}  // namespace
