// The setup's main form as the program builds it: every component in form
// order with its settings, the folder window it starts after a good
// install, and the path helper.
#include "setup/package.h"

#include <kit/cmp_TInstall.h>
#include <kit/cmp_TInstallFile.h>
#include <kit/cmp_TInstallShellLink.h>
#include <kit/cmp_TNetInstallLocation.h>
#include <kit/cmp_TPathSpecifier.h>
#include <kit/cmp_TTranslator.h>
#include <kit/LanguageTable.h>
#include <kit/routines_ExpandPaths.h>
#include <kit/routines_Registry.h>
#include <vcl/Application.h>
#include <vcl/CommandLine.h>
#include <vcl/MessageDialog.h>
#include <wizard/cmp_Rotate3DLabel.h>
#include <wizard/cmp_TBackDrop.h>
#include <wizard/dlgcmp_TBadInstallationDlg.h>
#include <wizard/dlgcmp_TBaseDlg.h>
#include <wizard/dlgcmp_TCopyFile.h>
#include <wizard/dlgcmp_TGoodInstallationDlg.h>
#include <wizard/dlgcmp_TInstallStatusDlg.h>
#include <wizard/dlgcmp_TReboot.h>
#include <wizard/dlgcmp_TWelcomeDlg.h>
#include <wizard/DialogUnits.h>
#include <wizard/PageUnits.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The staging folder handed to the form at construction; every installed file is expected to take
// its source from exactly this folder, and the same text is passed to the form so the two can be
// compared directly.
constexpr const char* kStage = "Z:\\stage";

// Where the programs go: their own folder below Program Files.
std::string ProgramFolder() { return kit::GetProgramFilesDir() + "\\Lumora"; }

// Each test gets a fresh form built by the fixture constructor and torn down by its destructor, so
// settings changed in one test never leak into another.
class SetupMainForm : public testing::Test {
protected:
    SetupMainForm()
    {
        // The application object must be initialized before any form is made, and the command line
        // is pinned to the bare program name before MakeForm, so anything read from it while the
        // form is built cannot pick up the test runner's own arguments.
        vcl::Application->Initialize();
        vcl::SetCommandLineForTests("SetupLumora.exe");
        form_.reset(vcl::MakeForm<setup::TMainForm>(nullptr, std::string(kStage)));
    }
    ~SetupMainForm() override
    {
        // The form is destroyed first, while the command-line override is still in place; only
        // then is the override cleared with nullopt, reversing the order of the constructor.
        form_.reset();
        vcl::SetCommandLineForTests(std::nullopt);
    }

    std::string SpecifierName(const kit::TCustomPathSpecifier* Specifier) const
    {
        return Specifier ? Specifier->Name() : "<none>";
    }

    // Declared before form_, so the dialog registries that this object points the global lists at
    // are set up by the time the constructor body builds the form, and they are torn down only
    // after form_ and dialogs_ have gone. The framework units run first, then the page units.
    wizard::TDialogUnits units_{{wizard::FrameworkUnits(), wizard::PageUnits()}};
    vcl::TMessageDialogScript dialogs_;  // no message box may block the screen
    std::unique_ptr<setup::TMainForm> form_;
};

