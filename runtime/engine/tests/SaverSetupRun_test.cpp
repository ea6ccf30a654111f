// Whole screensaver setups run as a user runs them: the self-extracting file
// is started without parameters, the maker's loader unpacks the real engine
// and writes files.inf, the engine installs into the system folder and shows
// "Setup complete", which the test finishes. Then everything the install
// leaves is checked, and the installed uninstaller takes it away again. Also
// where the engine and its cleanup batch lie with administrator rights (as
// Wine runs every program), the engine without them, and the engine itself
// on a files.inf it must refuse.
#include <media/MediaFile.h>
#include <rtl/AnsiText.h>
#include <rtl/StrUtils.h>
#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>
#include <testsupport/Process.h>
#include <testsupport/TestData.h>
#include <testsupport/Wait.h>
#include <testsupport/Window.h>
#include <testsupport/XDisplay.h>
#include <vcl/KernelHandle.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <commctrl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "RestartLock.h"
#include "SaverSetup.h"
#include "SetupRunChecks.h"

namespace {

namespace fs = std::filesystem;
using namespace enginetest;
using namespace std::chrono_literals;

std::string Text(const Bytes& Data) { return {Data.begin(), Data.end()}; }

// Whether one of the kit's instance keys names Program as its "Path".
bool InstanceKeyNames(const std::string& Program)
{
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tarvel\\Install", 0, KEY_READ, &root) != ERROR_SUCCESS)
        return false;
    bool found = false;
    wchar_t name[256];
    for (DWORD i = 0; !found; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(root, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        wchar_t path[1024];
        DWORD size = sizeof path;
        found = RegGetValueW(root, name, L"Path", RRF_RT_REG_SZ, nullptr, path, &size) == ERROR_SUCCESS &&
                rtl::SameText(rtl::WideToUtf8(path), Program);
    }
    RegCloseKey(root);
    return found;
}

class SaverSetupRun : public testing::Test {
protected:
    // The engine's undo schedules and withdraws moves at the next start of
    // Windows, which the whole prefix shares with the kit's restart tests.
    const kittest::TRestartLock restartLock_;

    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        savedTemp_ = temp;
        root_ = rtl::WideToUtf8(temp) + "engine-run-" + std::to_string(GetCurrentProcessId());
        fs::remove_all(rtl::Utf8Path(root_));
        fs::create_directories(rtl::Utf8Path(Tmp()));
        fs::create_directories(rtl::Utf8Path(root_ + "\\dist"));
        // The loader, the engine and its cleanup take their temporary folder
        // from here; the test sees what is left in it.
        SetEnvironmentVariableW(L"TMP", rtl::Utf8ToWide(Tmp()).c_str());
        SetEnvironmentVariableW(L"TEMP", rtl::Utf8ToWide(Tmp()).c_str());

        files_.Saver = loadertest::ReadWholeFile(testsupport::BuiltProgram(L"LumoraPlayer.scr"));
        files_.Uninstaller = loadertest::ReadWholeFile(testsupport::BuiltProgram(L"UnInstall.exe"));
        media::MediaSettings settings;
        settings.saverName = "Ocean Screen Saver";
        const std::string mediaPath = root_ + "\\show.smf";
        media::WriteMediaFile(mediaPath, settings, {testsupport::DataPath("pv_quad.bmp")}, "");
        files_.Media = loadertest::ReadWholeFile(rtl::Utf8ToWide(mediaPath));

        ForgetEverything();
    }

    void TearDown() override
    {
        SetEnvironmentVariableW(L"TMP", savedTemp_.c_str());
        SetEnvironmentVariableW(L"TEMP", savedTemp_.c_str());
        ForgetEverything();
        std::error_code ignored;
        fs::remove_all(rtl::Utf8Path(root_), ignored);
    }

    static void ForgetEverything()
    {
        ForgetSavers({"Ocean Screen Saver", "Forest Screen Saver", "Blue Lagoon Screen Saver",
                      "   Blue Lagoon Screen Saver", "Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e Screen Saver",
                      "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln Screen Saver",
                      "\xC3\x86r\xC3\xB8 \xE2\x80\x93 \xC3\x85sa Screen Saver"});
    }

    std::string Tmp() const { return root_ + "\\tmp"; }

    // Runs the setup of Title (UTF-8; the setup holds it in Windows-1252, as
    // the maker writes it) to its "Setup complete" page, checks that the page
    // is drawn, finishes it and waits for the engine to end. Engine receives
    // the engine's program file; BeforeFinish runs before Finish is pressed.
    void InstallThroughSetup(const std::string& Title, std::string* Engine = nullptr,
                             const std::function<void()>& BeforeFinish = {})
    {
        const std::string setup = root_ + "\\dist\\" + rtl::Trim(Title) + " Setup.exe";
        loadertest::WriteWholeFile(
            rtl::Utf8ToWide(setup),
            BuildSaverSetup(loadertest::ReadWholeFile(testsupport::BuiltProgram(L"TarvelLoadProgramMaker.exe")),
                            loadertest::ReadWholeFile(testsupport::BuiltProgram(L"Instavo.exe")),
                            rtl::Utf8ToAnsi(Title), files_));
        testsupport::ChildProcess loader(rtl::Utf8ToWide(setup), L"");
        ASSERT_EQ(loader.Wait(60s), std::optional<DWORD>(0)) << "the loader did not start the engine";

        FinishSetupComplete(filesInfSeen_, Engine, BeforeFinish);
    }

    // Writes the setup of Title holding Files into "dist", lets Change alter
    // its bytes, and starts it as a user does; returns once the loader has
    // started the engine.
    void StartSetup(const std::string& Title, const TSaverFiles& Files,
                    const std::function<void(Bytes&)>& Change = {})
    {
        Bytes bytes =
            BuildSaverSetup(loadertest::ReadWholeFile(testsupport::BuiltProgram(L"TarvelLoadProgramMaker.exe")),
                            loadertest::ReadWholeFile(testsupport::BuiltProgram(L"Instavo.exe")), Title, Files);
        if (Change)
            Change(bytes);
        const std::string setup = root_ + "\\dist\\" + Title + " Setup.exe";
        loadertest::WriteWholeFile(rtl::Utf8ToWide(setup), bytes);
        testsupport::ChildProcess loader(rtl::Utf8ToWide(setup), L"");
        ASSERT_EQ(loader.Wait(60s), std::optional<DWORD>(0)) << "the loader did not start the engine";
    }

    std::wstring savedTemp_;
    std::string root_;
    TSaverFiles files_;
    std::string filesInfSeen_;  // files.inf while the last setup showed "Setup complete"
};

// Titles of Western European letters install, activate and uninstall like an
// English one: files.inf holds their Windows-1252 bytes, everything else the
// letters themselves.
class SaverSetupTitles : public SaverSetupRun, public testing::WithParamInterface<const char*> {};

std::string TitleCaseName(const testing::TestParamInfo<const char*>& Info)
{
    static const char* const names[] = {"English", "French", "German", "Nordic"};
    return names[Info.index];
}

TEST_P(SaverSetupTitles, InstallsActivatesAndIsUninstalled)
{
    const std::string title = GetParam();
    std::string engine;
    ASSERT_NO_FATAL_FAILURE(InstallThroughSetup(title, &engine));

    const std::string work = rtl::Utf8ToAnsi("C:\\Lumora\\Work\\" + title);
    ExpectSaverInstalled({title, Text(files_.Saver), Text(files_.Media), Text(files_.Uninstaller),
                          work + ".scr\r\n" + work + ".smf\r\nC:\\Lumora\\Work\\\\uninstall.exe\r\n"},
                         filesInfSeen_);
    ExpectSetupCleanedUp(Tmp(), engine);

    const uninstallertest::RunResult removal = UninstallSaver(title);
    EXPECT_EQ(removal.ExitCode, 0u) << removal.Output;
    ExpectSaverRemoved(title);
}

INSTANTIATE_TEST_SUITE_P(Titles, SaverSetupTitles,
                         testing::Values("Ocean Screen Saver",
                                         "Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e Screen Saver",       // French
                                         "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln Screen Saver",       // German
                                         "\xC3\x86r\xC3\xB8 \xE2\x80\x93 \xC3\x85sa Screen Saver"),  // Nordic
                         TitleCaseName);

// A setup that an older maker built from a title with leading blanks carries
// them in its file names and files.inf. The screensaver is installed, made
// active, registered and removed under its name without them; the
// uninstaller takes the name its UninstallString passes, quotes and all.
TEST_F(SaverSetupRun, LeadingBlanksOfTheNameAreLeftOutEverywhere)
{
    ASSERT_NO_FATAL_FAILURE(InstallThroughSetup("   Blue Lagoon Screen Saver"));
    const std::string title = "Blue Lagoon Screen Saver";
    EXPECT_FALSE(Exists(InSystem("   Blue Lagoon Screen Saver.scr")));
    ExpectSaverInstalled({title, Text(files_.Saver), Text(files_.Media), Text(files_.Uninstaller),
                          "C:\\Lumora\\Work\\   Blue Lagoon Screen Saver.scr\r\n"
                          "C:\\Lumora\\Work\\   Blue Lagoon Screen Saver.smf\r\n"
                          "C:\\Lumora\\Work\\\\uninstall.exe\r\n"},
                         filesInfSeen_);

    const uninstallertest::RunResult removal = UninstallSaver(title);
    EXPECT_EQ(removal.ExitCode, 0u) << removal.Output;
    ExpectSaverRemoved(title);
}

// The uninstaller in the system folder serves every saver and goes with the
// last of them. A files.inf that some setup left behind (one that was
// killed, say) goes with any removal, since no setup runs meanwhile.
TEST_F(SaverSetupRun, SecondSaverKeepsTheSharedUninstaller)
{
    ASSERT_NO_FATAL_FAILURE(InstallThroughSetup("Ocean Screen Saver"));
    ASSERT_NO_FATAL_FAILURE(InstallThroughSetup("Forest Screen Saver"));
    EXPECT_EQ(BootScreenSaver(), "Forest Screen Saver.scr") << "the last saver installed is the active one";
    const std::string leftList = "C:\\Lumora\\Work\\Sunset Screen Saver.scr\r\n"
                                 "C:\\Lumora\\Work\\Sunset Screen Saver.smf\r\n"
                                 "C:\\Lumora\\Work\\\\uninstall.exe\r\n";
    WriteWhole(InSystem("files.inf"), leftList);

    EXPECT_EQ(UninstallSaver("Ocean Screen Saver").ExitCode, 0u);

    EXPECT_FALSE(Exists(InSystem("Ocean Screen Saver.scr")));
    EXPECT_TRUE(Exists(InSystem("Forest Screen Saver.scr")));
    EXPECT_TRUE(Exists(InSystem("uninstall.exe")));
    EXPECT_FALSE(uninstallertest::RemovalPending("system32\\uninstall.exe"))
        << "the uninstaller goes although the second saver still needs it";
    EXPECT_TRUE(MachineKeyExists(std::string(UninstallRoot) + "Forest Screen Saver"));
    EXPECT_FALSE(Exists(InSystem("files.inf"))) << "a killed setup's list stays";

    const uninstallertest::RunResult last = UninstallSaver("Forest Screen Saver");
    EXPECT_EQ(last.ExitCode, 0u) << last.Output;
    ExpectSaverRemoved("Forest Screen Saver");
}

// Files a user put where files.inf says the setup's files came from. On a
// machine without the maker any user may make that folder; they go again
// when the test ends, and so does the folder when the test made it.
class TPlantedWorkFiles {
public:
    TPlantedWorkFiles(const std::string& Folder, const std::vector<std::string>& Names, const std::string& Bytes)
        : folder_(Folder)
    {
        madeFolder_ = !Exists(Folder);
        fs::create_directories(rtl::Utf8Path(Folder));
        for (const std::string& name : Names) {
            const std::string path = Folder + "\\" + name;
            EXPECT_FALSE(Exists(path)) << "already there: " << path;
            WriteWhole(path, Bytes);
            planted_.push_back(path);
        }
    }
    ~TPlantedWorkFiles()
    {
        std::error_code ignored;
        for (const std::string& path : planted_)
            fs::remove(rtl::Utf8Path(path), ignored);
        if (madeFolder_)
            fs::remove(rtl::Utf8Path(folder_), ignored);
    }
    TPlantedWorkFiles(const TPlantedWorkFiles&) = delete;
    TPlantedWorkFiles& operator=(const TPlantedWorkFiles&) = delete;

private:
    std::string folder_;
    bool madeFolder_ = false;
    std::vector<std::string> planted_;
};

// The shared-library count Windows keeps for Path; nothing when it has none.
std::optional<DWORD> SharedLibraryCount(const std::string& Path)
{
    DWORD count = 0;
    DWORD size = sizeof count;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
                     rtl::Utf8ToWide(Path).c_str(), RRF_RT_REG_DWORD, nullptr, &count, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return count;
}

// A user planted a shared uninstaller and a screensaver whose version block
// marks a server that registers itself in C:\Lumora\Work, the folder
// files.inf names as the source of the setup's files. The setup with
// administrator rights reads nothing there: it installs what its archive
// holds, takes none of it for a server (no registration, no shared-library
// count, no server entry in the uninstall record) and completes.
TEST_F(SaverSetupRun, FilesPlantedInTheMakersWorkFolderDoNotSteerTheSetup)
{
    const std::string title = "Ocean Screen Saver";
    const std::string server = ReadWhole(testsupport::BuiltFolder() + "\\fixture_com_server.dll");
    ASSERT_FALSE(server.empty());
    const TPlantedWorkFiles planted("C:\\Lumora\\Work", {"uninstall.exe", title + ".scr", title + ".smf"}, server);

    ASSERT_NO_FATAL_FAILURE(InstallThroughSetup(title));
    const std::string work = "C:\\Lumora\\Work\\" + title;
    ExpectSaverInstalled({title, Text(files_.Saver), Text(files_.Media), Text(files_.Uninstaller),
                          work + ".scr\r\n" + work + ".smf\r\nC:\\Lumora\\Work\\\\uninstall.exe\r\n"},
                         filesInfSeen_);
    const std::string key = UninstallRoot + title;
    EXPECT_FALSE(MachineKeyExists(key + "\\ActiveX")) << "a file was taken for a server";
    for (const std::string& name : {std::string("uninstall.exe"), title + ".scr", title + ".smf"})
        EXPECT_EQ(SharedLibraryCount(InSystem(name)), std::nullopt) << name;

    const uninstallertest::RunResult removal = UninstallSaver(title);
    EXPECT_EQ(removal.ExitCode, 0u) << removal.Output;
    ExpectSaverRemoved(title);
}

// --- a setup that stops before its end ------------------------------------------------------

// Bytes that do not compress: their entry is unpacked in many blocks, so the
// copy window shows each file for a while and a Cancel lands inside it.
Bytes RandomBytes(std::size_t Count, unsigned Seed)
{
    std::mt19937 random(Seed);
    Bytes bytes(Count);
    for (auto& byte : bytes)
        byte = static_cast<unsigned char>(random() & 0xFF);
    return bytes;
}

// The top of the system folder: each name with its size and last-write time.
std::map<std::string, std::string> SystemFolderListing()
{
    std::map<std::string, std::string> listing;
    for (const auto& entry : fs::directory_iterator(rtl::Utf8Path(SystemDir()))) {
        std::error_code ignored;
        const auto size = entry.is_regular_file(ignored) ? entry.file_size(ignored) : 0;
        listing[rtl::PathToUtf8(entry.path().filename())] =
            std::to_string(size) + " " + std::to_string(entry.last_write_time(ignored).time_since_epoch().count());
    }
    return listing;
}

// A key of HKEY_LOCAL_MACHINE with everything below it, one line a value.
std::vector<std::string> MachineKeyLines(const std::wstring& Key)
{
    std::vector<std::string> lines;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Key.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return lines;
    for (const std::string& value : ValueLines(key))
        lines.push_back(rtl::WideToUtf8(Key) + ": " + value);
    std::vector<std::wstring> subkeys;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameSize = 256;
        if (RegEnumKeyExW(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        subkeys.emplace_back(name, nameSize);
    }
    RegCloseKey(key);
    for (const std::wstring& subkey : subkeys)
        for (std::string& line : MachineKeyLines(Key + L"\\" + subkey))
            lines.push_back(std::move(line));
    return lines;
}

// The progress bars of the copy window, from the top down.
std::vector<HWND> ProgressBars(HWND Window)
{
    std::vector<std::pair<LONG, HWND>> bars;
    EnumChildWindows(
        Window,
        [](HWND child, LPARAM data) -> BOOL {
            if (testsupport::WindowClass(child) == L"msctls_progress32") {
                RECT place{};
                GetWindowRect(child, &place);
                reinterpret_cast<std::vector<std::pair<LONG, HWND>>*>(data)->emplace_back(place.top, child);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&bars));
    std::ranges::sort(bars);
    std::vector<HWND> windows;
    for (const auto& [top, bar] : bars)
        windows.push_back(bar);
    return windows;
}

// Waits until the copy window's total progress lies within [From, To] and
// presses its Cancel as a user would; BeforeCancel (when given) runs just
// before the press.
void CancelCopyingWithin(int From, int To, const std::function<void()>& BeforeCancel = {})
{
    bool pressed = false;
    testsupport::WaitUntil(
        [&] {
            if (pressed)
                return true;
            const HWND window = FindCaption(L"Copying installation files");
            const std::vector<HWND> bars = window ? ProgressBars(window) : std::vector<HWND>{};
            if (bars.size() != 2)
                return false;
            DWORD_PTR total = 0;
            SendMessageTimeoutW(bars[1], PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 5000, &total);
            if (static_cast<int>(total) < From || static_cast<int>(total) > To)
                return false;
            const HWND cancel = FindChildText(window, L"Cancel");
            if (!cancel)
                return false;
            if (BeforeCancel)
                BeforeCancel();
            PostMessageW(cancel, BM_CLICK, 0, 0);
            return pressed = true;
        },
        60s);
    ASSERT_TRUE(pressed) << "the copy window never stood between " << From << "% and " << To << "%";
}

struct TStoppedSetup {
    const char* what;
    bool update;  // the saver is installed already, from other files
    enum { cancelInFirstFile, cancelInLaterFile, damagedLaterFile } stop;
};

void PrintTo(const TStoppedSetup& Case, std::ostream* Out) { *Out << Case.what; }

class StoppedSetup : public SaverSetupRun, public testing::WithParamInterface<TStoppedSetup> {};

// A setup cancelled in its copy window while it unpacks the media file (the
// first) or the screensaver (a later one), or one whose archive member is
// damaged, leaves the system folder as it was: the same names, sizes and
// times, the installed saver's files byte for byte, the saver's uninstall
// key as it was, and no files.inf.
TEST_P(StoppedSetup, LeavesTheSystemFolderAsItWas)
{
    const TStoppedSetup& c = GetParam();
    const std::string title = "Ocean Screen Saver";
    if (c.update) {
        ASSERT_NO_FATAL_FAILURE(InstallThroughSetup(title));
    }
    const auto listing = SystemFolderListing();
    const std::wstring key = rtl::Utf8ToWide(std::string(UninstallRoot) + title);
    const auto keyLines = MachineKeyLines(key);
    const std::vector<std::string> savedFiles = {ReadWhole(InSystem(title + ".scr")),
                                                 ReadWhole(InSystem(title + ".smf")),
                                                 ReadWhole(InSystem("uninstall.exe"))};

    // The media file comes first, then the saver, then the uninstaller.
    const TSaverFiles setupFiles{RandomBytes(1500000, 1), RandomBytes(1500000, 2), files_.Uninstaller};
    const auto damage = [&](Bytes& Setup) {
        if (c.stop != TStoppedSetup::damagedLaterFile)
            return;
        // zlib keeps bytes that do not compress as they are: the saver's
        // middle is found in the setup and spoilt there.
        const auto middle = setupFiles.Saver.begin() + 700000;
        const auto found = std::search(Setup.begin(), Setup.end(), middle, middle + 64);
        ASSERT_NE(found, Setup.end()) << "the saver's bytes are not in the setup";
        std::for_each(found, found + 400, [](unsigned char& byte) { byte ^= 0x5A; });
    };
    ASSERT_NO_FATAL_FAILURE(StartSetup(title, setupFiles, damage));
    if (c.stop == TStoppedSetup::cancelInFirstFile) {
        ASSERT_NO_FATAL_FAILURE(CancelCopyingWithin(2, 30));
    }
    if (c.stop == TStoppedSetup::cancelInLaterFile) {
        ASSERT_NO_FATAL_FAILURE(CancelCopyingWithin(55, 80));
    }
    ASSERT_NO_FATAL_FAILURE(
        FinishEndingPage(L"Setup incomplete", nullptr, c.stop == TStoppedSetup::damagedLaterFile));

    EXPECT_TRUE(SystemFolderListing() == listing) << "the system folder changed";
    EXPECT_EQ(MachineKeyLines(key), keyLines);
    EXPECT_TRUE(ReadWhole(InSystem(title + ".scr")) == savedFiles[0]) << "the saver changed";
    EXPECT_TRUE(ReadWhole(InSystem(title + ".smf")) == savedFiles[1]) << "the media file changed";
    EXPECT_TRUE(ReadWhole(InSystem("uninstall.exe")) == savedFiles[2]) << "the uninstaller changed";
    EXPECT_FALSE(Exists(InSystem("files.inf")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoppedSetup,
    testing::Values(TStoppedSetup{"CancelInTheFirstFileOfAFirstInstall", false, TStoppedSetup::cancelInFirstFile},
                    TStoppedSetup{"CancelInALaterFileOfAFirstInstall", false, TStoppedSetup::cancelInLaterFile},
                    TStoppedSetup{"DamagedMemberOfAFirstInstall", false, TStoppedSetup::damagedLaterFile},
                    TStoppedSetup{"CancelInALaterFileOfAnUpdate", true, TStoppedSetup::cancelInLaterFile}),
    [](const testing::TestParamInfo<TStoppedSetup>& info) { return std::string(info.param.what); });

// The file opened as a running program holds what it shows: others may
// read and write it, but not delete or replace it.
vcl::TKernelHandle HoldOpen(const std::string& Path)
{
    return vcl::TKernelHandle(CreateFileW(rtl::Utf8ToWide(Path).c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
}

// The text of the first visible edit field of Window (a list on a page).
std::string ListText(HWND Window)
{
    HWND found = nullptr;
    EnumChildWindows(
        Window,
        [](HWND child, LPARAM data) -> BOOL {
            if (!IsWindowVisible(child) || testsupport::WindowClass(child) != L"Edit")
                return TRUE;
            *reinterpret_cast<HWND*>(data) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found ? rtl::WideToUtf8(testsupport::WindowText(found)) : std::string();
}

// An update cancelled while programs hold the saver's files. The running
// screensaver holds the old media file, so the media file's new copy waits
// for the next start; the saver is replaced; then, while the uninstaller is
// unpacked, the screensaver starts again from the new saver and the user
// cancels. The undo takes the media file's move at the next start back and
// deletes its waiting copy (the move, left in Windows' list, finds nothing
// to move), but cannot put the old saver back under its
// name: "Setup incomplete" names the saver, Windows is asked to put the old
// copy back when it starts again, and the saver's uninstall record lists
// the old copy that waits beside the new one until then.
TEST_F(SaverSetupRun, CancelledUpdateNamesTheFileInUseItLeavesToTheNextStart)
{
    const std::string title = "Ocean Screen Saver";
    ASSERT_NO_FATAL_FAILURE(InstallThroughSetup(title));
    const std::string saver = InSystem(title + ".scr");
    const std::string media = InSystem(title + ".smf");
    const std::string oldSaver = ReadWhole(saver);
    const std::string oldMedia = ReadWhole(media);
    const TSaverFiles setupFiles{RandomBytes(1500000, 3), RandomBytes(1500000, 4), RandomBytes(1500000, 5)};
    vcl::TKernelHandle heldMedia = HoldOpen(media);
    ASSERT_TRUE(heldMedia);
    vcl::TKernelHandle heldSaver;

    ASSERT_NO_FATAL_FAILURE(StartSetup(title, setupFiles));
    ASSERT_NO_FATAL_FAILURE(CancelCopyingWithin(72, 92, [&] { heldSaver = HoldOpen(saver); }));
    std::string listed;
    ASSERT_NO_FATAL_FAILURE(FinishEndingPage(L"Setup incomplete", nullptr, false, nullptr,
                                             [&] { listed = ListText(FindCaption(L"Setup incomplete")); }));
    heldMedia.Reset();
    heldSaver.Reset();

    EXPECT_EQ(listed, saver);
    EXPECT_TRUE(ReadWhole(saver) == Text(setupFiles.Saver)) << "the saver in use is not the new one";
    EXPECT_TRUE(ReadWhole(saver + ".old") == oldSaver) << "the old saver is not beside it";
    EXPECT_TRUE(ReadWhole(media) == oldMedia) << "the media file changed";
    EXPECT_FALSE(Exists(media + ".1")) << "the media file's waiting copy stays";
    const std::string pending = uninstallertest::PendingMovesText();
    EXPECT_NE(pending.find(rtl::LowerCase("\\??\\" + saver + ".old|!\\??\\" + saver + "|")), std::string::npos)
        << "the old saver is not put back at the next start: " << pending;
    // The media file's move is withdrawn by its waiting copy's going: the
    // restart passes over it. Windows' list, which other programs write
    // too, is never written back.
    EXPECT_NE(pending.find(rtl::LowerCase("\\??\\" + media + ".1|!\\??\\" + media + "|")), std::string::npos)
        << "Windows' list was written back: " << pending;
    const auto record = MachineKeyLines(rtl::Utf8ToWide(std::string(UninstallRoot) + title));
    EXPECT_TRUE(std::ranges::any_of(record, [&](const std::string& Line) {
        return Line.ends_with("=" + saver + ".old");
    })) << "the old saver waiting beside the new one is not in the uninstall record";
    EXPECT_TRUE(std::ranges::any_of(record, [&](const std::string& Line) { return Line.ends_with("=" + saver); }));
}

// Two setups around a restart that has not come yet. The first is cancelled
// while programs hold the saver's files, as above: Windows is to put the old
// saver back over the first setup's when it starts again. A second setup
// succeeds before that restart. It withdraws that move before it writes the
// saver, without writing Windows' list (another program's move waits in it
// as it was), so that after the restart the saver is the second setup's, as
// its uninstall record says.
TEST_F(SaverSetupRun, LaterSetupBeforeTheRestartKeepsItsOwnSaver)
{
    const std::string title = "Ocean Screen Saver";
    const std::string saver = InSystem(title + ".scr");
    const std::string media = InSystem(title + ".smf");
    // The saver installed first differs from the one the second setup brings.
    const TSaverFiles second = files_;
    files_.Saver.insert(files_.Saver.end(), 64, 'E');
    ASSERT_NO_FATAL_FAILURE(InstallThroughSetup(title));
    files_ = second;
    const std::string foreign = root_ + "\\foreign.new";
    WriteWhole(foreign, "another program's");
    ASSERT_TRUE(MoveFileExW(rtl::Utf8ToWide(foreign).c_str(), rtl::Utf8ToWide(root_ + "\\foreign.dll").c_str(),
                            MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
    const std::string foreignPending = uninstallertest::PendingMovesText();
    ASSERT_TRUE(foreignPending.ends_with("||")) << foreignPending;

    const TSaverFiles cancelled{RandomBytes(1500000, 6), RandomBytes(1500000, 7), RandomBytes(1500000, 8)};
    vcl::TKernelHandle heldMedia = HoldOpen(media);
    ASSERT_TRUE(heldMedia);
    vcl::TKernelHandle heldSaver;
    ASSERT_NO_FATAL_FAILURE(StartSetup(title, cancelled));
    ASSERT_NO_FATAL_FAILURE(CancelCopyingWithin(72, 92, [&] { heldSaver = HoldOpen(saver); }));
    ASSERT_NO_FATAL_FAILURE(FinishEndingPage(L"Setup incomplete"));
    heldMedia.Reset();
    heldSaver.Reset();
    ASSERT_TRUE(ReadWhole(saver) == Text(cancelled.Saver)) << "the cancelled setup's saver is not in use";
    // Only added to: the other program's move first, as it was, then the
    // first setup's two.
    const std::string pending = uninstallertest::PendingMovesText();
    EXPECT_EQ(pending, foreignPending.substr(0, foreignPending.size() - 1) +
                           rtl::LowerCase("\\??\\" + media + ".1|!\\??\\" + media + "|\\??\\" + saver +
                                          ".old|!\\??\\" + saver + "||"));

    ASSERT_NO_FATAL_FAILURE(InstallThroughSetup(title));
    EXPECT_EQ(uninstallertest::PendingMovesText(), pending) << "Windows' list was written";

    wchar_t system[MAX_PATH + 1];
    GetSystemDirectoryW(system, MAX_PATH + 1);
    testsupport::ChildProcess restart(std::wstring(system) + L"\\wineboot.exe", L"-r");
    ASSERT_TRUE(restart.Wait(120s).has_value());

    const std::string work = "C:\\Lumora\\Work\\" + title;
    ExpectSaverInstalled({title, Text(files_.Saver), Text(files_.Media), Text(files_.Uninstaller),
                          work + ".scr\r\n" + work + ".smf\r\nC:\\Lumora\\Work\\\\uninstall.exe\r\n"},
                         filesInfSeen_);
    const auto record = MachineKeyLines(rtl::Utf8ToWide(std::string(UninstallRoot) + title));
    EXPECT_TRUE(std::ranges::any_of(record, [&](const std::string& Line) { return Line.ends_with("=" + saver); }));
    EXPECT_FALSE(Exists(saver + ".old"));
    EXPECT_EQ(ReadWhole(root_ + "\\foreign.dll"), "another program's");
}

// The cleanup batch of an engine that runs with administrator rights runs
// with them too: it is a new file in Windows' own temporary folder, asked to
// be for SYSTEM and Administrators only; it changes to no folder, calls the
// one program it runs by its full path in the system folder, removes the
// engine's folder and then itself. The test keeps the engine's file open,
// so the batch waits for it and can be read.
TEST_F(SaverSetupRun, CleanupBatchIsAProtectedFileThatNamesItsProgramsByFullPath)
{
    std::string engine;
    HANDLE held = INVALID_HANDLE_VALUE;
    ASSERT_NO_FATAL_FAILURE(InstallThroughSetup("Ocean Screen Saver", &engine, [&] {
        held = CreateFileW(rtl::Utf8ToWide(engine).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           0, nullptr);
    }));
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << engine;
    ExpectEngineRanFromAProtectedFolder(engine);
    const std::string folder = engine.substr(0, engine.rfind('\\'));

    // The batch that names the engine's folder.
    std::string batch, text;
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] {
            for (const auto& entry : fs::directory_iterator(rtl::Utf8Path(AdminTempFolder()))) {
                const std::string name = rtl::PathToUtf8(entry.path().filename());
                if (!name.starts_with("bat") || !name.ends_with(".bat"))
                    continue;
                // The batch is made empty, then written: the wait is for
                // all of it, up to the line that erases the batch itself.
                const std::string candidate = ReadWhole(rtl::PathToUtf8(entry.path()));
                if (candidate.find("rmdir \"" + folder + "\"") != std::string::npos &&
                    candidate.ends_with("erase \"" + rtl::PathToUtf8(entry.path()) + "\" > nul 2>&1\r\n")) {
                    batch = rtl::PathToUtf8(entry.path());
                    text = candidate;
                    return true;
                }
            }
            return false;
        },
        30s))
        << "no cleanup batch in " << AdminTempFolder();
    CloseHandle(held);
    ASSERT_FALSE(batch.empty());
    const std::string name = batch.substr(batch.rfind('\\') + 1);
    EXPECT_EQ(name.size(), 23u) << "bat, sixteen hex digits, .bat: " << name;
    EXPECT_NE(text.find("\r\nerase /f \"" + engine + "\" > nul 2>&1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n\"" + SystemDir() + "\\ping.exe\" -n 2 127.0.0.1 > nul\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\r\nping "), std::string::npos) << text;
    EXPECT_EQ(text.find("cd "), std::string::npos) << text;
    EXPECT_EQ(text.find("%TEMP%"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\r\nrmdir \"" + folder + "\" > nul 2>&1\r\nerase \"" + batch + "\" > nul 2>&1\r\n"))
        << text;

    // Once the engine's file is free, the batch removes the folder and itself.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !Exists(folder) && !Exists(batch); }, 60s))
        << "still there: " << (Exists(folder) ? folder : batch);
    EXPECT_TRUE(fs::is_empty(rtl::Utf8Path(Tmp())));
}

// The engine started without administrator rights (here directly, as a user
// might start the unpacked program, as a standard user) says so in plain
// words when its run begins, before it writes anything, and ends.
TEST_F(SaverSetupRun, WithoutAdministratorRightsTheEngineSaysSoAndInstallsNothing)
{
    const std::string title = "Ocean Screen Saver";
    WriteWhole(InSystem("files.inf"), "C:\\Lumora\\Work\\" + title + ".scr\r\nC:\\Lumora\\Work\\" + title +
                                          ".smf\r\nC:\\Lumora\\Work\\\\uninstall.exe\r\n");
    testsupport::ChildProcess engine(testsupport::BuiltProgram(L"Instavo.exe"),
                                     rtl::Utf8ToWide("-c \"-s" + root_ + "\\dist\""), L"",
                                     testsupport::TRights::StandardUser);

    HWND page = nullptr;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return (page = FindCaption(L"Setup incomplete")) != nullptr; }, 60s))
        << "no \"Setup incomplete\" page";
    HWND finish = FindChildText(page, L"Finish");
    ASSERT_NE(finish, nullptr);
    PostMessageW(finish, BM_CLICK, 0, 0);
    const HWND box = testsupport::FindWindowWait(engine.Id(), L"#32770", 30s);
    ASSERT_NE(box, nullptr) << "no message";
    EXPECT_EQ(testsupport::MessageBoxText(box),
              L"This setup needs administrator rights to install, and it was started without them. Nothing has "
              L"been installed. Please start the setup again as an administrator.");
    testsupport::PressDialogButton(box, IDOK);
    EXPECT_TRUE(engine.Wait(30s).has_value()) << "the engine went on";

    EXPECT_FALSE(Exists(InSystem(title + ".scr")));
    EXPECT_FALSE(Exists(InSystem(title + ".smf")));
    EXPECT_FALSE(MachineKeyExists(std::string(UninstallRoot) + title));
    EXPECT_FALSE(InstanceKeyNames(rtl::WideToUtf8(testsupport::BuiltProgram(L"Instavo.exe"))))
        << "an instance key was made";
    fs::remove(rtl::Utf8Path(InSystem("files.inf")));
}

// The engine started on a files.inf it cannot use shows the error once and
// ends; nothing is installed.
struct TRefusedCase {
    const char* what;
    std::optional<std::string> filesInf;  // nothing: no files.inf
    std::wstring message;                 // as the error box shows it
};

void PrintTo(const TRefusedCase& Case, std::ostream* Out) { *Out << Case.what; }

// The engine is started on the files.inf in the system folder; the file is
// removed afterwards.
class FilesInfInPlace : public testing::Test {
protected:
    void TearDown() override { fs::remove(rtl::Utf8Path(FilesInf())); }

    static std::string FilesInf() { return SystemDir() + "\\files.inf"; }

    // The engine shows `message` in one error box and, once it is closed,
    // ends with exit code 1 (a second box would keep it from ending).
    static void ExpectShownOnceAndEnded(const std::wstring& message)
    {
        testsupport::ChildProcess engine(testsupport::BuiltProgram(L"Instavo.exe"), L"");
        const HWND box = testsupport::FindWindowWait(engine.Id(), L"#32770", 30s);
        ASSERT_NE(box, nullptr) << "no error shown";
        EXPECT_EQ(testsupport::MessageBoxText(box), message);
        testsupport::PressDialogButton(box, IDOK);
        const std::optional<DWORD> exitCode = engine.Wait(30s);
        EXPECT_TRUE(exitCode.has_value()) << "the engine went on after its files.inf error";
        EXPECT_EQ(exitCode.value_or(0), 1u) << "a refused files.inf is a failed setup";
    }
};

class RefusedFilesInf : public FilesInfInPlace, public testing::WithParamInterface<TRefusedCase> {};

TEST_P(RefusedFilesInf, IsShownOnceAndTheEngineEnds)
{
    fs::remove(rtl::Utf8Path(FilesInf()));
    if (GetParam().filesInf)
        WriteWhole(FilesInf(), *GetParam().filesInf);
    ASSERT_NO_FATAL_FAILURE(ExpectShownOnceAndEnded(GetParam().message));
    EXPECT_FALSE(Exists(SystemDir() + "\\Refused Screen Saver.scr"));
}

// An error that is not the installation kit's own (here the system's, for a
// files.inf that another program holds open without sharing) reaches the
// same end: the system's reason once, a failed setup, nothing installed.
TEST_F(FilesInfInPlace, AFilesInfThatCannotBeOpenedIsShownOnceAndTheEngineEnds)
{
    WriteWhole(FilesInf(), "C:\\Lumora\\Work\\Locked Screen Saver.scr\r\nC:\\Lumora\\Work\\Locked.smf\r\n"
                           "C:\\Lumora\\Work\\\\uninstall.exe\r\n");
    {
        const vcl::TKernelHandle held(CreateFileW(rtl::Utf8ToWide(FilesInf()).c_str(), GENERIC_READ, 0, nullptr,
                                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held) << "files.inf could not be held";
        ASSERT_NO_FATAL_FAILURE(
            ExpectShownOnceAndEnded(rtl::Utf8ToWide("Cannot open file \"" + FilesInf() + "\". Permission denied.")));
    }
    EXPECT_FALSE(Exists(SystemDir() + "\\Locked Screen Saver.scr"));
    EXPECT_FALSE(Exists(SystemDir() + "\\Locked.smf"));
    EXPECT_FALSE(MachineKeyExists(std::string(UninstallRoot) + "Locked Screen Saver"));
    EXPECT_TRUE(Exists(FilesInf())) << "the engine removed a files.inf it could not read";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFilesInf,
    testing::Values(TRefusedCase{"Missing", std::nullopt, L"files.inf file not found."},
                    TRefusedCase{"TwoLines",
                                 "C:\\Lumora\\Work\\Refused Screen Saver.scr\r\nC:\\Lumora\\Work\\Refused.smf\r\n",
                                 L"There is no files to install."},
                    TRefusedCase{"HostileName",
                                 "C:\\Lumora\\Work\\..\\/Refused Screen Saver.scr\r\nC:\\Lumora\\Work\\Refused.smf\r\n"
                                 "C:\\Lumora\\Work\\\\uninstall.exe\r\n",
                                 L"files.inf names a file that cannot be installed: \"/Refused Screen Saver.scr\""},
                    // Bytes Windows-1252 has no letter for: no title the maker takes gives them.
                    TRefusedCase{"UndefinedBytes",
                                 "C:\\Lumora\\Work\\Refused \x81\x8D\x9D.scr\r\nC:\\Lumora\\Work\\Refused.smf\r\n"
                                 "C:\\Lumora\\Work\\\\uninstall.exe\r\n",
                                 L"files.inf names a file that cannot be installed: \"Refused ???.scr\""}),
    [](const testing::TestParamInfo<TRefusedCase>& info) { return std::string(info.param.what); });

}  // namespace
