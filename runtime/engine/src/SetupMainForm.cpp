#include "engine/SetupMainForm.h"

#include <kit/cmp_TInstallFile.h>
#include <kit/cmp_TPathSpecifier.h>
#include <kit/cmp_TSaverInstall.h>
#include <kit/cmp_TTranslator.h>
#include <kit/exceptions_Tarvel.h>
#include <kit/routines_API.h>
#include <rtl/CodePage.h>
#include <rtl/Exception.h>
#include <rtl/FileUtils.h>
#include <rtl/StrUtils.h>
#include <rtl/Streams.h>
#include <rtl/StringList.h>
#include <rtl/Unicode.h>
#include <vcl/Application.h>
#include <vcl/DesktopAccount.h>
#include <vcl/Registry.h>
#include <wizard/cmp_Rotate3DLabel.h>
#include <wizard/cmp_TBackDrop.h>
#include <wizard/dlgcmp_TBadInstallationDlg.h>
#include <wizard/dlgcmp_TBaseDlg.h>
#include <wizard/dlgcmp_TCopyFile.h>
#include <wizard/dlgcmp_TGoodInstallationDlg.h>
#include <wizard/dlgcmp_TInstallStatusDlg.h>

#include <shellapi.h>
#include <windows.h>

#include "LocalArchiveObjects.h"
#include "SetupTheme.h"

