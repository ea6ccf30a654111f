// The cleanup batch's plan and text: which folders it may touch at all, that
// it names exactly the unpacked files, and that it runs no program found by
// name and changes to no folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/CleanupBatch.h"

namespace {

using kit::TCleanupScope;

// User temporary folder, Windows' temporary folder, then the system folder; the batch text takes
// ping.exe from the third.
const kit::TCleanupPlaces Places{R"(C:\Users\A\Temp\)", R"(C:\Windows\Temp\)", R"(C:\Windows\system32)"};

// One folder a program may run from, and the scope the cleanup is allowed for it.
struct TScopeCase {
    const char* programFolder;
    TCleanupScope expected;
};

class CleanupScope : public ::testing::TestWithParam<TScopeCase> {};

// The folder is streamed with a failure, so a failing case names itself.
TEST_P(CleanupScope, TouchesOnlyTheLoadersFolders)
{
    EXPECT_EQ(kit::CleanupScopeOf(GetParam().programFolder, Places), GetParam().expected) << GetParam().programFolder;
}

// Matching ignores letter case and a trailing backslash. A loader folder is "tvl" plus hex digits
// directly inside a known temporary folder: "1A", "ffff" and sixteen digits pass, while five,
// fifteen or seventeen digits, a non-hex letter, an extension or a deeper folder give csNothing.
INSTANTIATE_TEST_SUITE_P(
    Folders, CleanupScope,
    ::testing::Values(TScopeCase{R"(C:\Users\A\Temp\tvl1A)", TCleanupScope::csFilesAndFolder},
                      TScopeCase{R"(c:\users\a\temp\TVLffff\)", TCleanupScope::csFilesAndFolder},
                      TScopeCase{R"(C:\Users\A\Temp)", TCleanupScope::csFiles},
                      TScopeCase{R"(C:\Users\A\Temp\)", TCleanupScope::csFiles},
                      TScopeCase{R"(C:\Users\A\Desktop)", TCleanupScope::csNothing},
                      TScopeCase{R"(C:\Users\A\Temp\tvl12345)", TCleanupScope::csNothing},
                      TScopeCase{R"(C:\Users\A\Temp\tvl46a70f6109259be8)", TCleanupScope::csFilesAndFolder},
                      TScopeCase{R"(C:\Users\A\Temp\tvl46a70f6109259be)", TCleanupScope::csNothing},
                      TScopeCase{R"(C:\Users\A\Temp\tvl46a70f6109259be8a)", TCleanupScope::csNothing},
                      TScopeCase{R"(C:\Users\A\Temp\tvl46a70f6109259bg8)", TCleanupScope::csNothing},
                      TScopeCase{R"(C:\Users\A\Temp\tvl)", TCleanupScope::csNothing},
                      TScopeCase{R"(C:\Users\A\Temp\tvl1G)", TCleanupScope::csNothing},
                      TScopeCase{R"(C:\Users\A\Temp\tvl1A.tmp)", TCleanupScope::csNothing},
                      TScopeCase{R"(C:\Users\A\Temp\x\tvl1A)", TCleanupScope::csNothing},
                      TScopeCase{R"(C:\Users\A)", TCleanupScope::csNothing}, TScopeCase{"", TCleanupScope::csNothing},
                      // Where a loader with administrator rights unpacks: its
                      // own folders only, never files lying in the shared folder.
                      TScopeCase{R"(C:\Windows\Temp\tvl46a70f6109259be8)", TCleanupScope::csFilesAndFolder},
                      TScopeCase{R"(c:\windows\temp\TVL46A70F6109259BE8\)", TCleanupScope::csFilesAndFolder},
                      TScopeCase{R"(C:\Windows\Temp)", TCleanupScope::csNothing},
                      TScopeCase{R"(C:\Windows\Temp\)", TCleanupScope::csNothing},
                      TScopeCase{R"(C:\Windows\Temp\x\tvl46a70f6109259be8)", TCleanupScope::csNothing},
                      TScopeCase{R"(C:\Windows\tvl46a70f6109259be8)", TCleanupScope::csNothing}));

TEST(CleanupScopeOfPlaces, AFolderOfEitherKindIsUnknownWithoutItsParent)
{
    // An empty entry stands for an unknown parent: nothing under it is recognized, not even a path
    // that starts at the root.
    const kit::TCleanupPlaces userOnly{R"(C:\Users\A\Temp)", "", R"(C:\Windows\system32)"};
    EXPECT_EQ(kit::CleanupScopeOf(R"(C:\Users\A\Temp\tvl1A)", userOnly), TCleanupScope::csFilesAndFolder);
    EXPECT_EQ(kit::CleanupScopeOf(R"(C:\Windows\Temp\tvl1A)", userOnly), TCleanupScope::csNothing);
    const kit::TCleanupPlaces none{"", "", R"(C:\Windows\system32)"};
    EXPECT_EQ(kit::CleanupScopeOf(R"(C:\Users\A\Temp\tvl1A)", none), TCleanupScope::csNothing);
    EXPECT_EQ(kit::CleanupScopeOf(R"(\tvl1A)", none), TCleanupScope::csNothing);
}

// After the program and the unpacked files, the loader's copy of the setup
// file goes with its folder "source" (under whatever name the copy has: the
// console's code page may not hold it), then the fresh folder.
TEST(CleanupBatch, TextErasesTheProgramUntilItHasExitedThenTheUnpackedFilesTheCopyAndTheEmptyFolders)
{
    // In this list the blank entry adds nothing. "sub\Lib 1%.dll" is erased by its bare name, with
    // % doubled for the batch. "WELCOME.BMP" repeats "Welcome.bmp" apart from case and adds
    // nothing, and setup.exe is left to the wait loop. netfiles.sha is added though it is not
    // listed.
    const std::vector<std::string> presetup = {"Welcome.bmp", "  ", R"(sub\Lib 1%.dll)", "WELCOME.BMP", "setup.exe"};
    const kit::TCleanupPlaces places{R"(C:\T\)", R"(C:\Windows\Temp\)", R"(C:\Windows\system32\)"};
    const kit::TCleanupBatch batch =
        kit::PlanCleanupBatch(R"(C:\T\tvl1A\setup.exe)", presetup, places, R"(C:\Windows\Temp\bat2.bat)");
    // The program is tried up to 30 times with a ping pause between tries before the batch goes on
    // regardless; the batch erases itself last.
    EXPECT_EQ(kit::CleanupBatchText(batch), "@echo off\r\n"
                                            "set tries=0\r\n"
                                            ":eraseprogram\r\n"
                                            "if not exist \"C:\\T\\tvl1A\\setup.exe\" goto programgone\r\n"
                                            "erase /f \"C:\\T\\tvl1A\\setup.exe\" > nul 2>&1\r\n"
                                            "if not exist \"C:\\T\\tvl1A\\setup.exe\" goto programgone\r\n"
                                            "set /a tries=tries+1\r\n"
                                            "if %tries% geq 30 goto programgone\r\n"
                                            "\"C:\\Windows\\system32\\ping.exe\" -n 2 127.0.0.1 > nul\r\n"
                                            "goto eraseprogram\r\n"
                                            ":programgone\r\n"
                                            "if exist \"C:\\T\\tvl1A\\Welcome.bmp\" erase /f "
                                            "\"C:\\T\\tvl1A\\Welcome.bmp\" > nul 2>&1\r\n"
                                            "if exist \"C:\\T\\tvl1A\\Lib 1%%.dll\" erase /f "
                                            "\"C:\\T\\tvl1A\\Lib 1%%.dll\" > nul 2>&1\r\n"
                                            "if exist \"C:\\T\\tvl1A\\netfiles.sha\" erase /f "
                                            "\"C:\\T\\tvl1A\\netfiles.sha\" > nul 2>&1\r\n"
                                            "erase /f /q \"C:\\T\\tvl1A\\source\\*\" > nul 2>&1\r\n"
                                            "rmdir \"C:\\T\\tvl1A\\source\" > nul 2>&1\r\n"
                                            "rmdir \"C:\\T\\tvl1A\" > nul 2>&1\r\n"
                                            "erase \"C:\\Windows\\Temp\\bat2.bat\" > nul 2>&1\r\n");
}

TEST(CleanupBatch, OutsideTheLoadersFoldersTheBatchDeletesOnlyItself)
{
    const std::vector<std::string> presetup = {"Welcome.bmp"};
    const kit::TCleanupBatch batch =
        kit::PlanCleanupBatch(R"(C:\Users\A\Desktop\setup.exe)", presetup, Places, R"(C:\T\bat2.bat)");
    // Outside any loader folder the plan is empty in every part, so only the self-erasing line is
    // left.
    EXPECT_TRUE(batch.ProgramPath.empty());
    EXPECT_TRUE(batch.Files.empty());
    EXPECT_TRUE(batch.SourceFolder.empty());
    EXPECT_TRUE(batch.Folder.empty());
    EXPECT_EQ(kit::CleanupBatchText(batch), "@echo off\r\nerase \"C:\\T\\bat2.bat\" > nul 2>&1\r\n");
}

TEST(CleanupBatch, InTheTemporaryFolderItselfTheFilesGoButTheFolderStays)
{
    // The places have no trailing backslash, yet the file path below still gets exactly one.
    const kit::TCleanupPlaces places{R"(C:\T)", R"(C:\Windows\Temp)", R"(C:\Windows\system32)"};
    const kit::TCleanupBatch batch = kit::PlanCleanupBatch(R"(C:\T\setup.exe)", {}, places, R"(C:\T\bat2.bat)");
    EXPECT_EQ(batch.ProgramPath, R"(C:\T\setup.exe)");
    // Only netfiles.sha is planned here, because the presetup list is empty.
    EXPECT_EQ(batch.Files, std::vector<std::string>{R"(C:\T\netfiles.sha)"});
    EXPECT_TRUE(batch.SourceFolder.empty()) << "no folder of the temporary folder itself is touched";
    EXPECT_TRUE(batch.Folder.empty());
}

TEST(CleanupBatch, CommandLineSkipsTheRegistrysAutoRunCommands)
{
    // /d skips the AutoRun commands. The doubled quotes around the quoted path remain after cmd
    // strips one pair, so the path stays quoted even with spaces.
    EXPECT_EQ(kit::CleanupBatchCommandLine(R"(C:\Windows\Temp\bat0123456789abcdef.bat)"),
              R"(cmd.exe /d /c ""C:\Windows\Temp\bat0123456789abcdef.bat"")");
    // An interpreter path given already quoted is used as it stands.
    EXPECT_EQ(kit::BatchCommandLine(R"("C:\Windows\system32\cmd.exe")", R"(C:\Windows\TarvelMove\bat1.bat)"),
              R"("C:\Windows\system32\cmd.exe" /d /c ""C:\Windows\TarvelMove\bat1.bat"")");
}

}  // namespace
