// The engine's form as the setup program builds it: its installation script,
// what an activation reads from files.inf, and what a good install leaves in
// the INI files and the registry. The Display page is recorded, not opened
// (there is no desk.cpl under Wine). Wine has one account: a setup elevated
// by another account's password is shown with a stand-in for the desktop's
// account (testsupport/StandInAccount.h).
#include <kit/cmp_TFileContainer.h>
#include <kit/cmp_TInstallFile.h>
#include <kit/exceptions_Tarvel.h>
#include <kit/cmp_TPathSpecifier.h>
#include <kit/cmp_TSaverInstall.h>
#include <kit/KitState.h>
#include <kit/cmp_TTranslator.h>
#include <rtl/AnsiText.h>
#include <vcl/Application.h>
#include <vcl/CommandLine.h>
#include <wizard/DialogUnits.h>
#include <wizard/PageUnits.h>
#include <wizard/cmp_Rotate3DLabel.h>
#include <wizard/dlgcmp_TBadInstallationDlg.h>
#include <wizard/dlgcmp_TBaseDlg.h>
#include <wizard/dlgcmp_TCopyFile.h>
#include <wizard/dlgcmp_TGoodInstallationDlg.h>

#include <testsupport/StandInAccount.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/SetupMainForm.h"

namespace {

using namespace enginetest;

using testsupport::TStandInAccount;

// One recorded call to the form's ShellLaunch. The defaulted == lets a test compare a whole
// recorded sequence at once.
struct TLaunch {
    std::string Verb, Program, Parameters;
    bool operator==(const TLaunch&) const = default;
};

// A request to the desktop's shell.
struct TDesktopLaunch {
    // Carries no verb, unlike TLaunch, because DesktopShellLaunch receives none.
    std::string Program, Parameters;
    bool operator==(const TDesktopLaunch&) const = default;
};

class SetupMainForm : public testing::Test {
protected:
    void SetUp() override
    {
        // Application is initialised before any form is made, and the command line is set before
        // the form reads it.
        vcl::Application->Initialize();
        // The driver reads the command line as the loader gives it: none here.
        vcl::SetCommandLineForTests("Instavo.exe");
        // The form has no owner and form_ alone owns it; TearDown destroys it before clearing kit
        // state.
        form_.reset(vcl::MakeForm<engine::TSetupMainForm>(nullptr));
        // Recording the call in place of running it means no rundll32 process starts. Tests
        // compare launches_ afterwards.
        form_->ShellLaunch = [this](HWND, const std::string& Verb, const std::string& Program,
                                    const std::string& Parameters) {
            launches_.push_back({Verb, Program, Parameters});
        };
        // The desktop's account is the real lookup's unless a test says
        // otherwise; the desktop's shell is never really asked.
        form_->DesktopShellLaunch = [this](const std::string& Program, const std::string& Parameters) {
            desktopLaunches_.push_back({Program, Parameters});
            // The hook's result is whatever desktopShellTakes_ holds, so a test sets it to false
            // before the install to make the desktop's shell refuse.
            return desktopShellTakes_;
        };
        // Every test starts with no boot screensaver entry, no SCRNSAVE.EXE and ScreenSaveActive
        // set to "0". Any other value a test finds was written by the install.
        ClearBootScreenSaver();
        SetDesktopValue(L"SCRNSAVE.EXE", nullptr);
        SetDesktopValue(L"ScreenSaveActive", L"0");
    }

    void TearDown() override
    {
        // The form goes first, then kit::InstanceKeyPath, then files.inf and the installed saver
        // are deleted. std::filesystem::remove does not throw when the file is already gone.
        form_.reset();
        kit::InstanceKeyPath.clear();
        std::filesystem::remove(rtl::Utf8Path(engine::TSetupMainForm::FilesInfPath()));
        std::filesystem::remove(rtl::Utf8Path(Installed()));
        ClearBootScreenSaver();
    }