TEST_F(SetupMainForm, HoldsEveryComponentInFormOrder)
{
    // Order matters here, not only membership: InstallFile1 comes after InstallFile8 and
    // psMainArchiveFile after psSystem, because this is the order in which the form creates its
    // components, not the order of their names.
    const std::vector<std::string> expected = {"BackDrop",
                                               "ProductLabel",
                                               "psBDEDLL",
                                               "psCommonFiles",
                                               "psContainerArchiveFile",
                                               "psContainerDestDir",
                                               "psDesktopMenu",
                                               "psInstallSource",
                                               "psMainInstall",
                                               "psProgramFiles",
                                               "psProgramMenu",
                                               "psStartMenu",
                                               "psStartupMenu",
                                               "psSystem",
                                               "psMainArchiveFile",
                                               "psWindow",
                                               "psObjectLink",
                                               "MainTranslator",
                                               "Install1",
                                               "NetLocation",
                                               "DialogManager",
                                               "DialogManager1",
                                               "DialogManager2",
                                               "DialogManager3",
                                               "DialogManager4",
                                               "DialogManager5",
                                               "WelcomeDlg",
                                               "GoodInstallationDlg",
                                               "BadInstallationDlg",
                                               "RebootDlg",
                                               "CopyFileDlg",
                                               "InstallStatusDlg",
                                               "UninstallEXE",
                                               "InstallFile",
                                               "InstallFile2",
                                               "InstallFile3",
                                               "InstallFile4",
                                               "InstallFile5",
                                               "InstallFile6",
                                               "InstallFile7",
                                               "InstallFile8",
                                               "InstallFile1",
                                               "MainFolder",
                                               "InstallMainLink",
                                               "InstallMainLink1",
                                               "InstallShellLink"};
    // Every component is collected by index and the whole vector is compared, so one check covers
    // the count, the names and their order.
    std::vector<std::string> names;
    for (int i = 0; i < form_->ComponentCount(); ++i)
        names.push_back(form_->Components(i)->Name());
    EXPECT_EQ(names, expected);
}

TEST_F(SetupMainForm, WindowBackdropAndLabel)
{
    setup::TMainForm& f = *form_;
    EXPECT_EQ(f.BorderStyle(), vcl::bsNone);
    EXPECT_EQ(f.Caption(), "MainForm");
    // The client area and the slightly negative origin are compared exactly, so any change to the
    // designed size or place shows up here.
    EXPECT_EQ(f.ClientWidth(), 800);
    EXPECT_EQ(f.ClientHeight(), 553);
    EXPECT_EQ(f.Left(), -4);
    EXPECT_EQ(f.Top(), -4);
    EXPECT_EQ(f.Font().Name(), "MS Sans Serif");
    EXPECT_EQ(f.Font().Height(), -11);

    // The global backdrop accessor must hand back this form's own BackDrop, not just some
    // backdrop.
    EXPECT_EQ(wizard::MainBackdrop(), f.BackDrop);
    EXPECT_EQ(f.BackDrop->Direction(), wizard::bdUp);
    EXPECT_EQ(f.BackDrop->StartColor(), vcl::clBlue);
    EXPECT_EQ(f.BackDrop->EndColor(), vcl::clBlack);

    const wizard::TRotate3DLabel& label = *f.ProductLabel;
    EXPECT_EQ(label.Tag(), -1);
    EXPECT_EQ(label.Caption(), "  Lumora 2.0");
    EXPECT_EQ(label.Align(), vcl::alTop);
    EXPECT_EQ(label.Height(), 65);
    EXPECT_FALSE(label.ParentFont());
    EXPECT_EQ(f.ProductLabel->Font().Name(), "Times New Roman");
    EXPECT_EQ(f.ProductLabel->Font().Height(), -37);
    EXPECT_EQ(f.ProductLabel->Font().Style(), (vcl::TFontStyles{vcl::fsBold, vcl::fsItalic}));
    EXPECT_EQ(f.ProductLabel->Font().Color(), vcl::clWhite);
    EXPECT_EQ(f.ProductLabel->Font().Charset(), ANSI_CHARSET);
    EXPECT_FALSE(label.LabelStyle().AShadeLTSet());

    // Every language slot of the translator is checked, not just the active one; the streamed
    // index names the slot that fails.
    for (int i = 0; i < kit::TTranslator::LanguageCount; ++i) {
        kit::TLanguage& language = f.MainTranslator->Languages(i);
        EXPECT_EQ(language.Font().Name(), "MS Sans Serif") << i;
        EXPECT_EQ(language.Font().Height(), -11) << i;
        EXPECT_EQ(language.Font().Charset(), DEFAULT_CHARSET) << i;
        EXPECT_FALSE(language.FontOverride) << i;
    }
}

