// The setup program's main form: every component of the installation in
// form order, with its settings.
#include "setup/package.h"

#include <kit/InstallDriver.h>
#include <kit/InstallJournal.h>
#include <kit/cmp_TInstall.h>
#include <kit/cmp_TInstallFile.h>
#include <kit/cmp_TInstallShellLink.h>
#include <kit/cmp_TNetInstallLocation.h>
#include <kit/cmp_TPathSpecifier.h>
#include <kit/cmp_TTranslator.h>
#include <kit/LanguageTable.h>
#include <rtl/Unicode.h>
#include <vcl/Picture.h>
#include <wizard/cmp_Rotate3DLabel.h>
#include <wizard/cmp_TBackDrop.h>
#include <wizard/dlgcmp_TBadInstallationDlg.h>
#include <wizard/dlgcmp_TBaseDlg.h>
#include <wizard/dlgcmp_TCopyFile.h>
#include <wizard/dlgcmp_TGoodInstallationDlg.h>
#include <wizard/dlgcmp_TInstallStatusDlg.h>
#include <wizard/dlgcmp_TReboot.h>
#include <wizard/dlgcmp_TWelcomeDlg.h>

#include <shellapi.h>
#include <windows.h>

#include "ThemePicture.h"

#ifndef SETUPLUMORA_INCLUDE_FROM_DIR
// A build may define SETUPLUMORA_INCLUDE_FROM_DIR to name another folder; DefaultIncludeFromDir
// returns this value, and the constructor's IncludeFromDir reaches every file in CreateFiles.
#define SETUPLUMORA_INCLUDE_FROM_DIR "c:\\build\\LumoraFiles"
#endif