    // files.inf as the loader writes it: the title's Windows-1252 bytes.
    void WriteFilesInf(const std::string& Title)
    {
        // Writes the saver and media lines under the work folder and the uninstaller under the
        // doubled backslash. Utf8ToAnsi turns the title into the ANSI bytes the loader would
        // write.
        WriteWhole(engine::TSetupMainForm::FilesInfPath(),
                   rtl::Utf8ToAnsi("C:\\Lumora\\Work\\" + Title + ".scr\r\nC:\\Lumora\\Work\\" + Title +
                                   ".smf\r\nC:\\Lumora\\Work\\\\uninstall.exe\r\n"));
        // Installed() uses title_, so TearDown deletes the saver of whichever title the test last
        // wrote.
        title_ = Title;
    }
    // The saver's long-named path in the system folder. Good-install tests create this file, and
    // TearDown deletes it.
    std::string Installed() const { return SystemDir() + "\\" + title_ + ".scr"; }

    wizard::TDialogUnits units_{{wizard::FrameworkUnits(), wizard::PageUnits()}};
    std::unique_ptr<engine::TSetupMainForm> form_;
    std::vector<TLaunch> launches_;
    std::vector<TDesktopLaunch> desktopLaunches_;
    // True by default, meaning the desktop's shell accepts the request.
    bool desktopShellTakes_ = true;
    // This default keeps Installed() meaningful in TearDown even for a test that writes no
    // files.inf.
    std::string title_ = "Ocean Screen Saver";
};

TEST_F(SetupMainForm, HoldsItsComponentsInCreationOrder)
{
    std::vector<std::string> names;
    // Components are collected by index, which follows creation order, and compared with the full
    // list below.
    for (int i = 0; i < form_->ComponentCount(); ++i)
        names.push_back(form_->Components(i)->Name());
    const std::vector<std::string> expected = {"BackDrop",           "ProductLabel",       "FileContentsRead",
                                               "psBDEDLL",           "psCommonFiles",      "psContainerArchiveFile",
                                               "psContainerDestDir", "psDesktopMenu",      "psInstallSource",
                                               "psMainInstall",      "psProgramFiles",     "psProgramMenu",
                                               "psStartMenu",        "psStartupMenu",      "psSystem",
                                               "psMainArchiveFile",  "psWindow",           "Install1",
                                               "MainTranslator",     "DialogManager2",     "DialogManager3",
                                               "CopyFileDlg",        "BadInstallationDlg", "GoodInstallationDlg",
                                               "InstallFile2",       "InstallFile",        "UninstallEXE",
                                               "InstallStatusDlg"};
    EXPECT_EQ(names, expected);
}

// The engine keeps no server mirror: every install object of its script
// gives an empty net archive folder, even with no net location anywhere,
// where the kit's own objects refuse.
TEST_F(SetupMainForm, NetArchiveFolderIsEmptyWithoutAnyNetLocation)
{
    // Precondition: no default net location is set anywhere, so the empty folders found below come
    // from the engine's own objects.
    ASSERT_EQ(kit::DefaultNetLocation, nullptr);
    int objects = 0;
    // Each component that is a kit::TFileRelated is counted, and its net archive folder must be
    // empty without throwing.
    for (int i = 0; i < form_->ComponentCount(); ++i)
        if (const auto* object = dynamic_cast<const kit::TFileRelated*>(form_->Components(i))) {
            ++objects;
            EXPECT_NO_THROW(EXPECT_EQ(object->GetNetArchiveDir(), "") << object->Name()) << object->Name();
        }
    // Only four components qualify: Install1 and its three install files.
    EXPECT_EQ(objects, 4) << "Install1 and its three install files";

    kit::TInstallFile plain(nullptr);
    plain.SetName("Plain");
    // A bare kit TInstallFile made outside the form throws IEFileRel_NoNetLocation under the same
    // conditions.
    EXPECT_THROW(plain.GetNetArchiveDir(), kit::IEFileRel_NoNetLocation);
}

TEST_F(SetupMainForm, ScriptHasTheSetupsSettings)
{
    // The form is borderless, has no border icons, and has an 800 by 581 client area.
    EXPECT_EQ(form_->BorderStyle(), vcl::bsNone);
    EXPECT_EQ(form_->BorderIcons(), 0u);
    EXPECT_EQ(form_->ClientWidth(), 800);
    EXPECT_EQ(form_->ClientHeight(), 581);

    EXPECT_EQ(form_->Font().Name(), "MS Sans Serif");
    EXPECT_EQ(form_->Font().Height(), -11);
    wizard::TRotate3DLabel& label = *form_->ProductLabel;
    EXPECT_EQ(label.Align(), vcl::alTop);
    EXPECT_EQ(label.Height(), 65);
    EXPECT_EQ(label.Font().Name(), "Arial");
    EXPECT_EQ(label.Font().Height(), -23);
    EXPECT_EQ(label.Font().Style(), (vcl::TFontStyles{vcl::fsBold, vcl::fsItalic}));
    EXPECT_EQ(label.Font().Color(), vcl::clWhite);
    EXPECT_FALSE(label.LabelStyle().AShadeLTSet());
    EXPECT_EQ(label.LabelStyle().AShadeLeftTop(), vcl::clBlack);
    EXPECT_FALSE(form_->FileContentsRead->Visible());
    // Every translator language keeps the form's font and has FontOverride off.
    for (int i = 0; i < kit::TTranslator::LanguageCount; ++i) {
        EXPECT_EQ(form_->MainTranslator->Languages(i).Font().Name(), "MS Sans Serif") << i;
        EXPECT_EQ(form_->MainTranslator->Languages(i).Font().Height(), -11) << i;
        EXPECT_FALSE(form_->MainTranslator->Languages(i).FontOverride) << i;
    }

    // Install1 puts files in the psSystem folder, does not let the user change it, and runs
    // automatically without a reboot.
    kit::TSaverInstall& install = *form_->Install1;
    EXPECT_EQ(install.Tag(), 1);
    EXPECT_FALSE(install.AllowChangeDir());
    EXPECT_EQ(install.DestDirType()->Name(), "psSystem");
    EXPECT_EQ(install.DestDir(), "");
    EXPECT_EQ(install.GroupName(), "ScreenSaver");
    EXPECT_FALSE(install.HideMainForm());
    EXPECT_TRUE(install.AutoMaximizeWindow());
    EXPECT_TRUE(install.RunAutomatic);
    EXPECT_FALSE(install.Reboot());
    EXPECT_TRUE(install.UseLoadingProgram());
    EXPECT_EQ(install.DistributeType(), kit::dtTraditional);
    EXPECT_EQ(install.Information().CompanyName, "Orwen's & Associates");
    EXPECT_EQ(install.Information().Version, "2.01");
    EXPECT_NE(install.DialogThemeBitmap()->Graphic(), nullptr);

    // DialogManager3 drives the copy dialog during file copying, and DialogManager2 the
    // bad-install dialog. The good-install dialog has no manager.
    EXPECT_EQ(form_->DialogManager2->ManagerType, wizard::dmAfterBadInstall);
    EXPECT_EQ(form_->DialogManager3->ManagerType, wizard::dmDuringCopyFiles);
    EXPECT_EQ(form_->CopyFileDlg->DialogManager(), form_->DialogManager3);
    EXPECT_EQ(form_->BadInstallationDlg->DialogManager(), form_->DialogManager2);
    EXPECT_EQ(form_->BadInstallationDlg->Order, 10);
    EXPECT_EQ(form_->GoodInstallationDlg->DialogManager(), nullptr);
    EXPECT_EQ(form_->GoodInstallationDlg->Order, 10);

    struct TFileCase {
        kit::TCustomInstallFile* file;
        int order, uniqueID;
        bool net;
    };
    // Container order is media file (InstallFile2), then saver (InstallFile), then uninstaller,
    // with unique IDs 0, 1 and 5. The saver is the only file not marked Net. All three take their
    // archive and destination folders from the container.
    for (const TFileCase& c : {TFileCase{form_->InstallFile2, 0, 0, true}, TFileCase{form_->InstallFile, 1, 1, false},
                               TFileCase{form_->UninstallEXE, 2, 5, true}}) {
        SCOPED_TRACE(c.file->Name());
        EXPECT_EQ(c.file->Container(), &install);
        EXPECT_EQ(static_cast<kit::TInstallContainer*>(c.file)->Order(), c.order);
        EXPECT_EQ(c.file->UniqueID(), c.uniqueID);
        EXPECT_EQ(c.file->Net(), c.net);
        EXPECT_EQ(c.file->ArchiveFileType()->Name(), "psContainerArchiveFile");
        EXPECT_EQ(c.file->DestDirType()->Name(), "psContainerDestDir");
    }
    // Before activation, only the uninstaller has a file name; the saver and media get theirs from
    // files.inf.
    EXPECT_EQ(form_->UninstallEXE->FileName(), "uninstall.exe");
}

TEST_F(SetupMainForm, ActivationPointsTheFilesAtFilesInfAndNamesTheSaver)
{
    WriteFilesInf("Ocean Screen Saver");
    // A second activation must give the same state as the first, with FileContentsRead still
    // holding 3 lines rather than 6.
    for (int activation = 1; activation <= 2; ++activation) {
        SCOPED_TRACE(activation);
        form_->FormActivate(form_.get());
        // The caption is the title after two leading blanks.
        EXPECT_EQ(form_->ProductLabel->Caption(), "  Ocean Screen Saver");
        EXPECT_EQ(form_->Install1->Information().ProductName, "Ocean Screen Saver");
        // Before any install, SaverAlias is the computed alias: "OceanS~1.scr".
        EXPECT_EQ(form_->SaverAlias, "OceanS~1.scr");
        EXPECT_EQ(form_->InstallFile->FileName(), "Ocean Screen Saver.scr");
        EXPECT_EQ(form_->InstallFile->DestName(), "Ocean Screen Saver.scr");
        // IncludeFromDir is the folder part with its trailing backslash, and the uninstaller keeps
        // its doubled one.
        EXPECT_EQ(form_->InstallFile->IncludeFromDir(), "C:\\Lumora\\Work\\");
        EXPECT_EQ(form_->InstallFile2->FileName(), "Ocean Screen Saver.smf");
        EXPECT_EQ(form_->InstallFile2->DestName(), "Ocean Screen Saver.smf");
        EXPECT_EQ(form_->UninstallEXE->FileName(), "uninstall.exe");
        EXPECT_EQ(form_->UninstallEXE->IncludeFromDir(), "C:\\Lumora\\Work\\\\");
        EXPECT_FALSE(form_->Install1->Reboot());
        EXPECT_EQ(form_->FileContentsRead->Lines().Count(), 3);
    }
}

TEST_F(SetupMainForm, GoodInstallActivatesTheInstalledSaverByItsRealShortName)
{
    WriteFilesInf("Ocean Screen Saver");
    form_->FormActivate(form_.get());
    // A placeholder at the installed path gives the file system a real file to report a short name
    // for.
    WriteWhole(Installed(), "screensaver");
    const std::string shortPath = ShortPathOf(Installed());
    // The short name is what follows the last backslash of the short path, and it must fit 12
    // characters.
    const std::string shortName = shortPath.substr(shortPath.rfind('\\') + 1);
    ASSERT_LE(shortName.size(), 12u) << shortPath;

    // Called directly, with Install1 as sender, standing in for the kit's good-install event.
    form_->Install1AfterNotifyGoodInstall(form_->Install1);

    // After install, the short name the file system reports replaces the computed alias.
    EXPECT_EQ(form_->SaverAlias, shortName);
    // BootScreenSaver's default INI gets the long file name, while SYSTEM.INI gets the system
    // folder plus the short name.
    EXPECT_EQ(BootScreenSaver(), "Ocean Screen Saver.scr");
    EXPECT_EQ(BootScreenSaver(L"SYSTEM.INI"), SystemDir() + "\\" + shortName);
    EXPECT_EQ(DesktopValue(L"SCRNSAVE.EXE"), shortPath);
    // The stored ScreenSaveActive value and the session's switch, read through
    // SystemParametersInfoW, are both checked.
    EXPECT_EQ(DesktopValue(L"ScreenSaveActive"), "1") << "the switch was not stored";
    BOOL active = FALSE;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
    EXPECT_TRUE(active);
    // Exactly one launch: "open" on the system folder's rundll32.exe, with the Display page
    // parameters for the short name.
    EXPECT_EQ(launches_, (std::vector<TLaunch>{
                             {"open", SystemDir() + "\\rundll32.exe", "desk.cpl,InstallScreenSaver " + shortName}}));
    // DesktopAccount was left at the real lookup, which under Wine is the setup's own account, so
    // the desktop's shell is never used.
    EXPECT_TRUE(desktopLaunches_.empty()) << "the setup's own account sits at the desktop";
}

// A standard user typed an administrator's password: the setup runs as the
// administrator on the user's desktop. The user gets the screensaver in the
// user's own settings and the Display page from the desktop's shell; the
// administrator's settings stay as they were.
TEST_F(SetupMainForm, AnotherAccountsDesktopGetsTheSaverInItsOwnSettingsAndThePageFromItsShell)
{
    const TStandInAccount user;
    form_->DesktopAccount = [] { return vcl::TDesktopAccount{false, TStandInAccount::Sid}; };
    WriteFilesInf("Ocean Screen Saver");
    form_->FormActivate(form_.get());
    WriteWhole(Installed(), "screensaver");
    const std::string shortPath = ShortPathOf(Installed());
    const std::string shortName = shortPath.substr(shortPath.rfind('\\') + 1);
    // The session's switch is turned off first, so a true result after the install shows the
    // install turned it on.
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, 0, nullptr, 0));

    form_->Install1AfterNotifyGoodInstall(form_->Install1);

    EXPECT_EQ(TStandInAccount::DesktopValue(L"SCRNSAVE.EXE"), shortPath);
    EXPECT_EQ(TStandInAccount::DesktopValue(L"ScreenSaveActive"), "1");
    EXPECT_EQ(desktopLaunches_, (std::vector<TDesktopLaunch>{
                                    {SystemDir() + "\\rundll32.exe", "desk.cpl,InstallScreenSaver " + shortName}}));
    EXPECT_TRUE(launches_.empty()) << "the page was opened as the setup's own account";
    // The setup's own settings stay as SetUp left them.
    EXPECT_EQ(DesktopValue(L"SCRNSAVE.EXE"), std::nullopt) << "stored for the setup's own account";
    EXPECT_EQ(DesktopValue(L"ScreenSaveActive"), "0") << "stored for the setup's own account";
    BOOL active = FALSE;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
    EXPECT_TRUE(active) << "not switched on for the session";
    // The machine's INI files are the same whoever sits at the desktop.
    EXPECT_EQ(BootScreenSaver(), "Ocean Screen Saver.scr");
    EXPECT_EQ(BootScreenSaver(L"SYSTEM.INI"), SystemDir() + "\\" + shortName);
}

