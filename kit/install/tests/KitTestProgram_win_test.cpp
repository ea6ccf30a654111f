// A real kit setup program (tests/kitprog, KitTestSetup.exe) run under Wine:
// what its command line makes it do, its first activation, an installation
// from a self-extracting file started by the kit's real loader, the whole
// reboot cycle with a file in use, and a run without administrator rights.
// The program's settings file names the log it writes (with the program's
// own path and its cleanup batch's); message boxes are read and answered as
// a user would.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HeldFile.h"
#include "RestartLock.h"
#include "ScratchFolder.h"
#include "SetupFileBuilder.h"
#include "kit/CleanupBatch.h"
#include "kit/CleanupBatchWin.h"
#include "kit/FileListRecord.h"
#include "kit/InstallDriver.h"
#include "kit/archive/TempFileName.h"
#include "kit/InstallState.h"
#include "kit/cmp_TInstall.h"
#include "kit/NetDownloadCheck.h"
#include "kit/RunRecord.h"
#include "kit/SetupRunningText.h"
#include "kit/UninstallEntries.h"
#include "kit/routines_Registry.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"
#include "testsupport/PlantedSetupLock.h"
#include "testsupport/Process.h"
#include "testsupport/Wait.h"
#include "testsupport/Window.h"
#include "testsupport/XDisplay.h"
#include "vcl/Registry.h"
#include "vcl/SetupLock.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kMachine = 4;  // HKEY_LOCAL_MACHINE in the kit's root index
constexpr const char* kRunOnce = "\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr const char* kSourceFolder = "C:\\KitTestSource";
const std::string kReadme = "Read me first";
const std::string kData = std::string(5000, 'x') + "end";

