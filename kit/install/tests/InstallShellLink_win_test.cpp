// Shortcuts as a setup makes them: .lnk files read back through the shell,
// .URL files byte for byte, Program Manager items at a DDE server of the
// test's own, the product's folder under the Programs menu, the uninstall
// entries in the registry, and the naming rules of the setters.
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FakeProgramManager.h"
#include "InstallTestObjects.h"
#include "RegistryScratch.h"
#include "ScratchFolder.h"
#include "kit/ComStartup.h"
#include "kit/cmp_TInstallFile.h"
#include "kit/cmp_TInstallShellLink.h"
#include "kit/cmp_TProgramManager.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_API.h"
#include "kit/routines_ExpandPaths.h"
#include "kit/routines_Registry.h"
#include "rtl/FileUtils.h"
#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"
#include "testsupport/Wait.h"

namespace {

using progmantest::FakeProgramManager;
using Log = std::vector<std::string>;

// The root code the kit's registry routines take for the uninstall entries; every read and write
// of the product's Files key in this file uses it, so they meet in one key.
constexpr int MachineRoot = 4;
const std::string ProductKey = kit::UninstallKeyOf("Lumora");

// What ReadLink gets back from a .lnk; HotKey stays 0 when the shortcut carries none.
struct TLinkRead {
    std::string Target, Arguments, Folder;
    WORD HotKey = 0;
};

// A .lnk file as the shell reads it.
TLinkRead ReadLink(const std::string& Path)
{
    // Every field starts empty, so a shortcut the shell cannot open shows up as failed field
    // comparisons rather than a crash.
    TLinkRead read;
    IShellLinkW* link = nullptr;
    EXPECT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                           reinterpret_cast<void**>(&link))));
    if (!link)
        return read;
    // The interface may be missing; Load is then skipped and the expectation fails with the path
    // named.
    IPersistFile* file = nullptr;
    link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    EXPECT_TRUE(file && SUCCEEDED(file->Load(rtl::Utf8ToWide(Path).c_str(), STGM_READ))) << Path;
    wchar_t buffer[MAX_PATH]{};
    // SLGP_RAWPATH gives the target as stored, without expanding environment strings, so it
    // compares directly with the path the test wrote.
    link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH);
    read.Target = rtl::WideToUtf8(buffer);
    // The buffer is cleared before each getter so that a getter which writes nothing yields an
    // empty string, not the previous field.
    buffer[0] = 0;
    link->GetArguments(buffer, MAX_PATH);
    read.Arguments = rtl::WideToUtf8(buffer);
    buffer[0] = 0;
    link->GetWorkingDirectory(buffer, MAX_PATH);
    read.Folder = rtl::WideToUtf8(buffer);
    link->GetHotkey(&read.HotKey);
    // Released only when QueryInterface produced it; the shell link itself is always released.
    if (file)
        file->Release();
    link->Release();
    return read;
}