// The desktop's shell cannot start the page: it is not opened as the
// administrator instead (it would show the administrator's settings); the
// user's stored settings stand.
TEST_F(SetupMainForm, WhenTheDesktopsShellRefusesNoPageIsOpenedAsThisAccount)
{
    const TStandInAccount user;
    form_->DesktopAccount = [] { return vcl::TDesktopAccount{false, TStandInAccount::Sid}; };
    // Set before the install so the single desktop launch attempt returns false.
    desktopShellTakes_ = false;
    WriteFilesInf("Sky");
    form_->FormActivate(form_.get());

    form_->Install1AfterNotifyGoodInstall(form_->Install1);

    // One attempt is made at the desktop's shell, with no retry and no fallback launch as this
    // account.
    EXPECT_EQ(desktopLaunches_.size(), 1u);
    EXPECT_TRUE(launches_.empty()) << "the page was opened as the setup's own account";
    // No installed file exists here, so the computed "Sky.scr" in the system folder is what gets
    // stored.
    EXPECT_EQ(TStandInAccount::DesktopValue(L"SCRNSAVE.EXE"), SystemDir() + "\\Sky.scr");
    EXPECT_EQ(TStandInAccount::DesktopValue(L"ScreenSaveActive"), "1");
    EXPECT_EQ(DesktopValue(L"SCRNSAVE.EXE"), std::nullopt);
}