std::string ReadWhole(const std::string& Path)
{
    std::ifstream in(rtl::Utf8Path(Path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exists(const std::string& Path) { return fs::exists(rtl::Utf8Path(Path)); }

loadertest::Bytes BytesOf(const std::string& Text) { return {Text.begin(), Text.end()}; }

loadertest::PackedEntry Packed(const std::string& SourcePath, loadertest::Bytes Content)
{
    loadertest::PackedEntry entry;
    entry.sourcePath = SourcePath;
    entry.content = std::move(Content);
    entry.fileDate = loadertest::DateTimeValue(2024, 5, 17, 12, 30, 0);
    return entry;
}

// The instance keys of the kit, with their "Path" values.
std::vector<std::pair<std::string, std::string>> InstanceKeys()
{
    std::vector<std::pair<std::string, std::string>> keys;
    vcl::TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly(kit::InstanceRootKey))
        return keys;
    for (const std::string& name : registry.GetKeyNames()) {
        const std::string key = std::string(kit::InstanceRootKey) + "\\" + name;
        keys.emplace_back(key, kit::RegReadString(kMachine, key, "Path", ""));
    }
    return keys;
}

// The RunOnce values of HKEY_LOCAL_MACHINE with their commands.
std::vector<std::pair<std::string, std::string>> RunOnceValues()
{
    std::vector<std::pair<std::string, std::string>> values;
    vcl::TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly(kRunOnce))
        return values;
    for (const std::string& name : registry.GetValueNames())
        values.emplace_back(name, registry.ReadString(name));
    return values;
}

// The renames Windows performs at its next start, as one text.
std::string PendingRenames()
{
    DWORD size = 0;
    constexpr const wchar_t* sessionManager = L"System\\CurrentControlSet\\Control\\Session Manager";
    if (RegGetValueW(HKEY_LOCAL_MACHINE, sessionManager, L"PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr,
                     nullptr, &size) != ERROR_SUCCESS)
        return {};
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    RegGetValueW(HKEY_LOCAL_MACHINE, sessionManager, L"PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr,
                 data.data(), &size);
    std::ranges::replace(data, L'\0', L'|');
    return rtl::WideToUtf8(data);
}

// Runs Program to its end, answering each message box it shows with OK.
testsupport::ProgramRun RunAnsweringBoxes(const std::string& Program, const std::string& Arguments,
                                          testsupport::TRights Rights = testsupport::TRights::AsTheTest)
{
    return testsupport::RunAnsweringBoxes(rtl::Utf8ToWide(Program), rtl::Utf8ToWide(Arguments), 60s, Rights);
}

// A folder the loader makes with administrator rights: "tvl" and sixteen hex
// digits, directly in Windows' own temporary folder.
// Every path the product's uninstall lists hold, in their order.
std::vector<std::string> Listed(const std::string& Key)
{
    std::vector<std::string> paths;
    for (const kit::uninstall_layout::ListedEntry& entry :
         kit::uninstall_layout::ListedEntries(kit::ReadUninstallLists(Key).Subkeys))
        paths.push_back(entry.Path);
    return paths;
}

// A run's record is there: a setup run under way, or one that was killed.
bool RunRecorded()
{
    vcl::TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    return registry.KeyExists(kit::RunRecordKey);
}

bool IsProtectedLoaderFolder(const std::string& Folder)
{
    return rtl::SameText(rtl::ExtractFilePath(Folder), kit::AdminTempPath()) &&
           kit::IsLoaderFolderName(rtl::ExtractFileName(Folder)) && rtl::ExtractFileName(Folder).size() == 19;
}

using kittest::TRestartLock;

using kittest::THeldFile;

// One test's own folder tree: "dist" where the setup lies, "dest" where the
// product goes, "tmp" the temporary folder of the programs the test starts,
// and the program's settings file, log and reboot record.
class KitTestProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        product_ = "Lumora Kit Program " + std::string(testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(rtl::Utf8Path(Dist()));
        fs::create_directories(rtl::Utf8Path(Tmp()));
        SetEnvironmentVariableW(L"LUMORA_KITTEST_INI", rtl::Utf8ToWide(scratch_.File("KitTestSetup.ini")).c_str());
        SetEnvironmentVariableW(L"TMP", rtl::Utf8ToWide(Tmp() + "\\").c_str());
        SetEnvironmentVariableW(L"TEMP", rtl::Utf8ToWide(Tmp() + "\\").c_str());
        WriteSettings({});
        CleanRegistry();
    }

    void TearDown() override { CleanRegistry(); }

    // What this test's runs leave in the registry: the product's uninstall
    // key, instance keys of program files below the scratch folder, and
    // restart commands naming them.
    void CleanRegistry()
    {
        kit::RegDeleteKeyTree(kMachine, kit::UninstallKeyOf(product_));
        for (const auto& [key, path] : InstanceKeys())
            if (rtl::StartsText(scratch_.Path(), path))
                kit::RegDeleteKeyTree(kMachine, key);
        vcl::TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        if (registry.OpenKey(kRunOnce, false))
            for (const auto& [name, command] : RunOnceValues())
                if (rtl::Pos(rtl::UpperCase(scratch_.Path()), rtl::UpperCase(command)) > 0)
                    registry.DeleteValue(name);
    }

    std::string Dist() const { return scratch_.File("dist"); }
    std::string Dest() const { return scratch_.File("dest"); }
    std::string Tmp() const { return scratch_.File("tmp"); }
    std::string LogPath() const { return scratch_.File("log.txt"); }
    std::string RebootRecord() const { return scratch_.File("reboot.txt"); }

    // The settings file: the test's folders, then `Extra` ("Key=Value" lines).
    void WriteSettings(const std::vector<std::string>& Extra)
    {
        std::string text = "[Test]\r\nProductName=" + product_ + "\r\nDestDir=" + Dest() +
                           "\r\nSourceFolder=" + kSourceFolder + "\r\nLog=" + LogPath() +
                           "\r\nRebootRecord=" + RebootRecord() + "\r\n";
        for (const std::string& line : Extra)
            text += line + "\r\n";
        scratch_.Write("KitTestSetup.ini", text);
    }

    // files.1 as the build packs the program's two files.
    static loadertest::Bytes FilesArchive()
    {
        return loadertest::BuildArchive({Packed(std::string(kSourceFolder) + "\\readme.txt", BytesOf(kReadme)),
                                         Packed(std::string(kSourceFolder) + "\\data.bin", BytesOf(kData))});
    }

    // The program with files.1 beside it in "dist"; returns the program's path.
    std::string PlaceProgramWithArchive() const
    {
        const std::string program = Dist() + "\\KitTestSetup.exe";
        fs::copy_file(testsupport::BuiltProgram(L"KitTestSetup.exe"), rtl::Utf8Path(program));
        loadertest::WriteWholeFile(rtl::Utf8ToWide(Dist() + "\\files.1"), FilesArchive());
        return program;
    }

    // "dist\Setup.exe": the kit's loader, setup.1 holding the program, then
    // files.1 and the trailer.
    std::string WriteSelfExtractingSetup() const
    {
        const loadertest::Bytes loader = loadertest::ReadWholeFile(testsupport::BuiltProgram(L"TarvelLoadProgram.exe"));
        const loadertest::Bytes program = loadertest::ReadWholeFile(testsupport::BuiltProgram(L"KitTestSetup.exe"));
        const loadertest::Bytes setup1 = loadertest::BuildArchive({Packed("C:\\Build\\KitTestSetup.exe", program)});
        const loadertest::Bytes files1 = FilesArchive();
        loadertest::Bytes file = loader;
        const auto setupFirst = static_cast<std::int32_t>(file.size());
        file.insert(file.end(), setup1.begin(), setup1.end());
        const auto filesFirst = static_cast<std::int32_t>(file.size());
        file.insert(file.end(), files1.begin(), files1.end());
        const loadertest::Bytes trailer = loadertest::BuildTrailer(setupFirst, filesFirst - 1, filesFirst,
                                                                   static_cast<std::int32_t>(file.size()) - 1, "");
        file.insert(file.end(), trailer.begin(), trailer.end());
        const std::string path = Dist() + "\\Setup.exe";
        loadertest::WriteWholeFile(rtl::Utf8ToWide(path), file);
        return path;
    }

    // The lines the program has written whole: a line still being written
    // (no line end yet) is not one of them.
    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        std::string whole = ReadWhole(LogPath());
        const std::size_t lastEnd = whole.rfind('\n');
        whole.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
        std::istringstream text(whole);
        for (std::string line; std::getline(text, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    bool Logged(const std::string& Line) const
    {
        const std::vector<std::string> lines = LogLines();
        return std::ranges::find(lines, Line) != lines.end();
    }
    std::vector<std::string> LinesStartingWith(const std::string& Start) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : LogLines())
            if (line.starts_with(Start))
                lines.push_back(line);
        return lines;
    }
    // Waits until the log holds Line.
    bool WaitForLog(const std::string& Line, std::chrono::milliseconds Limit = testsupport::kWaitLimit) const
    {
        return testsupport::WaitUntil([&] { return Logged(Line); }, Limit);
    }
    // The rest of the last line starting with Start ("program ", "batch "),
    // waiting for it; empty when none came.
    std::string WaitForLogged(const std::string& Start) const
    {
        std::vector<std::string> lines;
        testsupport::WaitUntil([&] { return !(lines = LinesStartingWith(Start)).empty(); });
        return lines.empty() ? std::string() : lines.back().substr(Start.size());
    }

    // The loader's temporary folders ("tvl...") in this test's temporary
    // folder (a loader without administrator rights unpacks there).
    std::vector<std::string> LoaderFolders() const { return LoaderFolders(Tmp()); }
    static std::vector<std::string> LoaderFolders(const std::string& Folder)
    {
        std::vector<std::string> folders;
        for (const auto& entry : fs::directory_iterator(rtl::Utf8Path(Folder)))
            if (entry.is_directory() && rtl::StartsText("tvl", rtl::PathToUtf8(entry.path().filename())))
                folders.push_back(rtl::PathToUtf8(entry.path()));
        return folders;
    }

    // The compressor's temporary files in Folder.
    static std::vector<std::string> TempFilesIn(const std::string& Folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(rtl::Utf8Path(Folder)))
            if (const std::string name = rtl::PathToUtf8(entry.path().filename()); name.ends_with(".tmp"))
                names.push_back(name);
        return names;
    }

    // Starts the self-extracting setup, which holds inside the extraction of
    // data.bin, then ends the setup program as the power button would.
    // Returns the program's folder (the loader's).
    std::string KillSetupWhileItUnpacks(const std::string& Setup)
    {
        WriteSettings({"HoldAt=Data"});
        fs::remove(rtl::Utf8Path(LogPath()));
        const testsupport::ProgramRun loader = RunAnsweringBoxes(Setup, "");
        EXPECT_EQ(loader.exitCode, 0u);
        EXPECT_TRUE(WaitForLog("holding Data")) << "the extraction of data.bin never began";
        const DWORD id = std::stoul("0" + WaitForLogged("process "));
        const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
        EXPECT_TRUE(process != nullptr) << "no setup program " << id;
        if (process) {
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 30000);
            CloseHandle(process);
        }
        WriteSettings({});
        return rtl::ExtractFileDir(WaitForLogged("program "));
    }

    kittest::TScratchFolder scratch_{"kitprog-"};
    std::string product_;
};