namespace setup {

namespace {

// The Windows folder, where Explorer lies; "C:\Windows" when it cannot be read.
std::string WindowsFolder()
{
    wchar_t buffer[MAX_PATH];
    // On success GetWindowsDirectoryW returns the length without the terminating null. When the
    // buffer is too small it returns the size needed, null included, so a 300-character folder
    // gives 301, which the test below turns into the fallback.
    const UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return "C:\\Windows";
    return rtl::WideToUtf8(std::wstring_view(buffer, length));
}

// Naming and creating fit in one expression. The pointer comes back with its own type, so it can
// be stored straight into a typed field such as BackDrop or MainFolder.
template <class T>
T* Named(T* Component, std::string_view Name)
{
    Component->SetName(Name);
    return Component;
}

}  // namespace

TMainForm::TMainForm(rtl::TComponent* Owner, std::string IncludeFromDir)
    : vcl::TForm(Owner), includeFromDir_(std::move(IncludeFromDir))
{}

TMainForm::~TMainForm() = default;

std::string TMainForm::DefaultIncludeFromDir() { return SETUPLUMORA_INCLUDE_FROM_DIR; }

// Only one trailing backslash is removed: "C:\Lumora\" becomes "C:\Lumora", a path without one is
// returned as it is, and an empty path stays empty.
std::string TMainForm::StripTrailingBackslash(std::string_view Path)
{
    if (!Path.empty() && Path.back() == '\\')
        Path.remove_suffix(1);
    return std::string(Path);
}

void TMainForm::GoodInstallationDlgAfterExecute(rtl::TObject*)
{
    // The maker's folder, where the samples lie and the users' projects and
    // results go (the programs' folder holds nothing to open); Explorer by
    // its full path, so that nothing in the search path of the loader's
    // temporary folder can stand in for it.
    const std::string target = StripTrailingBackslash(MakerFolder);
    // The form's window is passed only when one already exists, otherwise none. The target is
    // quoted so that a folder with spaces reaches Explorer as one argument.
    ShellOpen(HandleAllocated() ? Handle() : nullptr, "open", WindowsFolder() + "\\explorer.exe", "\"" + target + "\"");
}

// Folders are handled in ProductFolders order: the programs' folder, then the maker's folder, then
// Work and Result inside it. ApplyFolderRights makes one level only, so the maker's folder must
// come before its two subfolders. A throw stops the loop and leaves the later folders untouched.
void TMainForm::ProtectProductFolders(std::string_view makerFolder)
{
    // Without a current installation, as when a test calls this directly, the folders still get
    // their rights but nothing is journaled or recorded for uninstall.
    kit::TInstallJournal* const journal = kit::CurrentInstall ? kit::CurrentInstall->RunJournal() : nullptr;
    for (const TFolderRights& rights : ProductFolders(Install1->GetDestPath(), makerFolder)) {
        const bool made = ApplyFolderRights(rights, SetFolderSecurity);
        if (!journal)
            continue;
        // Only folders this run made are noted as new. Every folder, new or existing, is still
        // recorded under the product's uninstall key.
        if (made)
            journal->NoteNewFolder(rights.Folder);
        kit::RecordUninstallFolderEntry(kit::UninstallKeyOf(Install1->ProductName()), rights.Folder);
    }
}

// The order is needed. The path specifiers exist before CreateInstall and CreateFiles look them up
// by name. Install1 exists before the dialogs and files that take it as container. InstallFile and
// UninstallEXE exist before the shortcuts that point at them.
void TMainForm::CreateComponents()
{
    vcl::TForm::CreateComponents();
    SetName("MainForm");
    SetBorderStyle(vcl::bsNone);
    SetBorderIcons(0);
    SetCaption("MainForm");
    SetBounds(-4, -4, Width(), Height());
    // The client area is the size that CreateBackdrop gives the backdrop, 800 by 553.
    SetClientSize(800, 553);
    Font().SetName("MS Sans Serif");
    Font().SetHeight(-11);

    CreateBackdrop();
    CreatePathSpecifiers();
    CreateTranslator();
    CreateInstall();
    CreateDialogs();
    CreateFiles();
    CreateShortcuts();
}

void TMainForm::CreateBackdrop()
{
    BackDrop = Named(new wizard::TBackdrop(this), "BackDrop");
    BackDrop->SetParent(this);
    BackDrop->SetTag(-1);
    BackDrop->SetBounds(0, 0, 800, 553);

    ProductLabel = Named(new wizard::TRotate3DLabel(this), "ProductLabel");
    ProductLabel->SetParent(BackDrop);
    ProductLabel->SetTag(-1);
    ProductLabel->SetAlign(vcl::alTop);
    ProductLabel->SetHeight(65);
    ProductLabel->SetCaption("  Lumora 2.0");
    ProductLabel->SetParentFont(false);
    vcl::TFont& font = ProductLabel->Font();
    font.SetName("Times New Roman");
    font.SetHeight(-37);
    font.SetStyle({vcl::fsBold, vcl::fsItalic});
    font.SetColor(vcl::clWhite);
    font.SetCharset(ANSI_CHARSET);
    ProductLabel->LabelStyle().SetAShadeLTSet(false);
}

// These components are found later only by their names, through FindComponent: psProgramFiles,
// psContainerArchiveFile, psContainerDestDir, psObjectLink and psDesktopMenu. Renaming one here
// means changing the matching string there.
void TMainForm::CreatePathSpecifiers()
{
    Named(new kit::TpsBDEDLL(this), "psBDEDLL");
    Named(new kit::TpsCommonFiles(this), "psCommonFiles");
    Named(new kit::TpsContainerArchiveFile(this), "psContainerArchiveFile");
    Named(new kit::TpsContainerDestDir(this), "psContainerDestDir");
    Named(new kit::TpsDesktopMenu(this), "psDesktopMenu");
    Named(new kit::TpsInstallSource(this), "psInstallSource");
    Named(new kit::TpsMainInstall(this), "psMainInstall");
    Named(new kit::TpsProgramFiles(this), "psProgramFiles");
    Named(new kit::TpsProgramMenu(this), "psProgramMenu");
    Named(new kit::TpsStartMenu(this), "psStartMenu");
    Named(new kit::TpsStartupMenu(this), "psStartupMenu");
    Named(new kit::TpsSystem(this), "psSystem");
    Named(new kit::TpsMainArchiveFile(this), "psMainArchiveFile");
    Named(new kit::TpsWindow(this), "psWindow");
    Named(new kit::TpsObjectLink(this), "psObjectLink");
}

void TMainForm::CreateTranslator()
{
    MainTranslator = Named(new kit::TTranslator(this), "MainTranslator");
    // Each language gets the same font as the form and keeps FontOverride off.
    for (int i = 0; i < kit::TTranslator::LanguageCount; ++i) {
        kit::TLanguage& language = MainTranslator->Languages(i);
        language.Font().SetName("MS Sans Serif");
        language.Font().SetHeight(-11);
        language.Font().SetCharset(DEFAULT_CHARSET);
        language.FontOverride = false;
    }
}

void TMainForm::CreateInstall()
{
    Install1 = Named(new kit::TInstall(this), "Install1");
    // The programs' folder below Program Files; the samples go to the
    // maker's folder (CreateFiles).
    Install1->SetDestDirType(static_cast<kit::TCustomPathSpecifier*>(FindComponent("psProgramFiles")));
    Install1->SetDestDir(ProgramFolderName);
    // Installed for the machine: the shortcuts are every user's.
    Install1->SetAllUsersShellFolders(true);
    Install1->SetGroupName("Main");
    Install1->SetHideMainForm(false);
    Install1->SetReboot(false);
    Install1->SetUseLoadingProgram(true);
    Install1->Information().CompanyName = "Lumora Software";
    Install1->Information().ProductName = "Lumora";
    Install1->Information().Version = "2.0";
    Install1->BuildInfo().BuildDirectory = "c:\\build";
    Install1->BuildInfo().OCXName = "kitsetup";
    Install1->BuildInfo().SignCode = false;
    vcl::TPicture theme;
    DrawThemePicture(theme);
    Install1->SetDialogThemeBitmap(theme);
    // This is the hook that opens the maker's folder after a good installation, since the dialog's
    // own OnAfterExecute set in CreateDialogs does not fire.
    Install1->OnAfterNotifyGoodInstall = [this](rtl::TObject* Sender) { GoodInstallationDlgAfterExecute(Sender); };
    // After the welcome page, before the first file reaches the product folder.
    Install1->OnBeforeInstallObjects = [this](kit::TInstallContainer*) { ProtectProductFolders(); };

    // A traditional distribution never contacts the server: the host is an
    // example of ours.
    NetLocation = Named(new kit::TNetInstallLocation(this), "NetLocation");
    NetLocation->LoginInformation().Hostname = "downloads.lumora.example";
    Install1->SetNetLocation(NetLocation);
}

void TMainForm::CreateDialogs()
{
    // Each manager runs the dialogs of one phase of Install1, such as before the installation,
    // after a good or bad one, during copying, on a disk change or on a reboot, all at zero
    // offset.
    auto manager = [this](const char* Name, wizard::TManagerType Type) {
        auto* m = Named(new wizard::TDialogManager(this), Name);
        m->SetContainer(Install1);
        m->ManagerType = Type;
        m->RelativeLeftOffset = 0;
        m->RelativeTopOffset = 0;
        return m;
    };
    DialogManager = manager("DialogManager", wizard::dmBeforeInstall);
    DialogManager1 = manager("DialogManager1", wizard::dmAfterGoodInstall);
    DialogManager2 = manager("DialogManager2", wizard::dmAfterBadInstall);
    DialogManager3 = manager("DialogManager3", wizard::dmDuringCopyFiles);
    DialogManager4 = manager("DialogManager4", wizard::dmChangeDisk);
    DialogManager5 = manager("DialogManager5", wizard::dmReboot);

    // The generic lambda returns the dialog with its concrete type, so each result can be stored
    // in its typed field. Every page gets Order 10 and keeps the main translator.
    auto page = [this](auto* Dialog, const char* Name, wizard::TDialogManager* Manager) {
        Dialog->SetName(Name);
        Dialog->SetContainer(Install1);
        Dialog->SetDialogManager(Manager);
        Dialog->Order = 10;
        Dialog->OverrideMainTranslator = false;
        return Dialog;
    };
    WelcomeDlg = page(new wizard::TWelcomeDlg(this), "WelcomeDlg", DialogManager);
    GoodInstallationDlg = page(new wizard::TGoodInstallationDlg(this), "GoodInstallationDlg", DialogManager1);
    // Never fires: the dialog names a manager, so it is never run on its own.
    GoodInstallationDlg->OnAfterExecute = [this](rtl::TObject* Sender) { GoodInstallationDlgAfterExecute(Sender); };
    BadInstallationDlg = page(new wizard::TBadInstallationDlg(this), "BadInstallationDlg", DialogManager2);
    RebootDlg = page(new wizard::TRebootDlg(this), "RebootDlg", DialogManager5);

    // The copy and status dialogs are set up without the page lambda. The copy dialog gets a
    // manager but no Order, and the status dialog gets neither.
    CopyFileDlg = Named(new wizard::TCopyFileDlg(this), "CopyFileDlg");
    CopyFileDlg->SetContainer(Install1);
    CopyFileDlg->SetDialogManager(DialogManager3);
    CopyFileDlg->OverrideMainTranslator = false;
    CopyFileDlg->RelativeLeftOffset = 0;

    InstallStatusDlg = Named(new wizard::TInstallStatusDlg(this), "InstallStatusDlg");
    InstallStatusDlg->SetContainer(Install1);
    InstallStatusDlg->OverrideMainTranslator = false;
}

void TMainForm::CreateFiles()
{
    // Both specifiers are looked up once and captured by reference, so every call of the file
    // lambda shares them.
    auto* fromArchive = FindComponent("psContainerArchiveFile");
    auto* intoDest = FindComponent("psContainerDestDir");
    auto file = [&](kit::TCustomInstallFile* File, const char* Name, std::string_view FileName, int Order,
                    int UniqueID) {
        File->SetName(Name);
        // The order first: the container places a file among its files by it.
        File->SetOrder(Order);
        File->SetContainer(Install1);
        File->SetFileName(FileName);
        File->SetDestName(FileName);
        File->SetStoredUniqueID(UniqueID);
        File->SetArchiveFileType(static_cast<kit::TCustomPathSpecifier*>(fromArchive));
        File->SetDestDirType(static_cast<kit::TCustomPathSpecifier*>(intoDest));
        File->SetIncludeFromDir(includeFromDir_);
    };
    UninstallEXE = new kit::TUninstallEXE(this);
    // Order and UniqueID per file: the uninstaller 0 and 1, the main program 1 and 0, the decoder
    // 2 and 2, the samples 3 upward.
    file(UninstallEXE, "UninstallEXE", "Corvane.exe", 0, 1);
    InstallFile = new kit::TInstallFile(this);
    file(InstallFile, "InstallFile", "Lumora20.exe", 1, 0);
    for (std::size_t i = 0; i < SampleFiles.size(); ++i) {
        SampleFiles[i] = new kit::TInstallFile(this);
        // For example, i = 0 gives n = 3 and the name InstallFile2. The names lag n by one, which
        // leaves InstallFile1 free for the decoder made after the loop.
        const int n = static_cast<int>(i) + 3;  // Order and UniqueID 3 to 9, names InstallFile2 to InstallFile8
        std::string name = "InstallFile";
        name += std::to_string(n - 1);
        file(SampleFiles[i], name.c_str(), SampleFileNames[i], n, n);
        // Pictures, not programs: into the maker's folder, where its file
        // dialogs open (no specifier: DestDir is the whole folder).
        SampleFiles[i]->SetDestDirType(nullptr);
        // This must follow the file() call, which sets the container's destination specifier;
        // calling file() afterwards would put the sample back into the programs' folder.
        SampleFiles[i]->SetDestDir(MakerFolder);
    }
    // The maker's MP3 decoder, installed beside it: the maker runs with the
    // user's rights and loads it from its own folder by its full path.
    InstallFile1 = new kit::TInstallFile(this);
    file(InstallFile1, "InstallFile1", DecoderLibraryFileName, 2, 2);
}

void TMainForm::CreateShortcuts()
{
    // All three links share psObjectLink as their location type, so each one resolves to where its
    // target file was installed.
    auto* objectLink = static_cast<kit::TCustomPathSpecifier*>(FindComponent("psObjectLink"));
    auto shortcut = [&](kit::TCustomInstallShellLink* Link, const char* Name, const char* LinkName,
                        kit::TInstallContainer* Target) {
        Link->SetName(Name);
        Link->SetLinkName(LinkName);
        Link->SetObjectLink(Target);
        Link->SetObjectLocationType(objectLink);
        Link->SetHotKey(0);
    };
    // The start-menu group "\Lumora" holds a link to the program and one to the uninstaller.
    MainFolder = Named(new kit::TMainLinkGroup(this), "MainFolder");
    MainFolder->SetContainer(Install1);
    MainFolder->SetDestDir("\\Lumora");
    InstallMainLink = new kit::TInstallMainLink(this);
    shortcut(InstallMainLink, "InstallMainLink", "Lumora 20.LNK", InstallFile);
    InstallMainLink1 = new kit::TInstallMainLink(this);
    shortcut(InstallMainLink1, "InstallMainLink1", "Lumora 20 Remove.LNK", UninstallEXE);

    // The container and the desktop destination are set outside the shortcut lambda, which changes
    // neither of them. Only this link goes to the desktop, and it points at the program, not the
    // uninstaller.
    InstallShellLink = new kit::TInstallShellLink(this);
    InstallShellLink->SetContainer(Install1);
    InstallShellLink->SetDestDirType(static_cast<kit::TCustomPathSpecifier*>(FindComponent("psDesktopMenu")));
    shortcut(InstallShellLink, "InstallShellLink", "Lumora 20.LNK", InstallFile);
}

}  // namespace setup