namespace engine {

namespace {

// The activation's steps after a good install do not decide whether the
// install was good: a failing one is left out and the next one runs.
template <class Step>
void IgnoringFailure(Step&& step) noexcept
{
    try {
        step();
    } catch (...) {}
}

template <class T>
T* Specifier(rtl::TComponent* Owner)
{
    return static_cast<T*>(kit::StandardSpecifier(kit::ClassOf<T>(), Owner));
}

}  // namespace

std::string TSetupMainForm::FilesInfPath() { return kit::GetSystemDir() + "\\" + std::string(FilesInfFileName); }

void TSetupMainForm::CreateComponents()
{
    TForm::CreateComponents();
    SetName("SetupMainForm");
    SetBounds(-4, -4, Width(), Height());
    SetBorderStyle(vcl::bsNone);
    SetBorderIcons(0);
    SetClientSize(800, 581);
    Font().SetName("MS Sans Serif");
    Font().SetHeight(-11);
    OnActivate = [this](rtl::TObject* Sender) { FormActivate(Sender); };
    OnClose = [this](rtl::TObject* Sender, vcl::TCloseAction& Action) { FormClose(Sender, Action); };
    OnCloseQuery = [this](rtl::TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };

    BackDrop = new wizard::TBackdrop(this);
    BackDrop->SetName("BackDrop");
    BackDrop->SetParent(this);
    BackDrop->SetBounds(0, 0, 800, 581);

    ProductLabel = new wizard::TRotate3DLabel(this);
    ProductLabel->SetName("ProductLabel");
    ProductLabel->SetParent(BackDrop);
    ProductLabel->SetAlign(vcl::alTop);
    ProductLabel->SetBounds(1, 1, 798, 65);
    ProductLabel->Font().SetName("Arial");
    ProductLabel->Font().SetHeight(-23);
    ProductLabel->Font().SetStyle({vcl::fsBold, vcl::fsItalic});
    ProductLabel->Font().SetColor(vcl::clWhite);
    ProductLabel->LabelStyle().SetAShadeLeftTop(vcl::clBlack);
    ProductLabel->LabelStyle().SetAShadeLTSet(false);

    FileContentsRead = new vcl::TMemo(this);
    FileContentsRead->SetName("FileContentsRead");
    FileContentsRead->SetParent(BackDrop);
    FileContentsRead->SetVisible(false);

    for (const kit::TPathSpecifierClass& specifier : kit::StandardSpecifierClasses())
        kit::EnsurePathSpecifier(specifier, this, true);

    Install1 = new TLocalArchiveObject<kit::TSaverInstall>(this);
    Install1->SetName("Install1");
    Install1->SetTag(1);
    Install1->SetAllowChangeDir(false);
    Install1->SetDestDirType(Specifier<kit::TpsSystem>(this));
    Install1->SetDestDir("");
    Install1->SetGroupName("ScreenSaver");
    Install1->SetHideMainForm(false);
    Install1->SetReboot(false);
    Install1->SetUseLoadingProgram(true);
    Install1->RunAutomatic = true;
    Install1->SetAutoMaximizeWindow(true);
    Install1->SetDistributeType(kit::dtTraditional);
    Install1->Information().CompanyName = "Orwen's & Associates";
    Install1->Information().Version = "2.01";
    Install1->BuildInfo().BuildDirectory = "c:\\build";
    Install1->BuildInfo().OCXName = "kitsetup";
    Install1->SetDialogThemeBitmap(*SetupThemePicture());
    Install1->OnAfterNotifyGoodInstall = [this](rtl::TObject* Sender) { Install1AfterNotifyGoodInstall(Sender); };

    MainTranslator = new kit::TTranslator(this);
    MainTranslator->SetName("MainTranslator");
    for (int i = 0; i < kit::TTranslator::LanguageCount; ++i) {
        kit::TLanguage& language = MainTranslator->Languages(i);
        language.Font().SetName("MS Sans Serif");
        language.Font().SetHeight(-11);
        language.FontOverride = false;
    }

    auto manager = [this](const char* Name, wizard::TManagerType Type) {
        auto* made = new wizard::TDialogManager(this);
        made->SetName(Name);
        made->SetContainer(Install1);
        made->ManagerType = Type;
        made->RelativeLeftOffset = 0;
        made->RelativeTopOffset = 0;
        return made;
    };
    DialogManager2 = manager("DialogManager2", wizard::dmAfterBadInstall);
    DialogManager3 = manager("DialogManager3", wizard::dmDuringCopyFiles);

    CopyFileDlg = new wizard::TCopyFileDlg(this);
    CopyFileDlg->SetName("CopyFileDlg");
    CopyFileDlg->SetContainer(Install1);
    CopyFileDlg->SetDialogManager(DialogManager3);
    CopyFileDlg->RelativeLeftOffset = 0;

    BadInstallationDlg = new wizard::TBadInstallationDlg(this);
    BadInstallationDlg->SetName("BadInstallationDlg");
    BadInstallationDlg->SetContainer(Install1);
    BadInstallationDlg->SetDialogManager(DialogManager2);
    BadInstallationDlg->Order = 10;

    GoodInstallationDlg = new wizard::TGoodInstallationDlg(this);
    GoodInstallationDlg->SetName("GoodInstallationDlg");
    GoodInstallationDlg->SetContainer(Install1);
    GoodInstallationDlg->Order = 10;

    auto* inArchive = Specifier<kit::TpsContainerArchiveFile>(this);
    auto* inDest = Specifier<kit::TpsContainerDestDir>(this);
    auto installFile = [&]<class T>(T* made, const char* Name, int Order, int UniqueID) {
        made->SetName(Name);
        made->SetContainer(Install1);
        made->SetOrder(Order);
        made->SetStoredUniqueID(UniqueID);
        made->SetArchiveFileType(inArchive);
        made->SetDestDirType(inDest);
        return made;
    };
    InstallFile2 = installFile(new TLocalArchiveObject<kit::TInstallFile>(this), "InstallFile2", 0, 0);
    InstallFile2->SetNet(true);
    InstallFile = installFile(new TLocalArchiveObject<kit::TInstallFile>(this), "InstallFile", 1, 1);
    UninstallEXE = installFile(new TLocalArchiveObject<kit::TUninstallEXE>(this), "UninstallEXE", 2, 5);
    UninstallEXE->SetFileName("uninstall.exe");
    UninstallEXE->SetDestName("uninstall.exe");

    InstallStatusDlg = new wizard::TInstallStatusDlg(this);
    InstallStatusDlg->SetName("InstallStatusDlg");
    InstallStatusDlg->SetContainer(Install1);
}

void TSetupMainForm::FormActivate(rtl::TObject*)
{
    if (startFailed_)
        rtl::Abort();
    try {
        if (!rtl::FileExists(FilesInfPath()))
            throw kit::IEInstall(FilesInfMissingMessage);
        LoadFilesInf();
        const std::string name = SaverNameOf(InstallFile->DestName());
        ProductLabel->SetText("  " + name);
        Install1->Information().ProductName = name;
        SaverAlias = ComputedSaverAlias(name);
    } catch (const rtl::EAbort&) {
        throw;
    } catch (const std::exception& E) {
        // Any error here (a kit error, a file that cannot be read, a text
        // that cannot be converted) is shown once, and the program ends
        // instead of waiting behind a form that cannot be closed.
        startFailed_ = true;
        vcl::Application->ShowException(E);
        vcl::Application->Terminate();
        rtl::Abort();
    }
}

void TSetupMainForm::LoadFilesInf()
{
    // files.inf is Windows-1252 text (the loader writes the setup's title in
    // that code page); its lines are UTF-8 from here on.
    FileContentsRead->SetLines({});
    // Read once: the bytes are kept to tell, when the engine ends, whether
    // the file is still the one it read (DropFilesInf).
    rtl::TMemoryStream bytes;
    bytes.LoadFromFile(FilesInfPath());
    filesInfRead_ = bytes.Vector();
    rtl::TStringList lines;
    lines.LoadFromStream(bytes, rtl::cpWindows1252);
    FileContentsRead->SetLines(lines);
    const auto parsed = ParseFilesInf(FileContentsRead->Lines().Text());
    if (const auto* error = std::get_if<std::string>(&parsed))
        throw kit::IEInstall(*error);
    const TFilesInf& files = std::get<TFilesInf>(parsed);
    // The archive knows each file by the name it was packed under; it is
    // installed under that name without outer blanks, which also names the
    // screensaver, its uninstall key and its INI entries.
    auto point = [](kit::TCustomInstallFile& File, const TFilesInfLine& Line) {
        File.SetFileName(Line.FileName);
        File.SetDestName(InstalledFileName(Line.FileName));
        File.SetIncludeFromDir(Line.Folder);
    };
    point(*InstallFile, files.Saver);
    point(*InstallFile2, files.Media);
    point(*UninstallEXE, files.Uninstaller);
    Install1->SetReboot(false);
}

std::string TSetupMainForm::MakeShortSaverName(const std::string& Name) const
{
    return engine::MakeShortSaverName(Name);
}

void TSetupMainForm::AskInstalledShortName(const std::string& Installed, std::string& ShortPath)
{
    ShortPath = Installed;
    const std::wstring longPath = rtl::Utf8ToWide(Installed);
    const DWORD size = GetShortPathNameW(longPath.c_str(), nullptr, 0);
    if (size == 0)
        return;
    std::wstring shortPath(size, L'\0');
    const DWORD length = GetShortPathNameW(longPath.c_str(), shortPath.data(), size);
    if (length == 0 || length >= size)
        return;
    shortPath.resize(length);
    ShortPath = rtl::WideToUtf8(shortPath);
    const std::string shortName = rtl::ExtractFileName(ShortPath);
    if (!shortName.empty() && rtl::Utf8Length(shortName) <= SaverAliasLimit)
        SaverAlias = shortName;
}

void TSetupMainForm::Install1AfterNotifyGoodInstall(rtl::TObject*)
{
    if (FileContentsRead->Lines().Count() < 2)
        return;
    const std::string saverFile = InstallFile->DestName();
    const std::string systemDir = kit::GetSystemDir();
    std::string shortPath;
    IgnoringFailure([&] { AskInstalledShortName(systemDir + "\\" + saverFile, shortPath); });
    if (shortPath.empty())
        shortPath = systemDir + "\\" + saverFile;

    IgnoringFailure([&] { WriteProfileStringW(L"boot", L"SCRNSAVE.EXE", rtl::Utf8ToWide(saverFile).c_str()); });
    IgnoringFailure([&] {
        WritePrivateProfileStringW(L"boot", L"SCRNSAVE.EXE", rtl::Utf8ToWide(systemDir + "\\" + SaverAlias).c_str(),
                                   L"SYSTEM.INI");
    });
    vcl::TDesktopAccount desktop;
    IgnoringFailure([&] { desktop = DesktopAccount(); });
    if (desktop.Own)
        ActivateForThisAccount(systemDir, shortPath);
    else
        ActivateForDesktopAccount(desktop, systemDir, shortPath);
}

void TSetupMainForm::ActivateForThisAccount(const std::string& SystemDir, const std::string& ShortPath)
{
    // NT-family Windows takes the active screensaver from here, not from WIN.INI.
    IgnoringFailure([&] {
        vcl::TRegistry desktop;
        desktop.SetRootKey(HKEY_CURRENT_USER);
        if (desktop.OpenKey("\\Control Panel\\Desktop", true))
            desktop.WriteString("SCRNSAVE.EXE", ShortPath);
    });
    // Stored, not only set for this session.
    IgnoringFailure(
        [] { SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, 1, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE); });
    IgnoringFailure([&] {
        ShellLaunch(vcl::Application->Handle(), "open", SystemDir + "\\rundll32.exe",
                    DisplayPageParameters(SaverAlias));
    });
}

