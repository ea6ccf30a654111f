// Runs the real loader under Wine inside a private folder tree and reports
// what a user would see:
//   LoaderRun       exit code, the error box's caption and text, its owner window
//   LoaderFixture   a fresh root folder per test with "tmp" (the loader's
//                   temporary directory, through TMP/TEMP) and "dist" (where
//                   the setup file lies, and the loader's current folder, as
//                   a Downloads folder is); helpers to build and run setups.
//                   The loader runs with administrator rights (Wine's own,
//                   as Windows runs it once the user has agreed) unless a
//                   test says otherwise: it unpacks into Windows' temporary
//                   folder (AdminTempFolder); the fixture notes the folders
//                   a run makes there and removes them. Without the rights
//                   only a *TODISK of the standard build runs, into "tmp".
//                   A setup holds the machine's setup lock until the setup
//                   program it started has ended: each run waits for the
//                   lock to be free first, unless the test holds it itself
//                   (or a stand-in for another account's program took its
//                   name).
// The error box is read the way a user reads it: the test finds the dialog
// window of the loader's process, reads its text and presses OK. The loader
// needs no test seam for that.
#pragma once

#include "SetupFileBuilder.h"

#include "testsupport/PlantedSetupLock.h"
#include "testsupport/Process.h"
#include "vcl/KernelHandle.h"
#include "vcl/SetupLock.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace loadertest {

struct LoaderRun {
    std::optional<DWORD> exitCode;
    bool boxShown = false;
    std::wstring boxCaption;
    std::wstring boxText;
    std::wstring ownerClass;  // class of the window owning the box; empty when none
    std::wstring ownerCaption;
    bool ownerHasProgressBar = false;
};

struct StubRecord {
    std::wstring commandLine;
    std::wstring programPath;
    std::wstring workingFolder;
};

class LoaderFixture : public ::testing::Test {
public:
    static std::wstring StandardLoader();
    static std::wstring MakerLoader();
    static Bytes StubProgram();

protected:
    void SetUp() override;
    void TearDown() override;

    // Loader bytes, then the archive, then (unless `trailer` is empty) the trailer.
    std::wstring WriteSetupFile(const std::wstring& loader, const Bytes& archive, const Bytes& trailer,
                                const std::wstring& name = L"Setup Test.exe");
    // As above with a correct trailer for the archive and `title`.
    std::wstring WriteSelfExtracting(const std::wstring& loader, const Bytes& archive, const std::string& title = "",
                                     const std::wstring& name = L"Setup Test.exe");

    // Runs the loader once no setup holds the machine's setup lock (the
    // program of an earlier run may still be ending), or at once while the
    // test holds the lock itself.
    LoaderRun Run(const std::wstring& program, const std::wstring& args);
    // The test takes the setup lock as another setup would hold it; false
    // when it is held already. ReleaseSetupLock lets it go.
    bool HoldSetupLock();
    // A stand-in for a program of another account takes the lock's name in
    // the global namespace first, with the rights of Sddl; false when the
    // name was taken already.
    bool PlantSetupLockName(const char* Sddl);
    // Lets the lock go, and the planted name.
    void ReleaseSetupLock()
    {
        testLock_.Release();
        planted_.reset();
    }
    // Whether some program holds the setup lock now.
    static bool SetupLockHeld();
    // Waits until no program holds the setup lock; false when one still does.
    static bool WaitUntilNoSetupRuns();
    // The setup program the loader starts stays until ReleaseStub (or the
    // end of the test), instead of ending at once.
    void HoldStub();
    void ReleaseStub();
    // What the stub recorded, waiting for it to appear.
    std::optional<StubRecord> WaitForStub();
    // The folders the loader made in "tmp" and, since the test began, in
    // Windows' temporary folder.
    std::vector<std::wstring> TempFolders() const;
    // Every file below the root other than those in `dist`, relative to the
    // root, and every file in a folder the loader made in Windows' temporary
    // folder since the test began, by its full path.
    std::vector<std::wstring> FilesOutsideDist() const;
    // Windows' own temporary folder, without a trailing backslash.
    static std::wstring AdminTempFolder();
    // The system folder, without a trailing backslash.
    static std::wstring SystemFolder();

    // The rights Run starts the loader with.
    testsupport::TRights rights_ = testsupport::TRights::AsTheTest;
    std::wstring root_;
    std::wstring tmp_;
    std::wstring dist_;
    std::wstring record_;

private:
    // The loader's folders in Windows' temporary folder when the test began.
    std::vector<std::wstring> adminFoldersBefore_;
    vcl::TSetupLock testLock_;
    std::optional<testsupport::TPlantedSetupLock> planted_;
    std::wstring stubRelease_;  // the file the stub waits for; empty: it ends at once
};

std::string Narrow(const std::wstring& text);
// "tvl" and sixteen hex digits: the name of a folder the loader makes.
bool IsFreshFolderName(const std::wstring& name);
std::vector<std::wstring> ListFiles(const std::wstring& folder);
// Deletes a folder with everything in it.
void DeleteTree(const std::wstring& folder);

}  // namespace loadertest