// --- the installation started by the first activation -------------------------------------

TEST_F(KitTestProgram, FirstActivationInstallsBothFilesAndEndsTheProgram)
{
    const std::string program = PlaceProgramWithArchive();

    const testsupport::ProgramRun run = RunAnsweringBoxes(program, "\"-s" + Dist() + "\"");

    ASSERT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(run.messages.empty()) << run.messages[0];
    EXPECT_EQ(ReadWhole(Dest() + "\\readme.txt"), kReadme);
    EXPECT_EQ(ReadWhole(Dest() + "\\data.bin"), kData);
    // The form's own OnActivate ran first, before the window was maximised.
    const std::vector<std::string> activations = LinesStartingWith("activate");
    ASSERT_FALSE(activations.empty());
    EXPECT_TRUE(activations[0].ends_with(" normal")) << activations[0];
    EXPECT_TRUE(Logged("initialized"));
    EXPECT_TRUE(Logged("heard nmGoodInstall"));
    EXPECT_FALSE(Logged("heard nmBadInstall"));
    // The good ending removes the instance key, and writes the uninstall record.
    EXPECT_TRUE(InstanceKeys().empty());
    EXPECT_EQ(kit::RegReadString(kMachine, kit::UninstallKeyOf(product_) + "\\Files", "Entries", ""), "2");
    // Without -c nothing of the program's folder goes.
    EXPECT_TRUE(Exists(program));
    EXPECT_TRUE(Exists(Dist() + "\\files.1"));
}

TEST_F(KitTestProgram, FailedRunShowsTheErrorKeepsTheInstanceKeyAndEndsWithAnErrorCode)
{
    const std::string program = PlaceProgramWithArchive();
    WriteSettings({"FailWith=The test product cannot be installed"});

    const testsupport::ProgramRun run = RunAnsweringBoxes(program, "\"-s" + Dist() + "\"");

    ASSERT_EQ(run.exitCode, 1u);
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0], "The test product cannot be installed.");
    EXPECT_TRUE(Logged("heard nmBadInstall"));
    EXPECT_FALSE(Logged("heard nmGoodInstall"));
    EXPECT_FALSE(Exists(Dest() + "\\readme.txt"));
    const auto keys = InstanceKeys();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_TRUE(rtl::SameText(keys[0].second, program)) << keys[0].second;
}

// A setup killed while it unpacks a file (power lost, the process ended from
// outside): every file under its own name is whole. The file it was unpacking
// is still the old one byte for byte; a file it had replaced before stands
// new, with its old copy beside it under ".old" (the run never came to drop
// it); a first install holds the files it finished and none of the one it
// was unpacking.
TEST_F(KitTestProgram, SetupKilledWhileUnpackingLeavesEveryFileWhole)
{
    const std::string program = PlaceProgramWithArchive();
    WriteSettings({"HoldAt=Data"});
    const std::string oldReadme = "Read me, old";
    const std::string oldData = std::string(7000, 'o') + "old end";
    for (const bool update : {true, false}) {
        SCOPED_TRACE(update ? "update" : "first install");
        fs::remove_all(rtl::Utf8Path(Dest()));
        fs::create_directories(rtl::Utf8Path(Dest()));
        fs::remove(rtl::Utf8Path(LogPath()));
        if (update) {
            scratch_.Write("dest\\readme.txt", oldReadme);
            scratch_.Write("dest\\data.bin", oldData);
        }

        testsupport::ChildProcess setup(rtl::Utf8ToWide(program), rtl::Utf8ToWide("\"-s" + Dist() + "\""));
        ASSERT_TRUE(WaitForLog("holding Data")) << "the extraction of data.bin never began";
        setup.Kill();
        ASSERT_TRUE(setup.Wait(30s).has_value());

        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(rtl::Utf8Path(Dest()))) {
            const std::string name = rtl::PathToUtf8(entry.path().filename());
            // The compressor's own half-written file: it never carries the name.
            if (!kit::IsTempFileName(name))
                names.push_back(name);
        }
        std::ranges::sort(names);
        EXPECT_EQ(ReadWhole(Dest() + "\\readme.txt"), kReadme);
        if (update) {
            EXPECT_TRUE(ReadWhole(Dest() + "\\data.bin") == oldData) << "data.bin is not the old file";
            EXPECT_EQ(ReadWhole(Dest() + "\\readme.txt.old"), oldReadme);
            EXPECT_EQ(names, (std::vector<std::string>{"data.bin", "readme.txt", "readme.txt.old"}));
        } else {
            EXPECT_EQ(names, std::vector<std::string>{"readme.txt"});
        }
    }
}

