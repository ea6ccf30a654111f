// The setup engine's one form: its components are the installation script of
// a screensaver setup. Windows only.
//
//   TSetupMainForm   the form: reads files.inf at activation, points the
//                    three install files at what it names, and after a good
//                    install makes the new screensaver the active one
//
// The driver (Install1) reads the command line when the form has been built
// and runs the installation at the form's first activation.
#pragma once

#include <vcl/DesktopAccount.h>
#include <vcl/DesktopShellLaunch.h>
#include <vcl/Forms.h>
#include <vcl/ShellLaunch.h>
#include <vcl/StdCtrls.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/SetupFilesInf.h"

namespace kit {
class TCustomInstallFile;
class TCustomPathSpecifier;
class TInstallFile;
class TSaverInstall;
class TTranslator;
class TUninstallEXE;
}  // namespace kit

namespace wizard {
class TBackdrop;
class TBadInstallationDlg;
class TCopyFileDlg;
class TDialogManager;
class TGoodInstallationDlg;
class TInstallStatusDlg;
class TRotate3DLabel;
}  // namespace wizard

namespace engine {

class TSetupMainForm : public vcl::TForm {
public:
    using TForm::TForm;

    wizard::TBackdrop* BackDrop = nullptr;
    wizard::TRotate3DLabel* ProductLabel = nullptr;
    vcl::TMemo* FileContentsRead = nullptr;
    kit::TSaverInstall* Install1 = nullptr;
    kit::TTranslator* MainTranslator = nullptr;
    wizard::TDialogManager* DialogManager2 = nullptr;
    wizard::TDialogManager* DialogManager3 = nullptr;
    wizard::TCopyFileDlg* CopyFileDlg = nullptr;
    wizard::TBadInstallationDlg* BadInstallationDlg = nullptr;
    wizard::TGoodInstallationDlg* GoodInstallationDlg = nullptr;
    kit::TInstallFile* InstallFile2 = nullptr;
    kit::TInstallFile* InstallFile = nullptr;
    kit::TUninstallEXE* UninstallEXE = nullptr;
    wizard::TInstallStatusDlg* InstallStatusDlg = nullptr;

    // The alias of the installed screensaver file (at most 12 characters):
    // computed at activation, replaced by the file's real short name once it
    // is installed.
    std::string SaverAlias;

    // How the Display page is opened for this process's own account; the
    // shell unless replaced.
    vcl::TShellLaunch ShellLaunch = vcl::ShellExecuteLaunch;
    // Whose desktop the setup runs on; the shell's account unless replaced.
    vcl::TDesktopAccountLookup DesktopAccount = vcl::LookUpDesktopAccount;
    // How the Display page is opened for the desktop's account when that is
    // another one; the desktop's own shell unless replaced.
    vcl::TDesktopShellLaunch DesktopShellLaunch = vcl::LaunchThroughDesktopShell;

    // The first activation reads files.inf before the installation starts;
    // later ones read it again and set the same values. An error while
    // doing so (of whatever kind) is shown once and ends the program with
    // StartFailed set; the installation never starts.
    void FormActivate(rtl::TObject* Sender);
    // The form cannot be closed: the driver's Shutdown ends the program.
    void FormClose(rtl::TObject* Sender, vcl::TCloseAction& Action);
    void FormCloseQuery(rtl::TObject* Sender, bool& CanClose);
    // After the good-install page: makes the installed screensaver the
    // active one of the user at the desktop and opens the Display page on it
    // for that user. Failures are ignored.
    //
    // That user is this process's account, unless an administrator's
    // password elevated the setup for a standard user: the setup then runs as
    // the administrator on the standard user's desktop. For that user the
    // settings are written into the user's own registry settings, the
    // screensaver is switched on for the session, and the desktop's own shell
    // opens the Display page, as that user. When the shell cannot, no page
    // is opened (as the administrator it would show the administrator's
    // settings); the stored settings stand. Nothing is stored for the
    // administrator.
    void Install1AfterNotifyGoodInstall(rtl::TObject* Sender);

    // "<system folder>\files.inf".
    static std::string FilesInfPath();

    // True once an activation failed: the program's exit code is then 1.
    bool StartFailed() const noexcept { return startFailed_; }

    // Deletes files.inf from the system folder when it still holds what this
    // engine read: the loader wrote it for this setup alone, and once the
    // engine ends (the installation done, failed or cancelled; the engine
    // never waits for a restart) nothing needs it, while it names the
    // maker's build folder. A files.inf that another setup has written
    // meanwhile, or one that cannot be read, stays.
    void DropFilesInf() noexcept;

protected:
    void CreateComponents() override;

private:
    void LoadFilesInf();
    std::string MakeShortSaverName(const std::string& Name) const;
    // The installed screensaver's short name (its real 8.3 alias where the
    // file system has one of at most 12 characters, else the computed alias)
    // and the short form of its full path (the long one when there is none).
    void AskInstalledShortName(const std::string& Installed, std::string& ShortPath);
    // The active screensaver, stored and switched on, and the Display page,
    // for this process's own account.
    void ActivateForThisAccount(const std::string& SystemDir, const std::string& ShortPath);
    // The same for the desktop's account when that is another one.
    void ActivateForDesktopAccount(const vcl::TDesktopAccount& Desktop, const std::string& SystemDir,
                                   const std::string& ShortPath);

    bool startFailed_ = false;
    // The bytes of files.inf as last read; nothing before the first read.
    std::optional<std::vector<std::uint8_t>> filesInfRead_;
};

}  // namespace engine