// Another account whose settings cannot be reached gets none written, and
// the setup's own account none in its place; the desktop's shell is still
// asked for the page, which sets the screensaver as that user.
TEST_F(SetupMainForm, AnotherAccountWhoseSettingsCannotBeReachedStillGetsThePageAndThisAccountNothing)
{
    const struct {
        const char* Sid;
        const char* Why;
    } cases[] = {{"", "the desktop's account could not be read"},
                 {TStandInAccount::Sid, "its settings are not loaded"}};
    WriteFilesInf("Sky");
    form_->FormActivate(form_.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        // Built fresh in each pass with its settings not loaded. The recorded launches are cleared
        // too, so each case is judged alone.
        const TStandInAccount notLoaded(false);
        desktopLaunches_.clear();
        launches_.clear();
        // The lambda captures c by reference, which holds because the install runs within the same
        // pass.
        form_->DesktopAccount = [&] { return vcl::TDesktopAccount{false, c.Sid}; };

        form_->Install1AfterNotifyGoodInstall(form_->Install1);

        // The install must not create settings under HKEY_USERS for an account it cannot reach.
        EXPECT_FALSE(TStandInAccount::Present()) << "settings made up under HKEY_USERS";
        EXPECT_EQ(DesktopValue(L"SCRNSAVE.EXE"), std::nullopt);
        EXPECT_EQ(DesktopValue(L"ScreenSaveActive"), "0");
        EXPECT_TRUE(launches_.empty());
        // The page request still goes to the desktop's shell, using the computed "Sky.scr" because
        // no installed file exists.
        EXPECT_EQ(desktopLaunches_, (std::vector<TDesktopLaunch>{
                                        {SystemDir() + "\\rundll32.exe", "desk.cpl,InstallScreenSaver Sky.scr"}}));
    }
}