// A setup killed while it unpacks an update leaves the compressor's
// temporary file, the old copy it set aside, its loader's folder, its
// instance key, the record of its run, and the product's lists holding only
// what it had installed. The next setup removes them before it installs; so
// does the uninstaller, whatever it is asked to remove, which also lists the
// earlier installation's files again. The loader's folder goes only when its
// rights show it closed to other accounts, which Wine never shows: here it
// stays, with what it holds (the sweep's own tests show it going).
TEST_F(KitTestProgram, WhatAKilledSetupLeftGoesWithTheNextSetupOrTheUninstaller)
{
    const std::string setup = WriteSelfExtractingSetup();
    for (const bool byUninstaller : {false, true}) {
        SCOPED_TRACE(byUninstaller ? "uninstaller" : "next setup");
        fs::remove_all(rtl::Utf8Path(Dest()));
        scratch_.Write("dest\\readme.txt", "Read me, old");
        scratch_.Write("dest\\data.bin", "old data");
        // As the earlier installation listed them.
        const std::string product = kit::UninstallKeyOf(product_);
        kit::RegDeleteKeyTree(kMachine, product);
        kit::RegWriteString(kMachine, product, "DisplayName", product_);
        kit::RecordUninstallFileEntry(product, Dest() + "\\readme.txt");
        kit::RecordUninstallFileEntry(product, Dest() + "\\data.bin");

        const std::string unpacked = KillSetupWhileItUnpacks(setup);
        ASSERT_TRUE(IsProtectedLoaderFolder(unpacked)) << unpacked;
        EXPECT_TRUE(Exists(unpacked));
        EXPECT_EQ(TempFilesIn(Dest()).size(), 1u);
        EXPECT_TRUE(Exists(Dest() + "\\readme.txt.old"));
        EXPECT_EQ(InstanceKeys().size(), 1u);
        EXPECT_TRUE(RunRecorded());
        EXPECT_EQ(Listed(product), std::vector<std::string>{Dest() + "\\readme.txt"});

        if (byUninstaller) {
            const testsupport::ProgramRun uninstall = RunAnsweringBoxes(
                rtl::WideToUtf8(testsupport::BuiltProgram(L"UnInstall.exe")), "/quiet \"" + product_ + " not here\"");
            EXPECT_EQ(uninstall.exitCode, 2u);
            EXPECT_EQ(ReadWhole(Dest() + "\\data.bin"), "old data");
        } else {
            const testsupport::ProgramRun loader = RunAnsweringBoxes(setup, "");
            EXPECT_EQ(loader.exitCode, 0u);
            ASSERT_TRUE(WaitForLog("heard nmAfterGoodInstall"));
            EXPECT_EQ(ReadWhole(Dest() + "\\data.bin"), kData);
            const std::string again = rtl::ExtractFileDir(WaitForLogged("program "));
            EXPECT_TRUE(testsupport::WaitUntil([&] { return !Exists(again); })) << again;
        }
        EXPECT_TRUE(Exists(unpacked));
        fs::remove_all(rtl::Utf8Path(unpacked));
        EXPECT_EQ(TempFilesIn(Dest()), std::vector<std::string>{});
        EXPECT_FALSE(Exists(Dest() + "\\readme.txt.old"));
        EXPECT_EQ(ReadWhole(Dest() + "\\readme.txt"), kReadme);
        EXPECT_TRUE(InstanceKeys().empty());
        EXPECT_FALSE(RunRecorded());
        std::vector<std::string> listed = Listed(product);
        std::ranges::sort(listed);
        EXPECT_EQ(listed, (std::vector<std::string>{Dest() + "\\data.bin", Dest() + "\\readme.txt"}));
    }
}

// Two setups started together: while the first one's setup program runs
// (its loader has ended), the second says that another setup is running
// and leaves nothing, not even a folder, and the uninstaller refuses too;
// the first goes on.
TEST_F(KitTestProgram, SecondSetupWhileOneRunsSaysSoAndLeavesNothing)
{
    const std::string setup = WriteSelfExtractingSetup();
    WriteSettings({"HoldAt=Data"});
    const testsupport::ProgramRun first = RunAnsweringBoxes(setup, "");
    ASSERT_EQ(first.exitCode, 0u);
    ASSERT_TRUE(WaitForLog("holding Data"));
    const std::vector<std::string> foldersBefore = LoaderFolders(kit::AdminTempPath());

    const testsupport::ProgramRun second = RunAnsweringBoxes(setup, "");

    EXPECT_EQ(second.exitCode, 1u);
    ASSERT_EQ(second.messages.size(), 1u);
    EXPECT_EQ(second.messages[0], kit::SetupRunningText);
    EXPECT_EQ(LoaderFolders(kit::AdminTempPath()), foldersBefore);
    EXPECT_EQ(LinesStartingWith("program ").size(), 1u);
    // Nor does the uninstaller remove anything meanwhile.
    const std::string uninstaller = rtl::WideToUtf8(testsupport::BuiltProgram(L"UnInstall.exe"));
    const testsupport::ProgramRun removal = RunAnsweringBoxes(uninstaller, "\"" + product_ + "\"");
    EXPECT_EQ(removal.exitCode, 2u);
    ASSERT_EQ(removal.messages.size(), 1u);
    EXPECT_EQ(removal.messages[0], kit::SetupRunningText);

    // The first, ended from outside, is left for the next run to clear up.
    const DWORD id = std::stoul("0" + WaitForLogged("process "));
    if (const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 30000);
        CloseHandle(process);
    }
    RunAnsweringBoxes(uninstaller, "/quiet \"" + product_ + "\"");
    EXPECT_FALSE(RunRecorded());
}