void TSetupMainForm::ActivateForDesktopAccount(const vcl::TDesktopAccount& Desktop, const std::string& SystemDir,
                                               const std::string& ShortPath)
{
    // The user's own settings, as the Display page would store them: they
    // hold from the user's next logon whatever else happens. A user whose
    // settings cannot be found gets none; this process's account gets none.
    IgnoringFailure([&] {
        const std::optional<vcl::TDesktopSettingsKey> key = vcl::DesktopSettingsOf(Desktop);
        if (!key)
            return;
        vcl::TRegistry settings;
        settings.SetRootKey(key->Root);
        if (!settings.OpenKey(key->Path, true))
            return;
        settings.WriteString("SCRNSAVE.EXE", ShortPath);
        settings.WriteString("ScreenSaveActive", "1");
    });
    // On for the session the user sits at; stored in no profile from here,
    // since this process's profile is the administrator's.
    IgnoringFailure([] { SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, 1, nullptr, 0); });
    // Run by the desktop's shell, as the user: the page shows the user's
    // settings. Refused, it is not opened as this account instead.
    IgnoringFailure([&] { DesktopShellLaunch(SystemDir + "\\rundll32.exe", DisplayPageParameters(SaverAlias)); });
}

void TSetupMainForm::DropFilesInf() noexcept
{
    if (!filesInfRead_)
        return;
    try {
        rtl::TMemoryStream now;
        now.LoadFromFile(FilesInfPath());
        if (now.Vector() == *filesInfRead_)
            rtl::DeleteFile(FilesInfPath());
    } catch (...) {
        // Gone already, or not readable: it is left as it is.
    }
}

void TSetupMainForm::FormCloseQuery(rtl::TObject*, bool& CanClose) { CanClose = false; }

void TSetupMainForm::FormClose(rtl::TObject*, vcl::TCloseAction&) {}

}  // namespace engine