TEST_F(SetupMainForm, InstallDriverSettings)
{
    const kit::TInstall& install = *form_->Install1;
    // The programs' own folder below Program Files, and shortcuts for all users.
    EXPECT_EQ(install.DestDir(), "\\Lumora");
    EXPECT_EQ(SpecifierName(install.DestDirType()), "psProgramFiles");
    EXPECT_EQ(install.GetDestPath(), ProgramFolder());
    // All-users shell folders are switched on here; the shortcut expectations further down depend
    // on this and compare against the common folders.
    EXPECT_TRUE(install.AllUsersShellFolders());
    EXPECT_EQ(install.GroupName(), "Main");
    EXPECT_FALSE(install.HideMainForm());
    EXPECT_TRUE(install.AutoMaximizeWindow());
    EXPECT_FALSE(install.Reboot());
    EXPECT_TRUE(install.UseLoadingProgram());
    EXPECT_TRUE(install.RunAutomatic);
    EXPECT_EQ(install.DistributeType(), kit::dtTraditional);
    EXPECT_EQ(install.Information().ProductName, "Lumora");
    EXPECT_EQ(install.Information().Version, "2.0");
    // Only the presence of a company name is checked, not its text.
    EXPECT_FALSE(install.Information().CompanyName.empty());
    EXPECT_EQ(install.BuildInfo().BuildDirectory, "c:\\build");
    EXPECT_EQ(install.BuildInfo().OCXName, "kitsetup");
    EXPECT_FALSE(install.BuildInfo().SignCode);
    // ASSERT rather than EXPECT, because the next line calls Empty through this pointer and must
    // not run when it is null.
    ASSERT_NE(install.DialogThemeBitmap(), nullptr);
    EXPECT_FALSE(install.DialogThemeBitmap()->Empty());
    // The install driver and the form must share one network-location component, and that
    // component must carry a host name.
    EXPECT_EQ(install.NetLocation(), form_->NetLocation);
    EXPECT_FALSE(form_->NetLocation->LoginInformation().Hostname.empty());
}

TEST_F(SetupMainForm, DialogManagersAndDialogs)
{
    setup::TMainForm& f = *form_;
    // Each of the six managers is paired with the one stage it serves; every one must belong to
    // Install1 and sit at a zero offset.
    const struct {
        wizard::TDialogManager* Manager;
        wizard::TManagerType Type;
    } managers[] = {{f.DialogManager, wizard::dmBeforeInstall},    {f.DialogManager1, wizard::dmAfterGoodInstall},
                    {f.DialogManager2, wizard::dmAfterBadInstall}, {f.DialogManager3, wizard::dmDuringCopyFiles},
                    {f.DialogManager4, wizard::dmChangeDisk},      {f.DialogManager5, wizard::dmReboot}};
    for (const auto& m : managers) {
        EXPECT_EQ(m.Manager->Container(), f.Install1) << m.Manager->Name();
        EXPECT_EQ(m.Manager->ManagerType, m.Type) << m.Manager->Name();
        EXPECT_EQ(m.Manager->RelativeLeftOffset, 0);
        EXPECT_EQ(m.Manager->RelativeTopOffset, 0);
    }
    // The four page dialogs are each bound to their own manager, and all share display order 10
    // and use the main translator.
    const struct {
        wizard::TCustomBaseInstallDlg* Dialog;
        wizard::TDialogManager* Manager;
    } pages[] = {{static_cast<wizard::TCustomBaseInstallDlg*>(f.WelcomeDlg), f.DialogManager},
                 {static_cast<wizard::TCustomBaseInstallDlg*>(f.GoodInstallationDlg), f.DialogManager1},
                 {static_cast<wizard::TCustomBaseInstallDlg*>(f.BadInstallationDlg), f.DialogManager2},
                 {static_cast<wizard::TCustomBaseInstallDlg*>(f.RebootDlg), f.DialogManager5}};
    for (const auto& p : pages) {
        EXPECT_EQ(p.Dialog->Container(), f.Install1) << p.Dialog->Name();
        EXPECT_EQ(p.Dialog->DialogManager(), p.Manager) << p.Dialog->Name();
        EXPECT_EQ(p.Dialog->Order, 10) << p.Dialog->Name();
        EXPECT_FALSE(p.Dialog->OverrideMainTranslator) << p.Dialog->Name();
    }
    // The copy-progress dialog belongs to the during-copy manager. The status dialog is expected
    // to have no manager at all, so its manager must be null.
    auto* copy = static_cast<wizard::TCustomBaseInstallDlg*>(f.CopyFileDlg);
    EXPECT_EQ(copy->Container(), f.Install1);
    EXPECT_EQ(copy->DialogManager(), f.DialogManager3);
    EXPECT_EQ(copy->RelativeLeftOffset, 0);
    auto* status = static_cast<wizard::TCustomBaseInstallDlg*>(f.InstallStatusDlg);
    EXPECT_EQ(status->Container(), f.Install1);
    EXPECT_EQ(status->DialogManager(), nullptr);
}