// While the machine's setup lock cannot be had, neither a setup nor the
// uninstaller changes anything, and each says why: a stand-in for another
// setup that owns the lock, and one for a program of another account that
// took the lock's global name first with rights that open it to nobody
// (which matters where the lock has that name: a system without private
// namespaces, as Wine). The loader makes no folder, the setup program
// started by hand installs nothing and the uninstaller removes nothing;
// none of them goes on without the lock.
TEST_F(KitTestProgram, WhileTheSetupLockCannotBeHadNeitherSetupNorUninstallerChangesAnything)
{
    const std::string program = PlaceProgramWithArchive();
    ASSERT_EQ(RunAnsweringBoxes(program, "\"-s" + Dist() + "\"").exitCode, 0u);
    const std::string setup = WriteSelfExtractingSetup();
    const std::string uninstaller = rtl::WideToUtf8(testsupport::BuiltProgram(L"UnInstall.exe"));
    const bool globalName = !vcl::SystemSetupLockApi().HasNamespaces();
    for (const bool planted : {false, true}) {
        SCOPED_TRACE(planted ? "another account took the name" : "another setup owns the lock");
        if (planted && !globalName)
            continue;
        vcl::TSetupLock otherSetup;
        std::optional<testsupport::TPlantedSetupLock> otherAccount;
        if (planted)
            ASSERT_TRUE(otherAccount.emplace("D:").Made());
        else
            ASSERT_EQ(otherSetup.Take(), vcl::TSetupLockTake::Owned);
        const std::string text = planted ? kit::SetupLockBlockedText : kit::SetupRunningText;
        fs::remove(rtl::Utf8Path(Dest() + "\\readme.txt"));
        fs::remove(rtl::Utf8Path(LogPath()));
        const std::vector<std::string> foldersBefore = LoaderFolders(kit::AdminTempPath());

        const testsupport::ProgramRun loader = RunAnsweringBoxes(setup, "");
        EXPECT_EQ(loader.exitCode, 1u);
        ASSERT_EQ(loader.messages.size(), 1u);
        EXPECT_EQ(loader.messages[0], text);
        EXPECT_EQ(LoaderFolders(kit::AdminTempPath()), foldersBefore);

        const testsupport::ProgramRun byHand = RunAnsweringBoxes(program, "\"-s" + Dist() + "\"");
        EXPECT_EQ(byHand.exitCode, 1u);
        ASSERT_EQ(byHand.messages.size(), 1u);
        EXPECT_EQ(byHand.messages[0], text);
        EXPECT_FALSE(Logged("initialized"));
        EXPECT_FALSE(Exists(Dest() + "\\readme.txt"));
        EXPECT_TRUE(InstanceKeys().empty());

        const testsupport::ProgramRun removal = RunAnsweringBoxes(uninstaller, "\"" + product_ + "\"");
        EXPECT_EQ(removal.exitCode, 2u);
        ASSERT_EQ(removal.messages.size(), 1u);
        EXPECT_EQ(removal.messages[0], text);
        EXPECT_EQ(ReadWhole(Dest() + "\\data.bin"), kData);
        EXPECT_EQ(kit::RegReadString(kMachine, kit::UninstallKeyOf(product_) + "\\Files", "Entries", ""), "2");
    }
}

TEST_F(KitTestProgram, WindowsOwnActivationHandlerRunsBeforeTheRunAndAgainLater)
{
    const std::string program = PlaceProgramWithArchive();
    WriteSettings({"KeepOpen=1", "AutoMaximizeWindow=0"});
    testsupport::ChildProcess child(rtl::Utf8ToWide(program), rtl::Utf8ToWide("\"-s" + Dist() + "\""));
    HWND window = testsupport::FindWindowWait(child.Id(), L"", L"Lumora Kit Test Setup");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitForLog("heard nmAfterGoodInstall"));
    {
        const std::vector<std::string> lines = LogLines();
        const auto activate =
            std::ranges::find_if(lines, [](const std::string& l) { return l.starts_with("activate"); });
        ASSERT_NE(activate, lines.end());
        EXPECT_LT(activate - lines.begin(), std::ranges::find(lines, "initialized") - lines.begin());
    }
    const std::size_t activations = LinesStartingWith("activate").size();

    // Another window takes the focus, then the program's window again.
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
    SetForegroundWindow(window);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return LinesStartingWith("activate").size() > activations; }))
        << "the window's own handler did not run again";
    DestroyWindow(other);
    // One run only: a later activation installs nothing again.
    EXPECT_EQ(std::ranges::count(LogLines(), "initialized"), 1);

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(child.Wait(testsupport::kWaitLimit), 0u);
}

TEST_F(KitTestProgram, RunWithoutTheLoadersFolderIsRefused)
{
    const std::string program = PlaceProgramWithArchive();

    const testsupport::ProgramRun run = RunAnsweringBoxes(program, "");

    ASSERT_EQ(run.exitCode, 1u);
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_TRUE(run.messages[0].starts_with("The path of the loading program was not passed correctly."))
        << run.messages[0];
    EXPECT_FALSE(Exists(Dest()));
}

