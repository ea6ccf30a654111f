// The install driver: one driver per program, the endings of a run, the
// order of the broadcasts a run sends its dialogs, and a whole run that
// installs real files from a real archive. HKEY_LOCAL_MACHINE is a scratch
// key of the test's own; message boxes are recorded, not shown.
#include <gtest/gtest.h>

#include <vcl/Bitmap.h>
#include <vcl/Picture.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "HeldFile.h"
#include "InstallTestObjects.h"
#include "RegistryScratch.h"
#include "RestartLock.h"
#include "ScratchFolder.h"
#include "kit/InUseReplacement.h"
#include "kit/KitState.h"
#include "kit/cmp_TInstall.h"
#include "kit/cmp_TInstallFile.h"
#include "kit/InstallParameters.h"
#include "kit/cmp_TPathSpecifier.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_API.h"
#include "kit/routines_Registry.h"
#include "testsupport/Process.h"
#include "rtl/DataModule.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "vcl/Application.h"
#include "vcl/CommandLineSplit.h"
#include "vcl/MessageDialog.h"
#include "vcl/ProtectedFolder.h"
#include "vcl/Registry.h"

namespace {

using kittest::TLog;

bool MachineKeyExists(const std::string& Path)
{
    vcl::TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    return !Path.empty() && registry.OpenKeyReadOnly(Path);
}

std::string ReadWhole(const std::string& Path)
{
    std::ifstream in(rtl::Utf8Path(Path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int rebootRequests = 0;
bool RecordReboot()
{
    ++rebootRequests;
    return true;
}

// A data module with a driver, a dialog "D" that records the broadcasts and
// an install object "W" whose work a test sets. The driver's own events
// write into the same log.
struct TDriverRun {
    kittest::TRegistryScratch registry;
    vcl::TMessageDialogScript dialogs;
    TLog log;
    rtl::TDataModule module;
    kit::TInstall* driver = new kit::TInstall(&module);
    kittest::TTestFile* work = new kittest::TTestFile(&module, "W", &log);

    TDriverRun()
    {
        driver->SetName("Install");
        driver->Information().ProductName = "Lumora Driver Test";
        driver->SetUseLoadingProgram(false);
        (new kittest::TRecordingDialog(&module, "D", &log))->SetContainer(driver);
        work->SetContainer(driver);
        driver->OnBeforeShutdown = [this](rtl::TObject*, bool& QuitOut) {
            log.push_back("shutdown");
            QuitOut = false;
        };
        kit::RequestReboot = &RecordReboot;
        rebootRequests = 0;
    }
    ~TDriverRun()
    {
        kit::RequestReboot = &kit::ExitWindowsForReboot;
        kit::InstanceKeyPath.clear();
        // A Terminate of the run leaves a quit message for a loop that never runs here.
        MSG message;
        while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    }

    // Runs Process as the first activation would: an error goes to the
    // application, which hands it to the driver.
    void Run()
    {
        try {
            driver->Process();
        } catch (...) {
            vcl::Application->HandleException(driver, std::current_exception());
        }
    }
    bool Heard(const std::string& Line) const { return std::ranges::find(log, Line) != log.end(); }
};

TEST(KitInstallDriver, SecondDriverAndForeignOwnerAreRefused)
{
    rtl::TDataModule module;
    auto* first = new kit::TInstall(&module);
    try {
        kit::TInstall second(&module);
        FAIL() << "a second driver was made";
    } catch (const kit::IEInstall& e) {
        EXPECT_STREQ(e.what(),
                     "The TInstall component does not currently support the use of 2 TInstall components in the same "
                     "project");
    }
    EXPECT_EQ(kit::CurrentInstall, first);
    delete first;
    EXPECT_EQ(kit::CurrentInstall, nullptr);

    rtl::TComponent plainOwner(nullptr);
    EXPECT_THROW(kit::TInstall onPlainOwner(&plainOwner), kit::IEInstall);
    EXPECT_EQ(kit::CurrentInstall, nullptr);
}

TEST(KitInstallDriver, NewDriverHasItsDefaults)
{
    rtl::TDataModule module;
    kit::TInstall driver(&module);
    EXPECT_EQ(driver.DestDir(), "\\MyApplication");
    EXPECT_EQ(driver.GroupName(), "Main");
    EXPECT_FALSE(driver.AllowChoice());
    EXPECT_TRUE(driver.AllowChangeDir());
    EXPECT_TRUE(driver.RunAutomatic);
    EXPECT_TRUE(driver.UseLoadingProgram());
    EXPECT_FALSE(driver.AllUsersShellFolders());
    EXPECT_EQ(driver.PasswordTries(), 3);
    EXPECT_EQ(driver.Information().ProductName, "My product");
    EXPECT_EQ(driver.BuildInfo().BuildDirectory, "c:\\build");
    EXPECT_EQ(driver.BuildInfo().OCXName, "kitsetup");
    EXPECT_THROW(driver.SetDistributeType(kit::dtWeb), kit::IEInstall);
    // The kit's own picture for the wizard pages, 117 x 290, and a picture
    // indeed: the top of its sky and the box below it differ.
    ASSERT_NE(driver.DialogThemeBitmap(), nullptr);
    vcl::TPicture theme;
    theme.Assign(*driver.DialogThemeBitmap());
    EXPECT_EQ(theme.Width(), 117);
    EXPECT_EQ(theme.Height(), 290);
    const vcl::TBitmap& bitmap = theme.Bitmap();
    const auto pixel = [&](int X, int Y) {
        const std::uint8_t* p = bitmap.ScanLine(Y) + X * bitmap.BytesPerPixel();
        return p[0] | (p[1] << 8) | (p[2] << 16);
    };
    EXPECT_NE(pixel(5, 5), pixel(5, 280));
    EXPECT_NE(pixel(5, 230), pixel(50, 230));

    driver.SetHideMainForm(true);
    EXPECT_FALSE(driver.AutoMaximizeWindow());
    driver.SetAutoMaximizeWindow(true);
    EXPECT_FALSE(driver.HideMainForm());
    driver.SetPasswordTries(0);
    EXPECT_EQ(driver.PasswordTries(), 1);
    rtl::TStringList files;
    files.Add("readme.txt");
    files.Add("   ");
    files.Add("");
    files.Add("setup.ini");
    driver.SetPresetupFiles(files);
    EXPECT_EQ(driver.PresetupFiles().Count(), 2);
    driver.AddPresetupFile("C:\\Elsewhere\\README.TXT", true);
    EXPECT_EQ(driver.PresetupFiles().Count(), 2);
    driver.AddPresetupFile("C:\\Elsewhere\\README.TXT", false);
    EXPECT_EQ(driver.PresetupFiles().Count(), 3);
}

// How a run ends: what the dialogs hear, whether the program is told to
// close, whether an error is shown and whether the instance key stays.
struct TEnding {
    const char* name;
    bool runAutomatic;
    enum { good, rebootDeclined, rebootTaken, userAbort, otherError } what;
    bool goodInstall, badInstall, shutdown, keyKept, rebootAsked;
    const char* errorShown;  // nullptr: no message
};

class KitInstallDriverEndings : public ::testing::TestWithParam<TEnding> {};

TEST_P(KitInstallDriverEndings, RunEndsAsItShould)
{
    const TEnding& c = GetParam();
    TDriverRun run;
    run.driver->RunAutomatic = c.runAutomatic;
    run.work->OnInstall = [&] {
        switch (c.what) {
        case TEnding::good:
            break;
        case TEnding::rebootDeclined:
        case TEnding::rebootTaken:
            run.driver->SetReboot(true);
            break;
        case TEnding::userAbort:
            throw kit::EAIUserAbort();
        case TEnding::otherError:
            throw rtl::Exception(std::string("The disk is on fire"));
        }
    };
    if (c.what == TEnding::rebootDeclined)
        run.driver->OnBeforeReboot = [](rtl::TObject*, bool& Continue) { Continue = false; };

    run.Run();

    EXPECT_FALSE(run.driver->Running());
    EXPECT_EQ(run.Heard("D <- nmGoodInstall from Install"), c.goodInstall);
    EXPECT_EQ(run.Heard("D <- nmAfterGoodInstall from Install"), c.goodInstall);
    EXPECT_EQ(run.Heard("D <- nmBadInstall from Install"), c.badInstall);
    EXPECT_EQ(run.Heard("D <- nmAfterBadInstall from Install"), c.badInstall);
    EXPECT_EQ(run.Heard("shutdown"), c.shutdown);
    EXPECT_EQ(rebootRequests, c.rebootAsked ? 1 : 0);
    ASSERT_FALSE(kit::InstanceKeyPath.empty());
    EXPECT_EQ(MachineKeyExists(kit::InstanceKeyPath), c.keyKept);
    if (c.errorShown) {
        ASSERT_EQ(run.dialogs.Texts().size(), 1u);
        EXPECT_EQ(run.dialogs.Texts()[0], c.errorShown);
    } else {
        EXPECT_TRUE(run.dialogs.Texts().empty()) << run.dialogs.Texts()[0];
    }
    const bool rebooting = c.what == TEnding::rebootDeclined || c.what == TEnding::rebootTaken;
    EXPECT_EQ(run.Heard("D <- nmReboot from Install"), rebooting);
    // A run that waits for a reboot starts again after it.
    vcl::TRegistry runOnce;
    runOnce.SetRootKey(HKEY_LOCAL_MACHINE);
    const bool registered = runOnce.OpenKeyReadOnly("\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce") &&
                            runOnce.ValueExists(kit::RunOnceValueName);
    EXPECT_EQ(registered, rebooting);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, KitInstallDriverEndings,
    ::testing::Values(
        TEnding{"Good", true, TEnding::good, true, false, true, false, false, nullptr},
        TEnding{"GoodWithoutRunAutomatic", false, TEnding::good, true, false, false, false, false, nullptr},
        TEnding{"RebootDeclined", true, TEnding::rebootDeclined, false, false, false, true, false, nullptr},
        TEnding{"RebootTaken", true, TEnding::rebootTaken, false, false, false, true, true, nullptr},
        TEnding{"UserAbort", true, TEnding::userAbort, false, true, true, false, false, nullptr},
        TEnding{"OtherError", false, TEnding::otherError, false, true, true, true, false, "The disk is on fire."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KitInstallDriver, RunBroadcastsInOrder)
{
    TDriverRun run;
    run.Run();
    std::vector<std::string> heard;
    for (const std::string& line : run.log)
        if (line.starts_with("D <- "))
            heard.push_back(line.substr(5, line.find(" from") - 5));
    const std::vector<std::string> opening = {"nmBeforeReadArchiveInfo",
                                              "nmPushStatus",
                                              "nmPopStatus",
                                              "nmAfterReadArchiveInfo",
                                              "nmAfterInitialized",
                                              "nmRunStep976",
                                              "nmRunStep975",
                                              "nmWelcome",
                                              "nmRunStep981",
                                              "nmRunStep977",
                                              "nmBeforeInstall"};
    ASSERT_GE(heard.size(), opening.size() + 2);
    EXPECT_EQ(std::vector(heard.begin(), heard.begin() + opening.size()), opening);
    EXPECT_EQ(std::vector(heard.end() - 2, heard.end()),
              (std::vector<std::string>{"nmGoodInstall", "nmAfterGoodInstall"}));
    EXPECT_TRUE(run.Heard("install W"));
}

TEST(KitInstallDriver, ProductNameThatCannotNameAKeyWritesNothing)
{
    for (const char* name : {"", "  ", "Lumora\\..\\Other"}) {
        TDriverRun run;
        run.driver->RunAutomatic = false;
        run.driver->Information().ProductName = name;
        run.Run();
        EXPECT_FALSE(run.Heard("install W")) << name;
        EXPECT_TRUE(run.Heard("D <- nmBadInstall from Install")) << name;
        EXPECT_FALSE(MachineKeyExists(kit::InstanceRootKey)) << name;
        EXPECT_EQ(run.dialogs.Texts().size(), 1u) << name;
    }
}

// A run started without administrator rights (an unelevated program, or a
// user who is not an administrator) says what it lacks before it writes
// anything: no instance key, no uninstall key, no file; the run ends badly
// and the program closes.
TEST(KitInstallDriver, RunWithoutAdministratorRightsSaysSoAndWritesNothing)
{
    struct TNotElevated {
        TNotElevated() { kit::AdministratorRightsQuery = [] { return false; }; }
        ~TNotElevated() { kit::AdministratorRightsQuery = &vcl::HoldsAdministratorRights; }
    } notElevated;
    TDriverRun run;
    run.driver->RunAutomatic = false;
    run.Run();
    EXPECT_FALSE(run.driver->Running());
    EXPECT_FALSE(run.Heard("install W"));
    EXPECT_FALSE(run.Heard("D <- nmBeforeReadArchiveInfo from Install"));
    EXPECT_TRUE(run.Heard("D <- nmBadInstall from Install"));
    EXPECT_TRUE(run.Heard("shutdown"));
    EXPECT_FALSE(MachineKeyExists(kit::InstanceRootKey));
    EXPECT_FALSE(MachineKeyExists(kit::UninstallKeyOf("Lumora Driver Test")));
    ASSERT_EQ(run.dialogs.Texts().size(), 1u);
    EXPECT_EQ(run.dialogs.Texts()[0], kit::TCustomInstall::AdministratorRightsMessage);
}

// Two files compressed into files.1 by the kit's own compressor, then
// installed by the driver's run into a scratch folder.
TEST(KitInstallDriver, RunInstallsFilesFromTheArchiveAndWritesTheUninstallKey)
{
    kittest::TScratchFolder scratch;
    TDriverRun run;
    run.driver->SetArchiveFileType(nullptr);
    run.driver->SetArchiveFile(scratch.File("build\\files.1"));
    run.driver->SetDestDirType(nullptr);
    run.driver->SetDestDir(scratch.File("dest"));
    std::filesystem::create_directories(rtl::Utf8Path(scratch.File("build")));
    auto* readme = kit::TCustomInstallFile::CreateInContainer<kit::TInstallFile>(
        &run.module, scratch.Write("src\\readme.txt", "Read me first"), run.driver);
    auto* data = kit::TCustomInstallFile::CreateInContainer<kit::TInstallFile>(
        &run.module, scratch.Write("src\\data.bin", std::string(5000, 'x') + "end"), run.driver);
    run.driver->Compress(kit::coIncludeExcluded | kit::coForceNetFilesLocal | kit::coBuild | kit::coRelocateArchives);
    ASSERT_TRUE(rtl::FileExists(scratch.File("build\\files.1")));
    // The install reads everything from the archive.
    std::filesystem::remove_all(rtl::Utf8Path(scratch.File("src")));

    run.Run();

    EXPECT_TRUE(run.dialogs.Texts().empty()) << run.dialogs.Texts()[0];
    EXPECT_TRUE(run.Heard("D <- nmGoodInstall from Install"));
    EXPECT_EQ(ReadWhole(scratch.File("dest\\readme.txt")), "Read me first");
    EXPECT_EQ(ReadWhole(scratch.File("dest\\data.bin")), std::string(5000, 'x') + "end");
    EXPECT_TRUE(readme->Processed());
    EXPECT_TRUE(data->Processed());
    vcl::TRegistry uninstall;
    uninstall.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(uninstall.OpenKeyReadOnly(kit::UninstallKeyOf("Lumora Driver Test") + "\\Files"));
    EXPECT_EQ(uninstall.ReadString("Entries"), "2");
    std::vector<std::string> recorded = {uninstall.ReadString("File1"), uninstall.ReadString("File2")};
    std::ranges::sort(recorded);
    EXPECT_EQ(recorded, (std::vector<std::string>{scratch.File("dest\\data.bin"), scratch.File("dest\\readme.txt")}));
    // The good ending removed the instance key and its empty parents.
    EXPECT_FALSE(MachineKeyExists(kit::InstanceRootKey));
}


// --- what a run does after its files ------------------------------------------------------

// An install file whose server registration fails its first `failures` tries.
class TFlakyServer : public kit::TInstallFile {
public:
    using kit::TInstallFile::TInstallFile;
    void RegisterActiveX() override
    {
        ++tries;
        if (tries <= failures)
            throw rtl::Exception("The server is not ready (try " + std::to_string(tries) + ")");
    }
    bool IsOLESelfRegister(const std::string&) override { return false; }

    int failures = 0;
    int tries = 0;
};

// A run with files compressed into files.1 by the kit's own compressor and
// installed into a scratch folder.
struct TFileRun : TDriverRun {
    kittest::TScratchFolder scratch;

    TFileRun()
    {
        driver->RunAutomatic = false;
        driver->SetArchiveFileType(nullptr);
        driver->SetArchiveFile(scratch.File("build\\files.1"));
        driver->SetDestDirType(nullptr);
        driver->SetDestDir(scratch.File("dest"));
        std::filesystem::create_directories(rtl::Utf8Path(scratch.File("build")));
    }
    template <class T = kit::TInstallFile>
    T* File(const std::string& Name, const std::string& Content)
    {
        return kit::TCustomInstallFile::CreateInContainer<T>(&module, scratch.Write("src\\" + Name, Content), driver);
    }
    void Build() { driver->Compress(kit::coForceNetFilesLocal | kit::coBuild); }
};

// The programs to start at the end are the files this run installed: a file
// the run never reached is not offered, whatever it asks for.
TEST(KitInstallDriver, OnlyTheFilesOfThisRunAreOfferedToRunAfterTheInstall)
{
    TFileRun run;
    auto* tool = run.File("tool.exe", "MZ tool");
    auto* notes = run.File("notes.txt", "notes");
    tool->SetRunAfterInstall(true);
    run.Build();
    // A file of the program that is not part of the installation.
    auto* stray = new kit::TInstallFile(&run.module);
    stray->SetName("Stray");
    stray->SetFileName("stray.exe");
    stray->SetRunAfterInstall(true);

    std::vector<std::string> offered;
    run.driver->OnBeforeRunFile = [&](rtl::TObject* Sender, kit::TCustomInstallFile* File, bool& DefaultAction) {
        EXPECT_EQ(Sender, run.driver);
        offered.push_back(File->GetFullDestPath());
        DefaultAction = false;  // nothing is started here
    };
    run.Run();

    EXPECT_TRUE(run.Heard("D <- nmGoodInstall from Install"));
    EXPECT_TRUE(notes->Processed());
    EXPECT_EQ(offered, std::vector<std::string>{run.scratch.File("dest\\tool.exe")});
}

// A server registration that fails during the install is tried once more
// after all files; a second failure ends the run as failed, with its error,
// and the run's files go again.
TEST(KitInstallDriver, RegistrationIsRetriedOnceAfterTheFiles)
{
    for (const int failures : {1, 2}) {
        SCOPED_TRACE(failures);
        TFileRun run;
        auto* server = run.File<TFlakyServer>("server.dll", "MZ server");
        auto* later = run.File("later.txt", "later");
        server->SetActiveX(true);
        server->SetFileType(kit::iftNormal);
        server->SetDestDirType(kit::StandardSpecifier(kit::ClassOf<kit::TpsContainerDestDir>(), &run.module));
        server->failures = failures;
        run.Build();
        std::vector<std::string> order;
        later->OnAfterInstall = [&](kit::TCustomInstallFile*) { order.push_back("later installed, tries " +
                                                                                std::to_string(server->tries)); };
        run.Run();

        EXPECT_EQ(server->tries, 2);
        EXPECT_EQ(order, std::vector<std::string>{"later installed, tries 1"});
        EXPECT_EQ(rtl::FileExists(run.scratch.File("dest\\server.dll")), failures == 1);
        EXPECT_EQ(rtl::FileExists(run.scratch.File("dest\\later.txt")), failures == 1);
        if (failures == 1) {
            EXPECT_TRUE(run.Heard("D <- nmGoodInstall from Install"));
            EXPECT_TRUE(run.dialogs.Texts().empty());
        } else {
            EXPECT_TRUE(run.Heard("D <- nmBadInstall from Install"));
            ASSERT_EQ(run.dialogs.Texts().size(), 1u);
            EXPECT_EQ(run.dialogs.Texts()[0], "The server is not ready (try 2)");
        }
        EXPECT_TRUE(kit::RaiseRegistrationErrors);
    }
}

// --- the uninstall lists of an update ------------------------------------------------------

// The "File<n>" entries under the product's "Files" key, in number order.
std::vector<std::string> ListedFiles(const std::string& Key)
{
    std::vector<std::string> files;
    const int entries = std::stoi(kit::RegReadString(4, Key + "\\Files", "Entries", "0"));
    for (int n = 1; n <= entries; ++n)
        files.push_back(kit::RegReadString(4, Key + "\\Files", "File" + std::to_string(n), "<missing>"));
    return files;
}

// Running the same setup again lists each file once, not once per run.
TEST(KitInstallDriver, RunningTheSetupAgainKeepsOneList)
{
    TFileRun run;
    run.File("first.txt", "first");
    run.File("second.txt", "second");
    run.Build();
    const std::string key = kit::UninstallKeyOf("Lumora Driver Test");
    const std::vector<std::string> once = {run.scratch.File("dest\\first.txt"), run.scratch.File("dest\\second.txt")};
    run.Run();
    EXPECT_EQ(ListedFiles(key), once);
    run.Run();
    EXPECT_TRUE(run.dialogs.Texts().empty()) << run.dialogs.Texts()[0];
    EXPECT_EQ(ListedFiles(key), once);
    EXPECT_EQ(kit::RegReadString(4, key + "\\Files1", "Entries", "<none>"), "<none>");
}

// An update over an earlier installation whose lists held a file twice, a
// file this version no longer installs, a file that is gone, an uninstaller
// in another place and an empty folder: the lists hold what is installed
// now, once; what it no longer installs is gone.
TEST(KitInstallDriver, AnUpdateListsWhatItInstallsAndRemovesWhatItNoLongerDoes)
{
    TFileRun run;
    run.File("first.txt", "first, new");
    run.File("second.txt", "second");
    run.File<kit::TUninstallEXE>("uninstall.exe", "MZ the uninstaller");
    run.Build();
    const std::string key = kit::UninstallKeyOf("Lumora Driver Test");
    const std::string dest = run.scratch.File("dest");
    run.scratch.Write("dest\\first.txt", "first, old");
    run.scratch.Write("dest\\obsolete.txt", "no longer installed");
    run.scratch.Write("old\\uninstall.exe", "MZ the earlier uninstaller");
    std::filesystem::create_directories(rtl::Utf8Path(run.scratch.File("dest\\empty")));
    std::filesystem::create_directories(rtl::Utf8Path(run.scratch.File("dest\\kept")));
    run.scratch.Write("dest\\kept\\users file.txt", "a user's");
    kit::RegWriteString(4, key, "DisplayName", "Lumora Driver Test");
    kit::RegWriteString(4, key, "UninstallString",
                        "\"" + run.scratch.File("old\\uninstall.exe") + "\" \"Lumora Driver Test\"");
    const std::vector<std::string> earlier = {dest + "\\first.txt", dest + "\\obsolete.txt", dest + "\\first.txt",
                                              dest + "\\gone.txt"};
    for (std::size_t i = 0; i < earlier.size(); ++i)
        kit::RegWriteString(4, key + "\\Files", "File" + std::to_string(i + 1), earlier[i]);
    kit::RegWriteString(4, key + "\\Files", "Entries", std::to_string(earlier.size()));
    kit::RegWriteString(4, key + "\\Folders", "Folder1", dest + "\\empty");
    kit::RegWriteString(4, key + "\\Folders", "Folder2", dest + "\\kept");
    kit::RegWriteString(4, key + "\\Folders", "Entries", "2");

    run.Run();

    EXPECT_TRUE(run.Heard("D <- nmGoodInstall from Install"));
    EXPECT_EQ(ListedFiles(key), (std::vector<std::string>{dest + "\\first.txt", dest + "\\second.txt"}));
    EXPECT_EQ(ReadWhole(dest + "\\first.txt"), "first, new");
    EXPECT_FALSE(rtl::FileExists(dest + "\\obsolete.txt"));
    EXPECT_EQ(kit::RegReadString(4, key, "UninstallString", ""),
              "\"" + dest + "\\uninstall.exe\" \"Lumora Driver Test\"");
    EXPECT_FALSE(rtl::FileExists(run.scratch.File("old\\uninstall.exe")));
    EXPECT_FALSE(rtl::DirectoryExists(dest + "\\empty"));
    // What a user put into a listed folder keeps it, and it stays listed.
    EXPECT_TRUE(rtl::FileExists(dest + "\\kept\\users file.txt"));
    EXPECT_EQ(kit::RegReadString(4, key + "\\Folders", "Folder1", ""), dest + "\\kept");
    EXPECT_EQ(kit::RegReadString(4, key + "\\Folders", "Entries", ""), "1");
    EXPECT_FALSE(run.driver->Reboot());
}

// The seam of the file flushes: the name of each file flushed, and
// " listed" when the product's uninstall record named the file that it
// becomes (its name, or a waiting copy's name without its ".1") already.
std::vector<std::string> gFlushes;
bool RecordedFlush(const std::string& Path)
{
    const std::vector<std::string> listed = ListedFiles(kit::UninstallKeyOf("Lumora Driver Test"));
    const bool named = std::ranges::any_of(listed, [&](const std::string& File) {
        return rtl::SameText(File, Path) || rtl::SameText(File + ".1", Path);
    });
    gFlushes.push_back(rtl::ExtractFileName(Path) + (named ? " listed" : ""));
    return kit::SystemFileFlush(Path);
}

// Every file a run installs is on the disk before the uninstall record names
// it: a file written where none stood as much as a new copy that replaces an
// old one. The record is written through to the disk at the end of the run;
// after a power loss it (and the desktop's settings) would otherwise name a
// file of zeros.
TEST(KitInstallDriver, EveryFileIsOnTheDiskBeforeTheRecordNamesIt)
{
    TFileRun run;
    run.File("new.txt", "where nothing stood");
    run.File("replaced.txt", "new copy");
    run.Build();
    run.scratch.Write("dest\\replaced.txt", "old copy");
    gFlushes.clear();
    kit::FileFlush = &RecordedFlush;

    run.Run();
    kit::FileFlush = &kit::SystemFileFlush;

    EXPECT_TRUE(run.Heard("D <- nmGoodInstall from Install"));
    std::ranges::sort(gFlushes);
    EXPECT_EQ(gFlushes, (std::vector<std::string>{"new.txt", "replaced.txt.1"}));
    std::vector<std::string> listed = ListedFiles(kit::UninstallKeyOf("Lumora Driver Test"));
    std::ranges::sort(listed);
    EXPECT_EQ(listed, (std::vector<std::string>{run.scratch.File("dest\\new.txt"), run.scratch.File("dest\\replaced.txt")}));
}

// A shared file counts once for the product however often it is installed:
// an update raises no count the earlier installation raised, and an earlier
// list that held the file twice (two counts) gives one count back.
TEST(KitInstallDriver, ASharedFileCountsOnceForTheProduct)
{
    constexpr const char* kSharedDlls = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
    TFileRun run;
    auto* shared = run.File("shared.dat", "shared");
    shared->SetUpdateDLLCounter(true);
    run.Build();
    const std::string key = kit::UninstallKeyOf("Lumora Driver Test");
    const std::string path = run.scratch.File("dest\\shared.dat");
    auto count = [&] {
        vcl::TRegistry registry(KEY_READ);
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        return registry.OpenKeyReadOnly(kSharedDlls) && registry.ValueExists(path) ? registry.ReadInteger(path) : 0;
    };
    run.Run();
    EXPECT_EQ(count(), 1);
    run.Run();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(ListedFiles(key), std::vector<std::string>{path});

    // As an earlier kit left it: listed twice, counted twice.
    kit::RegWriteString(4, key + "\\Files", "File2", path);
    kit::RegWriteString(4, key + "\\Files", "Entries", "2");
    vcl::TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKey(kSharedDlls, false));
    registry.WriteInteger(path, 2);
    registry.CloseKey();
    run.Run();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(ListedFiles(key), std::vector<std::string>{path});
}

// --- a run that ends badly leaves the machine as it found it ------------------------------

// Every file below Folder with its bytes (folders as "name\\"), by path
// below Folder.
std::map<std::string, std::string> TreeOf(const std::string& Folder)
{
    std::map<std::string, std::string> tree;
    if (!std::filesystem::exists(rtl::Utf8Path(Folder)))
        return tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(rtl::Utf8Path(Folder))) {
        const std::string below = rtl::PathToUtf8(std::filesystem::relative(entry.path(), rtl::Utf8Path(Folder)));
        tree[entry.is_directory() ? below + "\\" : below] = entry.is_directory() ? "" : ReadWhole(rtl::PathToUtf8(entry.path()));
    }
    return tree;
}

// The key of HKEY_LOCAL_MACHINE with its subkeys, one "path: name=value" a value.
std::vector<std::string> KeyDump(const std::string& Key)
{
    std::vector<std::string> lines;
    vcl::TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly(Key))
        return lines;
    for (const std::string& name : registry.GetValueNames())
        lines.push_back(Key + ": " + name + "=" + registry.ReadString(name));
    for (const std::string& subkey : registry.GetKeyNames())
        for (std::string& line : KeyDump(Key + "\\" + subkey))
            lines.push_back(std::move(line));
    return lines;
}

// The seam of the moves at the next start: every move asked for, in order.
// A move stands while its source is there: a withdrawn move has lost it
// (Windows' list itself is never written back).
std::vector<std::string> gRestartMoves;
bool RecordedRestartMove(const std::string& Existing, const std::string& New)
{
    gRestartMoves.push_back(Existing + ">" + New);
    return true;
}
std::vector<std::string> StandingMoves()
{
    std::vector<std::string> standing;
    for (const std::string& move : gRestartMoves)
        if (rtl::FileExists(move.substr(0, move.find('>'))))
            standing.push_back(move);
    return standing;
}

// Points the seam of the moves at the next start at the record while it lives.
struct TRecordedRestartMoves {
    TRecordedRestartMoves()
    {
        gRestartMoves.clear();
        kit::RestartMove = &RecordedRestartMove;
    }
    ~TRecordedRestartMoves() { kit::RestartMove = &kit::SystemRestartMove; }
};

struct TStoppedRun {
    const char* name;
    bool update;      // the destination holds both files already, and the product its uninstall key
    bool firstInUse;  // the first file's old copy is held open by a program
    enum { none, cancel, damaged } stop;  // what happens to the second file
};

void PrintTo(const TStoppedRun& Run, std::ostream* Out) { *Out << Run.name; }

class KitInstallDriverStoppedRun : public ::testing::TestWithParam<TStoppedRun> {};

// Two files into a folder two levels below one that exists; the second is
// large enough to be unpacked in many blocks. A run cancelled in the copy
// window or failing on a damaged archive entry at the second file leaves
// the destination tree byte for byte as it was (new folders and files gone,
// old copies back, a copy waiting for the next start gone, and its move at
// the next start taken back) and the product's uninstall key as it was. A
// good update leaves the new files and nothing else.
TEST_P(KitInstallDriverStoppedRun, LeavesTheMachineAsItFoundIt)
{
    const TStoppedRun& c = GetParam();
    TFileRun run;
    const std::string dest = run.scratch.File("dest\\sub\\deeper");
    run.driver->SetDestDir(dest);
    std::mt19937 random(11);
    std::string large(300000, '\0');
    for (char& byte : large)
        byte = static_cast<char>(random() & 0xFF);
    run.File("first.txt", "first, new");
    auto* second = run.File("second.bin", large);
    run.Build();
    if (c.stop == TStoppedRun::damaged) {
        kit::TTrvlCompress reader(nullptr);
        reader.SetCompressedFile(run.scratch.File("build\\files.1"));
        const kit::FileHeaderRecord entry = reader.GetStats(reader.GetIndexByUID(second->UniqueID())).Header;
        std::string bytes = ReadWhole(run.scratch.File("build\\files.1"));
        for (std::int32_t at = entry.FirstByte + 100000; at < entry.FirstByte + 100400; ++at)
            bytes[static_cast<std::size_t>(at)] ^= 0x5A;
        run.scratch.Write("build\\files.1", bytes);
    }
    if (c.stop == TStoppedRun::cancel)
        second->OnStatus = [](kit::TCustomInstallFile*, int, int) { kit::ArchiveCompressor->SetAbort(true); };
    const std::string key = kit::UninstallKeyOf("Lumora Driver Test");
    if (c.update) {
        run.scratch.Write("dest\\sub\\deeper\\first.txt", "first, old");
        run.scratch.Write("dest\\sub\\deeper\\second.bin", std::string(4000, 'o'));
        kit::RegWriteString(4, key, "DisplayName", "Lumora Driver Test");
        kit::RegWriteString(4, key + "\\Files", "File1", dest + "\\first.txt");
        kit::RegWriteString(4, key + "\\Files", "File2", dest + "\\second.bin");
        kit::RegWriteString(4, key + "\\Files", "Entries", "2");
    }
    std::optional<kittest::THeldFile> held;
    if (c.firstInUse)
        held.emplace(dest + "\\first.txt");
    const TRecordedRestartMoves restartMoves;
    const auto treeBefore = TreeOf(run.scratch.File("dest"));
    const auto keyBefore = KeyDump(key);

    run.Run();
    held.reset();

    EXPECT_EQ(run.Heard("D <- nmBadInstall from Install"), c.stop != TStoppedRun::none);
    if (c.stop == TStoppedRun::none) {
        EXPECT_EQ(TreeOf(run.scratch.File("dest")),
                  (std::map<std::string, std::string>{{"sub\\", ""},
                                                      {"sub\\deeper\\", ""},
                                                      {"sub\\deeper\\first.txt", "first, new"},
                                                      {"sub\\deeper\\second.bin", large}}));
        EXPECT_FALSE(run.driver->Reboot());
        return;
    }
    EXPECT_TRUE(TreeOf(run.scratch.File("dest")) == treeBefore) << "the destination changed";
    EXPECT_EQ(KeyDump(key), keyBefore);
    if (c.firstInUse) {
        EXPECT_EQ(gRestartMoves, std::vector<std::string>{dest + "\\first.txt.1>" + dest + "\\first.txt"})
            << "the first file did not wait for the restart";
    }
    EXPECT_EQ(StandingMoves(), std::vector<std::string>{}) << "a move of the failed run waits for the next start";
    EXPECT_EQ(run.driver->UndoLeftovers(), std::vector<kit::TUndoLeftover>{});
}

INSTANTIATE_TEST_SUITE_P(
    Runs, KitInstallDriverStoppedRun,
    ::testing::Values(TStoppedRun{"FirstInstallCancelled", false, false, TStoppedRun::cancel},
                      TStoppedRun{"FirstInstallOnDamagedEntry", false, false, TStoppedRun::damaged},
                      TStoppedRun{"UpdateCancelled", true, false, TStoppedRun::cancel},
                      TStoppedRun{"UpdateOnDamagedEntry", true, false, TStoppedRun::damaged},
                      TStoppedRun{"UpdateOfAFileInUseCancelled", true, true, TStoppedRun::cancel},
                      TStoppedRun{"UpdateSucceeds", true, false, TStoppedRun::none}),
    [](const auto& info) { return std::string(info.param.name); });

// --- an undo that meets a file in use ------------------------------------------------------

bool RefusedRestartMove(const std::string&, const std::string&) { return false; }

// The files of the move batch folder.
std::set<std::string> MoveBatches()
{
    std::set<std::string> batches;
    std::error_code ignored;
    const std::string folder = kit::GetWindowsDir() + "\\TarvelMove";
    for (const auto& entry : std::filesystem::directory_iterator(rtl::Utf8Path(folder), ignored))
        batches.insert(rtl::PathToUtf8(entry.path()));
    return batches;
}

// The RunOnce values of HKEY_LOCAL_MACHINE with their commands.
std::map<std::string, std::string> RunOnceValues()
{
    std::map<std::string, std::string> values;
    vcl::TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (registry.OpenKeyReadOnly(kit::RunOnceKey))
        for (const std::string& name : registry.GetValueNames())
            values[name] = registry.ReadString(name);
    return values;
}

struct TUndoInUse {
    const char* name;
    bool windowsMoves;  // false: Windows refuses, the move batch does the work
};

void PrintTo(const TUndoInUse& Case, std::ostream* Out) { *Out << Case.name; }

class KitInstallDriverUndoInUse : public ::testing::TestWithParam<TUndoInUse> {};

// An update of three files. The media file's old copy is in use, so its new
// copy waits for the next start; the saver is replaced; while the third file
// is unpacked a program opens the saver's new copy, and the user cancels.
// The undo takes the media file's move at the next start back and deletes
// its waiting copy. The saver's old copy cannot take its place again: the
// new one stays, Windows puts the old one back at its next start, the run
// names the saver among what it left, and the product's uninstall record
// lists the old copy that waits beside it until then.
TEST_P(KitInstallDriverUndoInUse, LeavesTheFileInUseToTheNextStartAndSaysSo)
{
    const TUndoInUse& c = GetParam();
    const kittest::TRestartLock lock;
    TFileRun run;
    const std::string dest = run.scratch.File("dest");
    std::mt19937 random(7);
    std::string large(300000, '\0');
    for (char& byte : large)
        byte = static_cast<char>(random() & 0xFF);
    run.File("Ocean.smf", "new media");
    run.File("Ocean.scr", "new saver");
    auto* third = run.File("third.bin", large);
    run.Build();
    run.scratch.Write("dest\\Ocean.smf", "old media");
    run.scratch.Write("dest\\Ocean.scr", "old saver");
    run.scratch.Write("dest\\third.bin", "old third");
    const std::string key = kit::UninstallKeyOf("Lumora Driver Test");
    kit::RegWriteString(4, key, "DisplayName", "Lumora Driver Test");
    kit::RegWriteString(4, key + "\\Files", "File1", dest + "\\Ocean.smf");
    kit::RegWriteString(4, key + "\\Files", "File2", dest + "\\Ocean.scr");
    kit::RegWriteString(4, key + "\\Files", "File3", dest + "\\third.bin");
    kit::RegWriteString(4, key + "\\Files", "Entries", "3");
    std::optional<kittest::THeldFile> media(std::in_place, dest + "\\Ocean.smf");
    std::optional<kittest::THeldFile> saver;
    third->OnStatus = [&](kit::TCustomInstallFile*, int, int) {
        if (!saver)
            saver.emplace(dest + "\\Ocean.scr");
        kit::ArchiveCompressor->SetAbort(true);
    };
    std::optional<TRecordedRestartMoves> recorded;
    if (c.windowsMoves)
        recorded.emplace();
    else
        kit::RestartMove = &RefusedRestartMove;
    const std::set<std::string> batchesBefore = MoveBatches();

    run.Run();
    kit::RestartMove = &kit::SystemRestartMove;
    media.reset();

    EXPECT_TRUE(run.Heard("D <- nmBadInstall from Install"));
    EXPECT_EQ(run.driver->UndoLeftovers(), (std::vector<kit::TUndoLeftover>{{dest + "\\Ocean.scr", true}}));
    EXPECT_EQ(TreeOf(dest), (std::map<std::string, std::string>{{"Ocean.scr", "new saver"},
                                                                {"Ocean.scr.old", "old saver"},
                                                                {"Ocean.smf", "old media"},
                                                                {"third.bin", "old third"}}));
    EXPECT_EQ(kit::RegReadString(4, key, "DisplayName", ""), "Lumora Driver Test");
    EXPECT_EQ(kit::RegReadString(4, key + "\\Files", "Entries", ""), "4");
    EXPECT_EQ(kit::RegReadString(4, key + "\\Files", "File2", ""), dest + "\\Ocean.scr");
    EXPECT_EQ(kit::RegReadString(4, key + "\\Files", "File4", ""), dest + "\\Ocean.scr.old");

    if (c.windowsMoves) {
        EXPECT_EQ(gRestartMoves, (std::vector<std::string>{dest + "\\Ocean.smf.1>" + dest + "\\Ocean.smf",
                                                           dest + "\\Ocean.scr.old>" + dest + "\\Ocean.scr"}));
        EXPECT_EQ(StandingMoves(), std::vector<std::string>{dest + "\\Ocean.scr.old>" + dest + "\\Ocean.scr"});
        return;
    }
    // The media file's batch is gone with its RunOnce value; one batch puts
    // the saver back, and runs from the RunOnce key.
    std::vector<std::string> batches;
    std::ranges::set_difference(MoveBatches(), batchesBefore, std::back_inserter(batches));
    ASSERT_EQ(batches.size(), 1u);
    const std::map<std::string, std::string> runOnce = RunOnceValues();
    ASSERT_EQ(runOnce.size(), 1u);
    EXPECT_TRUE(runOnce.begin()->first.starts_with("TarvelBatFile")) << runOnce.begin()->first;
    EXPECT_NE(runOnce.begin()->second.find("\"" + batches[0] + "\""), std::string::npos) << runOnce.begin()->second;
    // The program lets go of the saver; Windows starts again and runs it.
    saver.reset();
    wchar_t system[MAX_PATH + 1];
    GetSystemDirectoryW(system, MAX_PATH + 1);
    testsupport::ChildProcess cmd(std::wstring(system) + L"\\cmd.exe", L"/c \"" + rtl::Utf8ToWide(batches[0]) + L"\"");
    ASSERT_TRUE(cmd.Wait(std::chrono::seconds(120)).has_value());
    EXPECT_EQ(TreeOf(dest), (std::map<std::string, std::string>{
                                {"Ocean.scr", "old saver"}, {"Ocean.smf", "old media"}, {"third.bin", "old third"}}));
    EXPECT_FALSE(rtl::FileExists(batches[0]));
}

INSTANTIATE_TEST_SUITE_P(Ways, KitInstallDriverUndoInUse,
                         ::testing::Values(TUndoInUse{"WindowsMovesTheFile", true},
                                           TUndoInUse{"TheMoveBatchMovesTheFile", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The cleanup batch of a program the loader unpacked is asked for with -c,
// and never in a run from the development environment (-d), -c or not.
TEST(KitInstallDriver, DebugRunsNeverCleanUp)
{
    const struct {
        const char* commandLine;
        bool asked;
    } cases[] = {
        {R"(-c "-sC:\Src")", true},
        {R"(-c -d "-sC:\Src")", false},
        {R"(-d -c "-sC:\Src")", false},
        {R"("-sC:\Src")", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        TDriverRun run;
        run.driver->RunAutomatic = false;
        run.driver->SetUseLoadingProgram(true);
        const kit::TInstallParameters parsed = kit::ParseInstallParameters(vcl::SplitCommandLine(c.commandLine));
        run.driver->Switches = parsed.Switches;
        run.driver->SwitchTexts = parsed.SwitchTexts;
        bool asked = false;
        run.driver->OnBeforeCleanup = [&](rtl::TObject*, bool& Proceed) {
            asked = true;
            Proceed = false;  // no batch that would delete this test program
        };
        run.Run();
        EXPECT_TRUE(run.Heard("D <- nmGoodInstall from Install"));
        EXPECT_EQ(asked, c.asked);
    }
}

}  // namespace
