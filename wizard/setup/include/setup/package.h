// The main form of SetupLumora, the setup program of the screensaver maker:
// its components and their settings are the whole installation.
//
//   TMainForm      a borderless form with the backdrop and the product label,
//                  the install driver, its path specifiers, translator, net
//                  location, dialog managers and dialogs, the files (maker,
//                  uninstaller, sample pictures, decoder library) and the
//                  shortcuts (for all users); the folders' rights
//   ProgramFolderName  the program folder below Program Files
//   MakerFolder    the maker's folder: samples, projects, builds, results
//   SampleFileNames  the sample pictures the setup installs, in order
//   DecoderLibraryFileName  the maker's decoder library, installed beside it
//
// The form is built in code inside the loading bracket (vcl::MakeForm or
// Application->CreateForm); when the bracket closes, the install driver reads
// the command line and either builds the distributable (-b) or installs at
// the first activation of the window.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include <vcl/Forms.h>
#include <vcl/ShellLaunch.h>

#include "setup/FolderRights.h"

namespace kit {
class TInstall;
class TInstallFile;
class TUninstallEXE;
class TMainLinkGroup;
class TInstallMainLink;
class TInstallShellLink;
class TTranslator;
class TNetInstallLocation;
}  // namespace kit

namespace wizard {
class TBackdrop;
class TRotate3DLabel;
class TDialogManager;
class TWelcomeDlg;
class TGoodInstallationDlg;
class TBadInstallationDlg;
class TRebootDlg;
class TCopyFileDlg;
class TInstallStatusDlg;
}  // namespace wizard

namespace setup {

// The programs (the maker, its decoder library, the uninstaller) go into
// this folder below Program Files, where only administrators add or change
// anything.
inline constexpr std::string_view ProgramFolderName = "\\Lumora";

// The maker's folder: the sample pictures, and the folders the maker's
// users share (the projects', the build and the result folder). No program
// lies here.
inline constexpr std::string_view MakerFolder = "C:\\Lumora";

// The maker's MP3 decoder library, installed beside the maker.
inline constexpr std::string_view DecoderLibraryFileName = "mpegdll.dll";

// The seven sample pictures, each installed under its own name.
inline constexpr std::array<std::string_view, 7> SampleFileNames = {
    "Aurora.jpg", "Dunes.jpg", "Lagoon.jpg", "Ember.jpg", "Meadow.jpg", "Nebula.jpg", "Glacier.jpg"};

class TMainForm : public vcl::TForm {
public:
    // IncludeFromDir: the folder of the build machine that holds every file
    // the setup installs (the build reads them there).
    explicit TMainForm(rtl::TComponent* Owner, std::string IncludeFromDir = DefaultIncludeFromDir());
    ~TMainForm() override;

    // The folder compiled in as the build machine's source of the files.
    static std::string DefaultIncludeFromDir();

    // Path without its last character when that is a backslash (one at most).
    static std::string StripTrailingBackslash(std::string_view Path);

    // After a good install: opens the maker's folder, with the sample
    // pictures and where the projects and results go, in Explorer (by
    // Explorer's full path, the folder in quotes).
    void GoodInstallationDlgAfterExecute(rtl::TObject* Sender);

    // The folder window's start ("open" of Explorer); the shell by default.
    vcl::TShellLaunch ShellOpen = vcl::ShellExecuteLaunch;

    // Before the files are installed: makes the program folder, the maker's
    // folder and its build and result folders with their rights, or gives
    // existing ones those rights (FolderRights.h). In an install run each
    // folder it made goes into the run's record (a failed or cancelled run
    // removes it again), and each folder is listed for the uninstaller,
    // which removes it once it is empty. An error ends the installation.
    // makerFolder: MakerFolder (tests name a folder of their own).
    void ProtectProductFolders(std::string_view makerFolder = MakerFolder);
    // How an existing folder gets its owner and rights; Windows by default.
    TSetFolderSecurity SetFolderSecurity = SetNamedFolderSecurity;

    wizard::TBackdrop* BackDrop = nullptr;
    wizard::TRotate3DLabel* ProductLabel = nullptr;
    kit::TTranslator* MainTranslator = nullptr;
    kit::TInstall* Install1 = nullptr;
    kit::TNetInstallLocation* NetLocation = nullptr;
    wizard::TDialogManager* DialogManager = nullptr;
    wizard::TDialogManager* DialogManager1 = nullptr;
    wizard::TDialogManager* DialogManager2 = nullptr;
    wizard::TDialogManager* DialogManager3 = nullptr;
    wizard::TDialogManager* DialogManager4 = nullptr;
    wizard::TDialogManager* DialogManager5 = nullptr;
    wizard::TWelcomeDlg* WelcomeDlg = nullptr;
    wizard::TGoodInstallationDlg* GoodInstallationDlg = nullptr;
    wizard::TBadInstallationDlg* BadInstallationDlg = nullptr;
    wizard::TRebootDlg* RebootDlg = nullptr;
    wizard::TCopyFileDlg* CopyFileDlg = nullptr;
    wizard::TInstallStatusDlg* InstallStatusDlg = nullptr;
    kit::TUninstallEXE* UninstallEXE = nullptr;
    kit::TInstallFile* InstallFile = nullptr;
    std::array<kit::TInstallFile*, SampleFileNames.size()> SampleFiles{};  // InstallFile2 … InstallFile8
    kit::TInstallFile* InstallFile1 = nullptr;                              // the decoder library
    kit::TMainLinkGroup* MainFolder = nullptr;
    kit::TInstallMainLink* InstallMainLink = nullptr;
    kit::TInstallMainLink* InstallMainLink1 = nullptr;
    kit::TInstallShellLink* InstallShellLink = nullptr;

protected:
    void CreateComponents() override;

private:
    void CreateBackdrop();
    void CreatePathSpecifiers();
    void CreateTranslator();
    void CreateInstall();
    void CreateDialogs();
    void CreateFiles();
    void CreateShortcuts();

    std::string includeFromDir_;
};

}  // namespace setup