// With RunAutomatic off the program installs nothing and stays open: how the
// window stands after its first activation.
struct TPlacement {
    const char* name;
    bool hide, maximize;
};

class KitTestProgramPlacement : public KitTestProgram, public ::testing::WithParamInterface<TPlacement> {};

TEST_P(KitTestProgramPlacement, WindowStandsAsTheDriverSaysAtItsFirstActivation)
{
    const TPlacement& c = GetParam();
    const std::string program = PlaceProgramWithArchive();
    WriteSettings({"RunAutomatic=0", std::string("HideMainForm=") + (c.hide ? "1" : "0"),
                   std::string("AutoMaximizeWindow=") + (c.maximize ? "1" : "0")});

    testsupport::ChildProcess child(rtl::Utf8ToWide(program), rtl::Utf8ToWide("\"-s" + Dist() + "\""));
    HWND window = testsupport::FindWindowWait(child.Id(), L"", L"Lumora Kit Test Setup");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !LinesStartingWith("activate").empty(); }));
    if (c.maximize) {
        EXPECT_TRUE(testsupport::WaitUntil([&] { return IsZoomed(window) != FALSE; }));
    }
    RECT place{};
    GetWindowRect(window, &place);
    const int width = place.right - place.left, height = place.bottom - place.top;
    if (c.hide) {
        EXPECT_EQ(place.left, -2 * width);
        EXPECT_EQ(place.top, -2 * height);
        EXPECT_FALSE(IsZoomed(window));
    } else if (c.maximize) {
        EXPECT_GE(width, GetSystemMetrics(SM_CXSCREEN));
        EXPECT_GE(height, GetSystemMetrics(SM_CYSCREEN) / 2);
        // On the display: the form's colour over the whole screen, and its
        // label's text drawn at the top left.
        const COLORREF colour = GetSysColor(COLOR_WINDOW);
        const std::uint32_t rgb = GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
        const auto drawn = [&](const testsupport::Picture& p) {
            return p.Width() >= GetSystemMetrics(SM_CXSCREEN) - 16 && p.At(p.Width() - 8, p.Height() - 8) == rgb &&
                   p.Part(p.Width() / 2, p.Height() / 2, p.Width(), p.Height()).IsUniform(0) &&
                   !p.Part(16, 16, 376, 32).IsUniform();
        };
        EXPECT_TRUE(drawn(testsupport::WaitForXArea(testsupport::ClientArea(window), drawn)))
            << "the maximised form is not on the display";
    }
    // Nothing was installed, and the program waits for its user.
    EXPECT_FALSE(Logged("initialized"));
    EXPECT_FALSE(child.Wait(500ms).has_value());

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(child.Wait(testsupport::kWaitLimit), 0u);
    EXPECT_FALSE(Exists(Dest()));
}

INSTANTIATE_TEST_SUITE_P(Placements, KitTestProgramPlacement,
                         ::testing::Values(TPlacement{"Hidden", true, false}, TPlacement{"Maximized", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the list of files of a net distribution -------------------------------------------------

// filelist.lst as the server has it: Count, then Records.
std::string FileListBytes(std::int32_t Count, const std::vector<kit::FileListRecord>& Records)
{
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>((static_cast<std::uint32_t>(Count) >> shift) & 0xFF);
    for (const kit::FileListRecord& record : Records) {
        const kit::FileListRecord::Bytes encoded = record.Encode();
        bytes.append(encoded.begin(), encoded.end());
    }
    return bytes;
}

kit::FileListRecord ListRecord(const std::string& Name, std::int32_t Size, const std::string& Version)
{
    kit::FileListRecord record;
    record.Name = Name;
    record.FileSize = Size;
    record.FileVersion = Version;
    record.FileDate = loadertest::DateTimeValue(2024, 6, 1, 8, 0, 0);
    return record;
}

// Every file in this test's temporary folder (the list's download goes there).
std::vector<std::string> FilesIn(const std::string& Folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(rtl::Utf8Path(Folder)))
        if (entry.is_regular_file())
            files.push_back(rtl::PathToUtf8(entry.path().filename()));
    return files;
}

TEST_F(KitTestProgram, ServersListOfFilesGivesTheFilesTheirSizesAndVersions)
{
    const std::string program = PlaceProgramWithArchive();
    // The names match without regard to case; a name without a file is passed over.
    scratch_.Write("dist\\filelist.lst",
                   FileListBytes(3, {ListRecord("README", 4321, "1.2.3.4"), ListRecord("Nothing", 1, "0.0"),
                                     ListRecord("data", 77, "5.6")}));
    const std::string list[] = {"filelist.lst"};
    kit::WriteDigestList(Dist(), list);
    WriteSettings({"NetFolder=" + Dist()});

    const testsupport::ProgramRun run = RunAnsweringBoxes(program, "\"-s" + Dist() + "\"");

    ASSERT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(run.messages.empty()) << run.messages[0];
    EXPECT_TRUE(Logged("file Readme 4321 \"1.2.3.4\""));
    EXPECT_TRUE(Logged("file Data 77 \"5.6\""));
    EXPECT_EQ(ReadWhole(Dest() + "\\readme.txt"), kReadme);
    EXPECT_TRUE(FilesIn(Tmp()).empty()) << "the downloaded list stays: " << FilesIn(Tmp())[0];
}

TEST_F(KitTestProgram, ListOfFilesShorterThanItsCountStopsTheRun)
{
    const std::string program = PlaceProgramWithArchive();
    // A count of two thousand million with two records: read record by
    // record, the list ends at the third.
    scratch_.Write("dist\\filelist.lst",
                   FileListBytes(0x7FFFFFFF, {ListRecord("Readme", 4321, "1.2"), ListRecord("Data", 77, "5.6")}));
    const std::string list[] = {"filelist.lst"};
    kit::WriteDigestList(Dist(), list);
    WriteSettings({"NetFolder=" + Dist()});

    const testsupport::ProgramRun run = RunAnsweringBoxes(program, "\"-s" + Dist() + "\"");

    ASSERT_EQ(run.exitCode, 1u);
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_TRUE(run.messages[0].starts_with("Cannot read the remote list of files: " + Tmp() + "\\"))
        << run.messages[0];
    EXPECT_TRUE(Logged("heard nmBadInstall"));
    EXPECT_FALSE(Exists(Dest() + "\\readme.txt"));
    EXPECT_TRUE(FilesIn(Tmp()).empty()) << "the downloaded list stays: " << FilesIn(Tmp())[0];
}

// --- the switches that end the program in its loading -----------------------------------

TEST_F(KitTestProgram, ResumeWithoutAnInstanceKeyFailsWithoutInstalling)
{
    const std::string program = PlaceProgramWithArchive();

    const testsupport::ProgramRun run = RunAnsweringBoxes(program, "-r \"-s" + Dist() + "\"");

    ASSERT_EQ(run.exitCode, 1u);
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0], "The TInstall could not either write or read unfinished business from the registry.");
    EXPECT_TRUE(Logged("heard nmBadInstall"));
    // The resume runs in the loading step: no activation starts a run.
    EXPECT_FALSE(Logged("initialized"));
    EXPECT_FALSE(Exists(Dest()));
}

