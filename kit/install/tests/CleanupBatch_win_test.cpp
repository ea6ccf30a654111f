// The cleanup batch run by the command interpreter on a folder of the test's
// own that stands for the temporary folder: it deletes exactly the unpacked
// files, waits for a program that is still running, removes only the
// loader's own folder, and leaves a folder of the user's alone. Where the
// batch is written: with administrator rights (Wine's), as a new admin-only
// file in Windows' temporary folder; without them, in the user's.
#include <gtest/gtest.h>
#include <windows.h>
// <windows.h> first: these need its types.
#include <aclapi.h>
#include <sddl.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ScratchFolder.h"
#include "kit/CleanupBatch.h"
#include "kit/CleanupBatchWin.h"
#include "kit/routines_API.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/Unicode.h"
#include "testsupport/Wait.h"
#include "vcl/ProtectedFolder.h"

namespace {

using namespace std::chrono_literals;

std::string ReadWhole(const std::string& Path)
{
    std::string text;
    if (FILE* file = _wfopen(rtl::Utf8ToWide(Path).c_str(), L"rb")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, n);
        fclose(file);
    }
    return text;
}

std::string SystemFolder()
{
    wchar_t system[MAX_PATH + 1] = {};
    GetSystemDirectoryW(system, MAX_PATH + 1);
    return rtl::WideToUtf8(system);
}

// "bat", sixteen hex digits, ".bat".
bool IsFreshBatchName(const std::string& Name)
{
    return Name.size() == 23 && Name.starts_with("bat") && Name.ends_with(".bat") &&
           Name.find_first_not_of("0123456789abcdef", 3) == 19;
}

// The access list the system gives back for Path, as SDDL.
std::string KeptRights(const std::string& Path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(rtl::Utf8ToWide(Path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return "<none>";
    char* text = nullptr;
    std::string sddl = "<none>";
    if (ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &text, nullptr)) {
        sddl = text;
        LocalFree(text);
    }
    LocalFree(descriptor);
    return sddl;
}

class CleanupBatchRun : public ::testing::Test {
protected:
    // The places with this test's folder as the user's temporary folder.
    kit::TCleanupPlaces Places() const { return {temp_.Path(), kit::AdminTempPath(), SystemFolder()}; }

    // Writes the batch for the program at `program` and runs it to its end.
    void RunBatch(const std::string& program, const std::vector<std::string>& presetup)
    {
        kit::TCleanupBatch batch = kit::PlanCleanupBatch(program, presetup, Places(), "");
        ASSERT_TRUE(kit::WriteCleanupBatchFile(batch));
        ASSERT_TRUE(kit::StartCleanupBatch(batch.BatchPath));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !rtl::FileExists(batch.BatchPath); }, 90s))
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
    kit::TCleanupBatch batch = kit::PlanCleanupBatch(program, {}, Places(), "");
    ASSERT_TRUE(kit::WriteCleanupBatchFile(batch));
    ASSERT_TRUE(kit::StartCleanupBatch(batch.BatchPath));

    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(rtl::FileExists(program));
    EXPECT_TRUE(rtl::FileExists(batch.BatchPath)) << "the batch gave up while the program ran";
    CloseHandle(running);

    EXPECT_TRUE(testsupport::WaitUntil([&] { return !rtl::FileExists(batch.BatchPath); }, 90s));
    EXPECT_FALSE(rtl::FileExists(program));
    EXPECT_FALSE(rtl::DirectoryExists(temp_.File("tvlBEEF")));
}

// The interpreter runs in the system folder, whatever folder the program
// that starts it has: nothing is looked for where others may write.
TEST_F(CleanupBatchRun, RunsInTheSystemFolder)
{
    const std::string record = temp_.File("where.txt");
    const std::string batch = temp_.Write("where.bat", "@echo off\r\ncd > \"" + record + "\"\r\n");
    SetCurrentDirectoryW(rtl::Utf8ToWide(temp_.Path()).c_str());
    ASSERT_TRUE(kit::StartCleanupBatch(batch));
    // The record is made empty, then written: the wait is for its whole line.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ReadWhole(record).ends_with("\n"); }, 60s)) << ReadWhole(record);
    EXPECT_TRUE(rtl::SameText(rtl::Trim(ReadWhole(record)), SystemFolder())) << ReadWhole(record);
    wchar_t system[MAX_PATH + 1] = {};
    GetSystemDirectoryW(system, MAX_PATH + 1);
    SetCurrentDirectoryW(system);
}

class CleanupBatchWrite : public ::testing::Test {
protected:
    void TearDown() override { kit::AdministratorRightsQuery = &vcl::HoldsAdministratorRights; }
};

// With administrator rights the batch runs with them: a new file under a
// name nobody can guess, in Windows' own temporary folder, asked to be for
// SYSTEM and Administrators only; it names the waiting program by its full
// path in the system folder and changes to no folder.
TEST_F(CleanupBatchWrite, WithAdministratorRightsIsAnAdminOnlyFileInWindowsTemp)
{
    const std::string admin = kit::AdminTempPath();
    ASSERT_FALSE(admin.empty());
    EXPECT_FALSE(kit::WriteCleanupBatch(R"(C:\users\Desktop\setup.exe)", {}));
    // The loader's folder is in Windows' temporary folder: what the batch
    // will remove (never made here; the batch is not run).
    const std::string folder = admin + "tvl0123456789abcdef";
    const std::optional<std::string> batch = kit::WriteCleanupBatch(folder + "\\setup.exe", {});
    ASSERT_TRUE(batch);
    EXPECT_TRUE(rtl::SameText(rtl::ExtractFilePath(*batch), admin)) << *batch;
    EXPECT_TRUE(IsFreshBatchName(rtl::ExtractFileName(*batch))) << *batch;
    const std::string text = ReadWhole(*batch);
    EXPECT_NE(text.find("\"" + SystemFolder() + "\\ping.exe\" -n 2 127.0.0.1 > nul\r\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("cd "), std::string::npos) << text;
    EXPECT_NE(text.find("rmdir \"" + folder + "\""), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("erase \"" + *batch + "\" > nul 2>&1\r\n")) << text;
    // What Wine keeps of the rights asked for: Everyone gets nothing.
    const std::string rights = KeptRights(*batch);
    EXPECT_EQ(rights.find(";;;WD)"), std::string::npos) << rights;
    EXPECT_TRUE(rtl::DeleteFile(*batch));
}

TEST_F(CleanupBatchWrite, WithoutAdministratorRightsGoesToTheUsersTemporaryFolder)
{
    kit::AdministratorRightsQuery = [] { return false; };
    const std::string temp = kit::SystemTempPath();
    ASSERT_FALSE(temp.empty());
    const std::optional<std::string> batch = kit::WriteCleanupBatch(temp + "tvlF00\\setup.exe", {});
    ASSERT_TRUE(batch);
    EXPECT_TRUE(rtl::SameText(rtl::ExtractFilePath(*batch), temp)) << *batch;
    EXPECT_TRUE(IsFreshBatchName(rtl::ExtractFileName(*batch))) << *batch;
    EXPECT_TRUE(rtl::DeleteFile(*batch));
}

}  // namespace