TEST_F(SetupMainForm, WithoutTheInstalledFileTheComputedAliasIsUsed)
{
    WriteFilesInf("Sky");
    form_->FormActivate(form_.get());

    form_->Install1AfterNotifyGoodInstall(form_->Install1);

    // With no file on disk there is no short name to look up, so the computed alias is used in
    // every place.
    EXPECT_EQ(form_->SaverAlias, "Sky.scr");
    EXPECT_EQ(BootScreenSaver(), "Sky.scr");
    EXPECT_EQ(BootScreenSaver(L"SYSTEM.INI"), SystemDir() + "\\Sky.scr");
    EXPECT_EQ(DesktopValue(L"SCRNSAVE.EXE"), SystemDir() + "\\Sky.scr");
    EXPECT_EQ(launches_,
              (std::vector<TLaunch>{{"open", SystemDir() + "\\rundll32.exe", "desk.cpl,InstallScreenSaver Sky.scr"}}));
}

TEST_F(SetupMainForm, AnAccentedTitleNamesTheLabelTheKeyTheIniFilesAndTheDisplayPageAlike)
{
    const std::string title = "Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e Screen Saver";
    // The title is UTF-8. WriteFilesInf stores it as ANSI bytes, and activation must read it back
    // unchanged.
    WriteFilesInf(title);
    form_->FormActivate(form_.get());
    EXPECT_EQ(form_->ProductLabel->Caption(), "  " + title);
    EXPECT_EQ(form_->Install1->Information().ProductName, title);
    EXPECT_EQ(form_->InstallFile->DestName(), title + ".scr");
    EXPECT_EQ(form_->InstallFile2->DestName(), title + ".smf");
    // The alias is cut by whole characters, so a multi-byte letter is never split.
    EXPECT_EQ(form_->SaverAlias, "Cr\xC3\xA8meB~1.scr");

    form_->Install1AfterNotifyGoodInstall(form_->Install1);

    // The default INI holds the long UTF-8 file name, while SYSTEM.INI and the Display page both
    // use the short alias.
    EXPECT_EQ(BootScreenSaver(), title + ".scr");
    EXPECT_EQ(BootScreenSaver(L"SYSTEM.INI"), SystemDir() + "\\Cr\xC3\xA8meB~1.scr");
    EXPECT_EQ(launches_, (std::vector<TLaunch>{{"open", SystemDir() + "\\rundll32.exe",
                                                "desk.cpl,InstallScreenSaver Cr\xC3\xA8meB~1.scr"}}));
}

TEST_F(SetupMainForm, NothingIsActivatedBeforeFilesInfWasRead)
{
    // No FormActivate has run, so files.inf was never read. The install then changes nothing and
    // launches nothing.
    form_->Install1AfterNotifyGoodInstall(form_->Install1);

    EXPECT_EQ(BootScreenSaver(), "<none>");
    EXPECT_EQ(BootScreenSaver(L"SYSTEM.INI"), "<none>");
    EXPECT_EQ(DesktopValue(L"ScreenSaveActive"), "0");
    EXPECT_TRUE(launches_.empty());
}

TEST_F(SetupMainForm, RefusesToClose)
{
    // Handle() creates the window, and SendMessageW delivers WM_CLOSE before returning. The window
    // must survive, CloseQuery must say no, and the application must not be terminating.
    const HWND window = form_->Handle();
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(form_->CloseQuery());
    EXPECT_FALSE(vcl::Application->Terminated());
}

}  // namespace