TEST_F(KitTestProgram, BadParameterIsRefusedWithTheListOfSwitches)
{
    const std::string program = PlaceProgramWithArchive();

    const testsupport::ProgramRun run = RunAnsweringBoxes(program, "-x");

    ASSERT_EQ(run.exitCode, 1u);
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0],
              "Invalid parameter <-x>. Valid command line parameters are: -b (Build), -d (Debug), -f (Transfer to "
              "floppies), -e (Called by self-extractor), -r (After reboot)");
    EXPECT_TRUE(LinesStartingWith("activate").empty());
}

// -b and -f act in the loading step: the program builds or copies to
// floppies (here: without BUILD.INF and without -e, so it reports an error)
// and ends, and no activation starts an installation.
class KitTestProgramDispatch : public KitTestProgram, public ::testing::WithParamInterface<const char*> {};

TEST_P(KitTestProgramDispatch, SwitchEndsTheProgramWithoutInstalling)
{
    const std::string program = PlaceProgramWithArchive();

    const testsupport::ProgramRun run = RunAnsweringBoxes(program, std::string(GetParam()) + " \"-s" + Dist() + "\"");

    ASSERT_TRUE(run.exitCode.has_value()) << "the program did not end";
    EXPECT_EQ(run.messages.size(), 1u);
    EXPECT_FALSE(Logged("initialized"));
    EXPECT_FALSE(Exists(Dest()));
}

INSTANTIATE_TEST_SUITE_P(Switches, KitTestProgramDispatch, ::testing::Values("-b", "-f"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Build" : "Floppies"); });

// --- the real loader ------------------------------------------------------------------------

TEST_F(KitTestProgram, LoaderStartsTheProgramWhichInstallsAndRemovesTheUnpackedFolder)
{
    const std::string setup = WriteSelfExtractingSetup();
    // A file of the user's in the temporary folder stays.
    scratch_.Write("tmp\\keep.txt", "mine");

    const testsupport::ProgramRun loader = RunAnsweringBoxes(setup, "");

    ASSERT_EQ(loader.exitCode, 0u);
    EXPECT_TRUE(loader.messages.empty()) << loader.messages[0];
    ASSERT_TRUE(WaitForLog("heard nmAfterGoodInstall"));
    EXPECT_EQ(ReadWhole(Dest() + "\\readme.txt"), kReadme);
    EXPECT_EQ(ReadWhole(Dest() + "\\data.bin"), kData);
    EXPECT_FALSE(Logged("heard nmBadInstall"));
    // With administrator rights (Wine's) the program ran from a fresh folder
    // in Windows' own temporary folder, and its cleanup batch is a fresh
    // file there: nothing of either in the user's temporary folder.
    const std::string unpacked = rtl::ExtractFileDir(WaitForLogged("program "));
    EXPECT_TRUE(IsProtectedLoaderFolder(unpacked)) << unpacked;
    const std::string batch = WaitForLogged("batch ");
    EXPECT_TRUE(rtl::SameText(rtl::ExtractFilePath(batch), kit::AdminTempPath())) << batch;
    // The batch removes the loader's folder, then itself, once the program has ended.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !Exists(unpacked) && !Exists(batch); }))
        << "still there: " << (Exists(unpacked) ? unpacked : batch);
    EXPECT_EQ(FilesIn(Tmp()), std::vector<std::string>{"keep.txt"});
    EXPECT_TRUE(LoaderFolders().empty());
    EXPECT_TRUE(Exists(setup));
    EXPECT_TRUE(InstanceKeys().empty());
}

// Started without administrator rights (an unelevated program: the user ran
// the unpacked program, or a setup that does not ask for them), the program
// says what it lacks, before it writes anything, and ends with an error.
TEST_F(KitTestProgram, RunWithoutAdministratorRightsSaysSoAndInstallsNothing)
{
    const std::string program = PlaceProgramWithArchive();

    const testsupport::ProgramRun run =
        RunAnsweringBoxes(program, "-c \"-s" + Dist() + "\"", testsupport::TRights::StandardUser);

    ASSERT_EQ(run.exitCode, 1u);
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0], kit::TCustomInstall::AdministratorRightsMessage);
    EXPECT_TRUE(Logged("heard nmBadInstall"));
    EXPECT_FALSE(Logged("initialized"));
    EXPECT_FALSE(Exists(Dest()));
    EXPECT_TRUE(std::ranges::none_of(InstanceKeys(), [&](const auto& Key) { return rtl::SameText(Key.second, program); }))
        << "an instance key was made";
    EXPECT_EQ(kit::RegReadString(kMachine, kit::UninstallKeyOf(product_), "DisplayName", "<none>"), "<none>");
    EXPECT_TRUE(Exists(program)) << "no cleanup after a failed run";
}