TEST_F(SetupMainForm, InstalledFiles)
{
    setup::TMainForm& f = *form_;
    struct Row {
        kit::TCustomInstallFile* File;
        std::string FileName;
        int UniqueID;
    };
    // In install order: the maker's decoder library, beside the maker, after it.
    std::vector<Row> rows = {
        {f.UninstallEXE, "Corvane.exe", 1}, {f.InstallFile, "Lumora20.exe", 0}, {f.InstallFile1, "mpegdll.dll", 2}};
    // Sample files take IDs from 3 upward in their own order, e.g. the first sample gets 3 and the
    // seventh gets 9.
    for (std::size_t i = 0; i < f.SampleFiles.size(); ++i)
        rows.push_back({f.SampleFiles[i], std::string(setup::SampleFileNames[i]), static_cast<int>(i) + 3});
    // Three fixed files plus the samples must come to ten, which pins the sample list to seven
    // entries.
    ASSERT_EQ(rows.size(), 10u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.FileName);
        EXPECT_EQ(r.File->Container(), f.Install1);
        // The container's own ordering must list the files in exactly this row order, and each
        // file's Order must equal its index.
        EXPECT_EQ(f.Install1->Comp<kit::TCustomInstallFile>(static_cast<int>(i)), r.File) << "install order";
        EXPECT_EQ(r.File->Order(), static_cast<int>(i));
        EXPECT_EQ(r.File->FileName(), r.FileName);
        EXPECT_EQ(r.File->DestName(), r.FileName);
        EXPECT_EQ(r.File->UniqueID(), r.UniqueID);
        EXPECT_EQ(SpecifierName(r.File->ArchiveFileType()), "psContainerArchiveFile");
        EXPECT_EQ(r.File->IncludeFromDir(), kStage);
        // The first three rows are the programs and use the container's destination directory. The
        // samples have no directory type, so they land in a fixed folder on drive C even when
        // Program Files lies elsewhere.
        if (i < 3) {
            // The programs, into the programs' folder.
            EXPECT_EQ(SpecifierName(r.File->DestDirType()), "psContainerDestDir");
            EXPECT_EQ(r.File->GetFullDestPath(), ProgramFolder() + "\\" + r.FileName);
        } else {
            // The pictures, into the maker's folder.
            EXPECT_EQ(r.File->DestDirType(), nullptr);
            EXPECT_EQ(r.File->GetFullDestPath(), "C:\\Lumora\\" + r.FileName);
        }
    }
    // UninstallEXE must really be the uninstaller type, not merely an install file with that name.
    EXPECT_NE(dynamic_cast<kit::TUninstallEXE*>(f.UninstallEXE), nullptr);
    // Each picture under its own name, as a JPEG file.
    for (std::string_view name : setup::SampleFileNames)
        EXPECT_EQ(name.substr(name.size() - 4), ".jpg");
}