// Read in binary so the \r\n line ends of a .URL file survive for the byte-for-byte comparison.
std::string FileText(const std::string& Path)
{
    std::ifstream in(rtl::Utf8Path(Path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An uninstaller already in place: its install step writes nothing.
class TPlacedUninstaller : public kit::TUninstallEXE {
public:
    using kit::TUninstallEXE::TUninstallEXE;
    // With nothing written, Uninst.exe never exists on disk, yet Process still treats the
    // uninstaller as installed, which the shortcut test relies on.
    void DoInstall() override {}
};

class ShellLinks : public ::testing::Test {
protected:
    // AutoDetect replaces the version query with a scripted one; restoring it here keeps later
    // tests on the real platform.
    void TearDown() override { kit::WindowsVersionQuery = &kit::QuerySystemVersion; }

    // A shortcut in the scratch folder's "Links" folder to Location.
    kit::TInstallShellLink* LinkTo(const std::string& Location, const char* Name = "Link")
    {
        auto* link = new kit::TInstallShellLink(&form);  // owned by form
        link->SetName(Name);
        link->SetDestDir(scratch.File("Links"));
        link->SetObjectLocation(Location);
        return link;
    }

    // Members are destroyed in reverse order, so form and every component it owns go first, then
    // the scratch folder and registry, and COM is shut down last, after every shell call.
    kit::TComStartup com;
    kittest::TRegistryScratch registry;
    kittest::TScratchFolder scratch;
    rtl::TComponent form{nullptr};
    kittest::TStandInDriver* driver = new kittest::TStandInDriver(&form, "Install");  // owned by form
};

// Entries is preset to 3, so the link's record must land one past it: the value File4 holds the
// .lnk path and Entries is raised to 4.
TEST_F(ShellLinks, ALnkFileCarriesTargetArgumentsFolderAndHotKeyAndIsRecordedForUninstall)
{
    const std::string target = scratch.Write("App\\tool.exe", "MZ");
    kit::RegWriteString(MachineRoot, ProductKey + "\\Files", "Entries", "3");
    auto* link = LinkTo(target);
    // With no name given, the name is built from the target's file name plus an upper-case .LNK.
    EXPECT_EQ(link->LinkName(), "tool.LNK");
    // %w is expanded when the link is written: the arguments read back carry the Windows folder in
    // its place.
    link->SetParameters("/quiet %w");
    // Low byte is the key, high byte the modifier flags; the shell must return the same word.
    link->SetHotKey(MAKEWORD('T', HOTKEYF_CONTROL | HOTKEYF_ALT));
    link->SetMethod(kit::mtShellLinkInterface);
    link->Process();

    const std::string path = scratch.File("Links\\tool.LNK");
    EXPECT_EQ(link->LinkFilePath(), path);
    const TLinkRead read = ReadLink(path);
    EXPECT_EQ(read.Target, target);
    EXPECT_EQ(read.Arguments, "/quiet " + kit::GetWindowsDir());
    // The working folder is the target's own folder, not the folder the shortcut sits in.
    EXPECT_EQ(read.Folder, scratch.File("App"));
    EXPECT_EQ(read.HotKey, MAKEWORD('T', HOTKEYF_CONTROL | HOTKEYF_ALT));
    EXPECT_EQ(kit::RegReadString(MachineRoot, ProductKey + "\\Files", "File4", ""), path);
    EXPECT_EQ(kit::RegReadString(MachineRoot, ProductKey + "\\Files", "Entries", ""), "4");
}

TEST_F(ShellLinks, ATargetAtADriveRootKeepsTheRootAsWorkingFolder)
{
    auto* link = LinkTo("C:\\boot.ini");
    link->SetMethod(kit::mtShellLinkInterface);
    link->Process();
    // Expected with its trailing backslash: the root is not cut down to a bare drive letter.
    EXPECT_EQ(ReadLink(link->LinkFilePath()).Folder, "C:\\");
}

TEST_F(ShellLinks, AnInternetShortcutIsAnIniFileAndAFailedWriteRaises)
{
    auto* link = LinkTo("http://lumora.example/");
    link->SetLinkName("Lumora home.url");
    // No method is set; the .url name alone makes this an internet shortcut written as an
    // ini-style file.
    link->Process();
    EXPECT_EQ(FileText(scratch.File("Links\\Lumora home.url")), "[InternetShortcut]\r\nURL=http://lumora.example/\r\n");
    // No Entries value was preset, so the first recorded file is File1.
    EXPECT_EQ(kit::RegReadString(MachineRoot, ProductKey + "\\Files", "File1", ""),
              scratch.File("Links\\Lumora home.url"));

    // A name made from an address keeps its slashes: a folder that is not there.
    auto* deep = LinkTo("HTTP://lumora.example/a/b", "Deep");
    // The scheme is stripped whatever its case, the rest of the address is kept with its slashes,
    // and .URL is appended.
    EXPECT_EQ(deep->LinkName(), "lumora.example/a/b.URL");
    EXPECT_THROW(deep->Process(), kit::IEInstallShellLink);
    EXPECT_FALSE(deep->Processed());
    // Entries is still 1: a shortcut whose write failed is neither marked processed nor recorded.
    EXPECT_EQ(kit::RegReadString(MachineRoot, ProductKey + "\\Files", "Entries", ""), "1");
}

TEST_F(ShellLinks, NamesThatLeaveTheFolderOrPathsTooLongForTheShellAreRefused)
{
    // A parent step, a drive-absolute path, a rooted path, and a relative path whose .. steps
    // climb past where it started.
    for (const char* name : {"..\\Escape.lnk", "C:\\Abs.lnk", "\\Rooted.lnk", "a/../../b.lnk"}) {
        auto* link = LinkTo(scratch.Write("t.exe", "MZ"), "Escaping");
        link->SetLinkName(name);
        EXPECT_THROW(link->Process(), kit::IEInstallShellLink) << name;
        // Each refused link is deleted before the next pass, so every pass starts from a new link.
        delete link;
    }
    auto* longLink = LinkTo(scratch.Write("t.exe", "MZ"), "Long");
    // 260 characters before the extension already exceed MAX_PATH on their own, before the folder
    // is even added.
    longLink->SetLinkName(std::string(260, 'x') + ".lnk");
    longLink->SetMethod(kit::mtShellLinkInterface);
    EXPECT_THROW(longLink->Process(), kit::IEInstallShellLink);
    // Holds when Links was never made or was left empty: no partial .lnk may remain.
    EXPECT_FALSE(std::filesystem::exists(rtl::Utf8Path(scratch.File("Links"))) &&
                 !std::filesystem::is_empty(rtl::Utf8Path(scratch.File("Links"))));
}

TEST_F(ShellLinks, TheUninstallerShortcutTakesTheProductNameAndAnUninstalledTargetMakesNoShortcut)
{
    auto* uninstaller = new TPlacedUninstaller(&form);  // owned by form
    uninstaller->SetName("Uninstaller");
    uninstaller->SetDestDir(scratch.Path());
    uninstaller->SetDestName("Uninst.exe");
    auto* notInstalled = new kit::TInstallFile(&form);  // owned by form
    notInstalled->SetName("Skipped");
    notInstalled->SetDestDir(scratch.Path());
    notInstalled->SetDestName("Skipped.exe");
    // Only the uninstaller is processed; the other file stays uninstalled.
    uninstaller->Process();

    // The links take their destination folder from this group through SetContainer.
    auto* links = new kittest::TTestGroup(&form, "Links");  // owned by form
    links->SetDestDir(scratch.File("Links"));
    std::vector<kit::TInstallShellLink*> made;
    for (kit::TInstallContainer* object : std::vector<kit::TInstallContainer*>{uninstaller, notInstalled}) {
        auto* link = new kit::TInstallShellLink(&form);  // owned by form
        link->SetContainer(links);
        link->SetObjectLink(object);
        // Parameters set here do not survive: the uninstaller's shortcut gets the product name as
        // its arguments instead.
        link->SetParameters("ignored");
        link->SetMethod(kit::mtShellLinkInterface);
        made.push_back(link);
    }
    // A name taken from an object link uses the object's DestName and a lower-case .lnk, unlike
    // the .LNK of names built from a location.
    EXPECT_EQ(made[0]->LinkName(), "Uninst.lnk");
    EXPECT_EQ(made[0]->ObjectLocationType()->SpecifierName(), "psObjectLink");
    made[0]->Process();
    // The link to the uninstalled file writes no .lnk, yet its path is still recorded as File2.
    made[1]->Process();

    const TLinkRead read = ReadLink(scratch.File("Links\\Uninst.lnk"));
    EXPECT_EQ(read.Target, scratch.File("Uninst.exe"));
    EXPECT_EQ(read.Arguments, "Lumora");
    EXPECT_FALSE(rtl::FileExists(scratch.File("Links\\Skipped.lnk")));
    EXPECT_EQ(kit::RegReadString(MachineRoot, ProductKey + "\\Files", "File2", ""), scratch.File("Links\\Skipped.lnk"));

    // The shortcut goes with the file it points to.
    const int before = kit::ShellLinkList->Count();
    delete notInstalled;
    EXPECT_EQ(kit::ShellLinkList->Count(), before - 1);
    EXPECT_EQ(kit::ShellLinkList->IndexOf(made[1]), -1);
}

TEST_F(ShellLinks, TheMainFolderIsMadeUnderTheProgramsMenuWithItsShortcuts)
{
    auto* group = new kit::TMainLinkGroup(&form);  // owned by form
    // Creating a main group makes it the current one, with a default folder built from the product
    // name.
    EXPECT_EQ(kit::CurrentMainLinkGroup, group);
    EXPECT_EQ(group->DestDir(), "\\Lumora");
    // Only one main group may exist at a time; the refused second one is not left registered.
    EXPECT_THROW(new kit::TMainLinkGroup(&form), kit::IEShellLinkGroup);  // leaves nothing behind
    driver->productName = "Lumora";
    // A test-only folder name, because the Programs menu is outside the scratch folder and is
    // cleaned up by hand.
    group->SetDestDir("\\LumoraLinkTest");
    std::vector<std::string> names;
    for (const char* name : {"First", "Second"}) {
        // A main link joins the global main list and belongs to the current group without any
        // SetContainer call.
        auto* link = new kit::TInstallMainLink(&form);  // owned by form
        link->SetObjectLocation(scratch.Write(std::string(name) + ".exe", "MZ"));
        link->SetMethod(kit::mtShellLinkInterface);
        names.push_back(link->LinkName());
    }
    EXPECT_EQ(kit::MainLinkList->Count(), 2);
    // A main link refuses any container other than its group.
    EXPECT_THROW(kit::MainLinkList->Items(0)->SetContainer(driver), kit::IEInstallShellLink);

    // Processing the group creates its folder under the Programs menu and writes each of its main
    // links there.
    group->Process();
    const std::string folder = kit::GetProgramsDir() + "\\LumoraLinkTest";
    EXPECT_EQ(ReadLink(folder + "\\First.LNK").Target, scratch.File("First.exe"));
    EXPECT_EQ(ReadLink(folder + "\\Second.LNK").Target, scratch.File("Second.exe"));
    std::filesystem::remove_all(rtl::Utf8Path(folder));

    // Deleting the group clears the current pointer and empties the main list; after that, a new
    // main link has no group and is refused.
    delete group;
    EXPECT_EQ(kit::CurrentMainLinkGroup, nullptr);
    EXPECT_EQ(kit::MainLinkList->Count(), 0);
    EXPECT_THROW(new kit::TInstallMainLink(&form), kit::IEInstallShellLink);
}

// A product installed for the machine: its menu folder, its shortcuts and
// its desktop shortcut go to the folders all users share (under Wine below
// C:\\ProgramData and C:\\users\\Public), recorded there for the uninstaller;
// on the Program Manager way its group is a common one.
TEST_F(ShellLinks, ForAllUsersTheShortcutsGoWhereAllUsersSeeThem)
{
    driver->allUsersShellFolders = true;
    const std::string target = scratch.Write("App\\tool.exe", "MZ");
    auto* group = new kit::TMainLinkGroup(&form);  // owned by form
    group->SetDestDir("\\LumoraCommonTest");
    auto* menuLink = new kit::TInstallMainLink(&form);  // owned by form
    menuLink->SetObjectLocation(target);
    menuLink->SetMethod(kit::mtShellLinkInterface);
    auto* desktopLink = new kit::TInstallShellLink(&form);  // owned by form
    // The desktop specifier replaces the scratch destination, so this link is written to the
    // desktop folder.
    desktopLink->SetDestDirType(kit::StandardSpecifier(kit::ClassOf<kit::TpsDesktopMenu>(), &form));
    desktopLink->SetObjectLocation(target);
    desktopLink->SetLinkName("Lumora Common Test.LNK");
    desktopLink->SetMethod(kit::mtShellLinkInterface);

    group->Process();
    desktopLink->Process();
    const std::string menu = kit::GetCommonProgramsDir() + "\\LumoraCommonTest\\tool.LNK";
    const std::string desktop = kit::GetCommonDesktopDir() + "\\Lumora Common Test.LNK";
    EXPECT_EQ(ReadLink(menu).Target, target);
    EXPECT_EQ(ReadLink(desktop).Target, target);
    // The per-user folders must stay empty, as the links may land in only one place.
    EXPECT_FALSE(rtl::FileExists(kit::GetProgramsDir() + "\\LumoraCommonTest\\tool.LNK"));
    EXPECT_FALSE(rtl::FileExists(kit::GetDesktopDir() + "\\Lumora Common Test.LNK"));
    EXPECT_EQ(kit::RegReadString(MachineRoot, ProductKey + "\\Files", "File1", ""), menu);
    EXPECT_EQ(kit::RegReadString(MachineRoot, ProductKey + "\\Files", "File2", ""), desktop);
    std::filesystem::remove_all(rtl::Utf8Path(kit::GetCommonProgramsDir() + "\\LumoraCommonTest"));
    std::filesystem::remove(rtl::Utf8Path(desktop));

    // The process id makes the DDE service name unique to this run.
    const std::string service = "LUMORACOMMON" + std::to_string(GetCurrentProcessId());
    FakeProgramManager server(service);
    kit::ProgramManager().SetService(service);
    kit::ProgramManager().SetCommandTimeout(3000);
    auto* item = new kit::TInstallShellLink(&form);  // owned by form
    item->SetDestDirType(kit::StandardSpecifier(kit::ClassOf<kit::TpsProgramMenu>(), &form));
    item->SetDestDir("\\LumoraCommon");
    item->SetObjectLocation(target);
    item->SetMethod(kit::mtProgramManager);
    item->Process();
    // DDE commands arrive asynchronously, so the test waits until the fake server has logged at
    // least two lines.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return server.Log().size() >= 2; }));
    const Log log = server.Log();
    // The ",1" marks a common group; without the all-users switch, CreateGroup carries the name
    // alone (see AutoDetect).
    EXPECT_NE(std::find(log.begin(), log.end(), "execute [CreateGroup(\"LumoraCommon\",1)]"), log.end());
    // Restored so later tests no longer talk to this test's fake server.
    kit::ProgramManager().SetService(kit::TProgramManager::DefaultService);
}

// Platform codes 1 and 2 make .lnk files, 0, 3 and 4 Program Manager items.
TEST_F(ShellLinks, AutoDetectChoosesTheWayByPlatformCode)
{
    const std::string service = "LUMORALINKS" + std::to_string(GetCurrentProcessId());
    FakeProgramManager server(service);
    kit::ProgramManager().SetService(service);
    kit::ProgramManager().SetCommandTimeout(3000);
    // Static so that the captureless lambda below can read it; a lambda without captures converts
    // to the plain function the hook expects.
    static kit::TWindowsVersion version;
    kit::WindowsVersionQuery = [](kit::TWindowsVersion& V) {
        V = version;
        return true;
    };
    struct Case {
        kit::TWindowsVersion Version;
        int Code;
        bool MakesFile;
    };
    const std::string target = scratch.Write("App\\tool.exe", "MZ");
    // Each case gives a scripted version, the platform code it must map to, and whether a .lnk is
    // expected; {2,6,1} and {2,3,51} share a first field yet map to 2 and 3.
    for (const Case& c : {Case{{0, 3, 1}, 0, false}, Case{{1, 4, 0}, 1, true}, Case{{2, 6, 1}, 2, true},
                          Case{{2, 3, 51}, 3, false}, Case{{7, 1, 0}, 4, false}}) {
        version = c.Version;
        // Asserts the mapping before the link is made, so a failure points at platform detection
        // rather than at link making.
        ASSERT_EQ(kit::GetWindowsPlatform(), c.Code);
        server.ClearLog();
        // No method is set, so the way is chosen from the platform code.
        auto* link = new kit::TInstallShellLink(&form);  // owned by form
        link->SetDestDirType(kit::StandardSpecifier(kit::ClassOf<kit::TpsProgramMenu>(), &form));
        link->SetDestDir("\\LumoraAuto");
        link->SetObjectLocation(target);
        link->SetParameters("-go");
        link->Process();
        const std::string file = kit::GetProgramsDir() + "\\LumoraAuto\\tool.LNK";
        EXPECT_EQ(rtl::FileExists(file), c.MakesFile) << c.Code;
        if (!c.MakesFile) {
            // The target is quoted with the parameters after the closing quote, the item name is
            // the target's base name, and the working folder is quoted.
            const std::string add =
                "execute [AddItem(\"" + target + "\" -go,tool,,0,,,\"" + scratch.File("App") + "\",)]";
            ASSERT_TRUE(testsupport::WaitUntil([&] { return server.Log().size() >= 3; }));
            const Log log = server.Log();
            // No ",1" here: the all-users switch is off.
            EXPECT_NE(std::find(log.begin(), log.end(), "execute [CreateGroup(\"LumoraAuto\")]"), log.end()) << c.Code;
            EXPECT_NE(std::find(log.begin(), log.end(), add), log.end()) << c.Code;
        }
        // Removes the folder whichever way was taken; on the Program Manager way, the folder is
        // simply not there.
        std::filesystem::remove_all(rtl::Utf8Path(kit::GetProgramsDir() + "\\LumoraAuto"));
        delete link;
    }

    // On the Program Manager way a main link (in its folder's destination) makes nothing.
    server.ClearLog();
    new kit::TMainLinkGroup(&form);                 // owned by form
    auto* main = new kit::TInstallMainLink(&form);  // owned by form
    main->SetObjectLocation(target);
    main->SetMethod(kit::mtProgramManager);
    // On the Program Manager way, a main link processed on its own sends no AddItem.
    main->Process();
    // Waiting cannot test for an absence, so the server gets a fixed pause to log anything that
    // was sent.
    Sleep(200);
    for (const std::string& line : server.Log())
        EXPECT_EQ(line.find("AddItem"), std::string::npos) << line;
    kit::ProgramManager().SetService(kit::TProgramManager::DefaultService);
}

TEST(ShellLinkNames, SettersFollowTheNamingRules)
{
    rtl::TComponent form{nullptr};
    struct Case {
        const char* Previous;
        const char* Location;  // set after LinkName when not null
        const char* Name;      // set as LinkName when not null
        const char* Expected;
    };
    // An extension-less or foreign-extension name takes the previous name's .URL, else .LNK; a
    // given .Lnk or .url is kept as spelled; a location names the link only while the name is
    // empty or a bare extension.
    const Case cases[] = {
        {"", nullptr, "Tool", "Tool.LNK"},
        {"Old.url", nullptr, "Tool", "Tool.URL"},
        {"Old.lnk", nullptr, "Tool.txt", "Tool.LNK"},
        {"", nullptr, "Tool.Lnk", "Tool.Lnk"},
        {"", nullptr, "Site.url", "Site.url"},
        {"", "http://www.lumora.example/a/b", nullptr, "www.lumora.example/a/b.URL"},
        {"", "FTP://ftp.lumora.example/f", nullptr, "ftp.lumora.example/f.URL"},
        {"", "C:\\Apps\\tool.exe", nullptr, "tool.LNK"},
        {".LNK", "C:\\Apps\\tool.exe", nullptr, "tool.LNK"},
        {"Mine.lnk", "C:\\Apps\\tool.exe", nullptr, "Mine.lnk"},
    };
    for (const Case& c : cases) {
        kit::TInstallShellLink link(&form);
        // The previous name is set first, so its extension is what later setters see.
        link.SetLinkName(c.Previous);
        if (c.Name)
            link.SetLinkName(c.Name);
        if (c.Location)
            link.SetObjectLocation(c.Location);
        EXPECT_EQ(link.LinkName(), c.Expected) << c.Previous << " / " << (c.Name ? c.Name : c.Location);
    }

    // An object link names the shortcut and locates it; a .URL name drops it.
    kit::TInstallFile file(&form);
    file.SetDestName("Viewer.exe");
    kit::TInstallShellLink link(&form);
    link.SetObjectLocation("C:\\elsewhere.exe");
    link.SetObjectLink(&file);
    EXPECT_EQ(link.LinkName(), "Viewer.lnk");
    // Linking to an object clears the location set before and switches its specifier to
    // psObjectLink.
    EXPECT_EQ(link.ObjectLocation(), "");
    EXPECT_EQ(link.ObjectLocationType()->SpecifierName(), "psObjectLink");
    // The linked file itself becomes the container, so the shortcut follows that file's
    // destination.
    EXPECT_EQ(link.Container(), &file);
    link.SetObjectLocation("ignored");
    // While an object link is set, SetObjectLocation changes nothing.
    EXPECT_EQ(link.ObjectLocation(), "");
    link.SetLinkName("Viewer.URL");
    EXPECT_EQ(link.ObjectLink(), nullptr);

    // psObjectLink only serves a shortcut with an object link.
    kit::TInstallShellLink bare(&form);
    // A link with no object link cannot take the psObjectLink specifier.
    EXPECT_THROW(bare.SetObjectLocationType(link.ObjectLocationType()), kit::IEPathSpecifier);
    // Validating the specifier against a plain install file is refused as well.
    EXPECT_THROW(link.ObjectLocationType()->Validate(&file), kit::IEPathSpecifier);
    // The shortcut list refuses a null entry.
    EXPECT_THROW(kit::ShellLinkList->Add(nullptr), kit::IEInstallShellLinkList);
}

}  // namespace