// A build needs no administrator rights: -b goes ahead without them (here
// to its own error: there is no BUILD.INF).
TEST_F(KitTestProgram, BuildWithoutAdministratorRightsIsNotRefusedForThem)
{
    const std::string program = PlaceProgramWithArchive();

    const testsupport::ProgramRun run =
        RunAnsweringBoxes(program, "-b \"-s" + Dist() + "\"", testsupport::TRights::StandardUser);

    ASSERT_TRUE(run.exitCode.has_value()) << "the program did not end";
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_NE(run.messages[0], kit::TCustomInstall::AdministratorRightsMessage);
    EXPECT_FALSE(Logged("initialized"));
}

// --- the reboot cycle ------------------------------------------------------------------------

TEST_F(KitTestProgram, FileInUseWaitsForTheRebootAndTheResumeFinishesTheInstallation)
{
    TRestartLock restart;
    scratch_.Write("dest\\data.bin", "old data");
    THeldFile held(Dest() + "\\data.bin");
    const std::string setup = WriteSelfExtractingSetup();

    // The first run: the file in use is deferred, and the program asks for
    // a reboot instead of ending well.
    const testsupport::ProgramRun loader = RunAnsweringBoxes(setup, "");
    ASSERT_EQ(loader.exitCode, 0u);
    // The record is made empty, then written: the wait is for its line.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ReadWhole(RebootRecord()) == "reboot\r\n"; }))
        << "no reboot was asked for: \"" << ReadWhole(RebootRecord()) << "\"";
    EXPECT_TRUE(WaitForLog("heard nmReboot"));
    EXPECT_FALSE(Logged("heard nmGoodInstall"));
    EXPECT_EQ(ReadWhole(Dest() + "\\readme.txt"), kReadme);
    EXPECT_EQ(ReadWhole(Dest() + "\\data.bin"), "old data");

    // The state kept for the resume: the instance key with its Unfinished
    // entry, the unpacked program, and the restart command.
    const auto keys = InstanceKeys();
    ASSERT_EQ(keys.size(), 1u);
    const std::string unpacked = keys[0].second;
    EXPECT_TRUE(rtl::SameText(unpacked, WaitForLogged("program "))) << unpacked;
    // The restart command starts the program where the loader unpacked it:
    // a folder only administrators can change, which stays for the resume.
    EXPECT_TRUE(IsProtectedLoaderFolder(rtl::ExtractFileDir(unpacked))) << unpacked;
    EXPECT_EQ(kit::RegReadString(kMachine, keys[0].first + "\\Unfinished", "Data", ""), "0");
    // The program installs from the loader's copy of the setup file, in
    // that folder too, never from the download.
    const std::string source = rtl::ExtractFileDir(unpacked) + "\\source";
    EXPECT_TRUE(rtl::SameText(kit::RegReadString(kMachine, keys[0].first, "SelfExtract", ""), source + "\\Setup.exe"));
    const std::string expectedCommand = "\"" + unpacked + "\" -r \"-eSetup.exe\" \"-s" + source + "\" -c";
    EXPECT_TRUE(rtl::SameText(kit::RegReadString(kMachine, kRunOnce, kit::RunOnceValueName, ""), expectedCommand))
        << kit::RegReadString(kMachine, kRunOnce, kit::RunOnceValueName, "");

    // Windows replaces the file at its next start.
    EXPECT_NE(rtl::Pos(rtl::UpperCase(Dest() + "\\data.bin"), rtl::UpperCase(PendingRenames())), 0u)
        << PendingRenames();

    // The program that held the file has ended; Windows restarts.
    held.Release();
    const auto logBefore = LogLines().size();
    testsupport::ChildProcess wineboot(
        [] {
            wchar_t system[MAX_PATH + 1];
            GetSystemDirectoryW(system, MAX_PATH + 1);
            return std::wstring(system) + L"\\wineboot.exe";
        }(),
        L"-r");
    ASSERT_TRUE(wineboot.Wait(120s).has_value());

    // The delayed replacement happened, and the restart command ran the resume.
    EXPECT_EQ(ReadWhole(Dest() + "\\data.bin"), kData);
    EXPECT_EQ(kit::RegReadString(kMachine, kRunOnce, kit::RunOnceValueName, "<gone>"), "<gone>");
    ASSERT_TRUE(WaitForLog("heard nmAfterGoodInstall"));
    const std::vector<std::string> all = LogLines();
    const std::vector<std::string> after(all.begin() + static_cast<std::ptrdiff_t>(logBefore), all.end());
    EXPECT_EQ(std::ranges::count(after, "initialized"), 0) << "the resume installs nothing again";
    EXPECT_TRUE(InstanceKeys().empty());
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !Exists(rtl::ExtractFileDir(unpacked)); }))
        << "still there: " << rtl::ExtractFileDir(unpacked);
    EXPECT_EQ(ReadWhole(RebootRecord()), "reboot\r\n") << "the resume asks for no second reboot";
}

}  // namespace