TEST_F(SetupMainForm, Shortcuts)
{
    setup::TMainForm& f = *form_;
    // The shortcut folder lives below the common program menu, and its own container is Install1.
    EXPECT_EQ(f.MainFolder->Container(), f.Install1);
    EXPECT_EQ(f.MainFolder->DestDir(), "\\Lumora");
    EXPECT_EQ(SpecifierName(f.MainFolder->DestDirType()), "psProgramMenu");
    // Two links sit in the shortcut folder and use its destination. The third sits directly in
    // Install1 and goes to the desktop. All of them reach their target through psObjectLink and
    // carry no hot key.
    const struct {
        kit::TCustomInstallShellLink* Link;
        const char* LinkName;
        kit::TInstallContainer* Target;
        kit::TInstallContainer* Container;
        const char* DestDirType;
    } links[] = {
        {f.InstallMainLink, "Lumora 20.LNK", f.InstallFile, f.MainFolder, "psContainerDestDir"},
        {f.InstallMainLink1, "Lumora 20 Remove.LNK", f.UninstallEXE, f.MainFolder, "psContainerDestDir"},
        {f.InstallShellLink, "Lumora 20.LNK", f.InstallFile, f.Install1, "psDesktopMenu"},
    };
    for (const auto& l : links) {
        SCOPED_TRACE(l.Link->Name());
        EXPECT_EQ(l.Link->LinkName(), l.LinkName);
        EXPECT_EQ(l.Link->ObjectLink(), l.Target);
        EXPECT_EQ(SpecifierName(l.Link->ObjectLocationType()), "psObjectLink");
        EXPECT_EQ(l.Link->Container(), l.Container);
        EXPECT_EQ(SpecifierName(l.Link->DestDirType()), l.DestDirType);
        EXPECT_EQ(l.Link->HotKey(), 0);
        // The object path resolves the target file inside the programs' folder, so it depends on
        // Install1's destination rather than on the link's own folder.
        EXPECT_EQ(l.Link->GetObjectPath(),
                  ProgramFolder() + (l.Target == f.InstallFile ? "\\Lumora20.exe" : "\\Corvane.exe"));
    }
    // In the folders of all users.
    EXPECT_EQ(f.MainFolder->GetDestPath(), kit::GetCommonProgramsDir() + "\\Lumora");
    EXPECT_EQ(f.InstallShellLink->LinkFilePath(), kit::GetCommonDesktopDir() + "\\Lumora 20.LNK");
    // Both paths must differ, or the desktop expectation above could not tell all-users folders
    // from per-user ones.
    EXPECT_NE(kit::GetCommonDesktopDir(), kit::GetDesktopDir());
}

// After a good install the folder window shows the maker's folder, where
// the samples lie and the users' work goes, also when Program Files lies on
// another drive.
TEST_F(SetupMainForm, GoodInstallOpensTheMakersFolderByExplorersFullPath)
{
    // The Program Files entry is saved, pointed at another drive (with a trailing backslash) for
    // the length of one call, and written back before any expectation runs.
    constexpr int kMachine = 4;
    const char* key = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    const std::string saved = kit::RegReadString(kMachine, key, "ProgramFilesDir", "");
    kit::RegWriteString(kMachine, key, "ProgramFilesDir", "D:\\Program Files\\");
    std::vector<std::string> started;
    // Shell launches are captured as "verb program | parameters" instead of run, so no window
    // opens and the exact command can be compared.
    form_->ShellOpen = [&](HWND, const std::string& Verb, const std::string& Program, const std::string& Parameters) {
        started.push_back(Verb + " " + Program + " | " + Parameters);
    };
    // The good-install event is fired by hand with Install1 as sender, the way the driver would
    // fire it.
    form_->Install1->OnAfterNotifyGoodInstall(form_->Install1);
    kit::RegWriteString(kMachine, key, "ProgramFilesDir", saved);

    // The Windows folder is read from the system and narrowed character by character to build the
    // expected full path of explorer.exe.
    wchar_t windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    std::string folder;
    for (UINT i = 0; i < length; ++i)
        folder += static_cast<char>(windows[i]);
    // Exactly one launch is expected: explorer by its full path, with the quoted fixed folder on
    // drive C as its parameter, unaffected by the redirected Program Files.
    EXPECT_EQ(started, std::vector<std::string>{"open " + folder + "\\explorer.exe | \"C:\\Lumora\""});
}

TEST(SetupStripTrailingBackslash, RemovesOneBackslashAtMost)
{
    // At most one backslash is removed: a doubled one keeps its first half, "C:\" becomes "C:", a
    // lone backslash becomes empty, and empty input stays empty.
    const struct {
        const char* Path;
        const char* Expected;
    } cases[] = {
        {"C:\\Program Files\\", "C:\\Program Files"},
        {"C:\\Program Files", "C:\\Program Files"},
        {"C:\\", "C:"},
        {"C:\\Lumora\\\\", "C:\\Lumora\\"},
        {"\\", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setup::TMainForm::StripTrailingBackslash(c.Path), c.Expected) << c.Path;
}

}  // namespace
