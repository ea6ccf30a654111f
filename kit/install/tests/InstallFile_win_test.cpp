// Install files: the defaults the settings derive, unique ids, the install
// step with real files and a real archive, and the uninstall entries read
// back from the registry.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>

#include "FileTestObjects.h"
#include "RegistryScratch.h"
#include "kit/KitState.h"
#include "kit/archive/TrvlCompress.h"
#include "kit/cmp_TPathSpecifier.h"
#include "kit/cmp_TTranslator.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Registry.h"
#include "rtl/DataModule.h"
#include "rtl/FileUtils.h"
#include "rtl/Unicode.h"
#include "testsupport/Process.h"
#include "vcl/MessageDialog.h"

namespace {

using namespace kittest;

constexpr int Machine = 4;

template <class T>
kit::TCustomPathSpecifier* Standard(rtl::TComponent* Owner)
{
    return kit::StandardSpecifier(kit::ClassOf<T>(), Owner);
}

std::string TypeName(const kit::TCustomPathSpecifier* Specifier)
{
    return Specifier ? Specifier->SpecifierName() : "none";
}

// --- settings -------------------------------------------------------------------------------

struct SettingsCase {
    const char* name;
    std::function<void(kit::TCustomInstallFile&, rtl::TComponent& Module)> change;
    bool activeX, registerAsHelp;
    kit::TInstallFileType fileType;
    bool updateDLLCounter;
    kit::TOverwriteType overwrite;
    const char* destDir;
    const char* destDirType;
    const char* destName;
};

class InstallFileSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(InstallFileSettings, DefaultsFollowTheChange)
{
    const SettingsCase& c = GetParam();
    rtl::TDataModule module;
    TFileDriver driver(&module, "D");
    auto* group = new kit::TInstallFileGroup(&module);
    group->SetName("G");
    group->SetContainer(&driver);
    auto* file = new TLoggingFile(&module, "F", nullptr);
    file->SetIncludeFromDir("C:\\Src");
    file->SetContainer(group);

    c.change(*file, module);

    EXPECT_EQ(file->ActiveX(), c.activeX);
    EXPECT_EQ(file->RegisterAsHelp(), c.registerAsHelp);
    EXPECT_EQ(file->FileType(), c.fileType);
    EXPECT_EQ(file->UpdateDLLCounter(), c.updateDLLCounter);
    EXPECT_EQ(file->OverwriteMode(), c.overwrite);
    EXPECT_EQ(file->DestDir(), c.destDir);
    EXPECT_EQ(TypeName(file->DestDirType()), c.destDirType);
    EXPECT_EQ(file->DestName(), c.destName);
}

void PrintTo(const SettingsCase& Case, std::ostream* Out) { *Out << Case.name; }

using F = kit::TCustomInstallFile;
using M = rtl::TComponent;

INSTANTIATE_TEST_SUITE_P(
    KitInstallFile, InstallFileSettings,
    ::testing::Values(
        SettingsCase{"OcxIsASystemWideServer", [](F& f, M&) { f.SetFileName("Viewer.ocx"); }, true, false,
                     kit::iftSystemWideDLL, true, kit::owVersionDate, "", "psSystem", "Viewer.ocx"},
        SettingsCase{"HelpFile", [](F& f, M&) { f.SetFileName("Manual.hlp"); }, false, true, kit::iftNormal, false,
                     kit::owAlways, "", "psContainerDestDir", "Manual.hlp"},
        SettingsCase{"HelpContents", [](F& f, M&) { f.SetFileName("Manual.cnt"); }, false, true, kit::iftNormal,
                     false, kit::owAlways, "", "psContainerDestDir", "Manual.cnt"},
        SettingsCase{"OtherExtensionClearsHelp",
                     [](F& f, M&) {
                         f.SetFileName("Manual.hlp");
                         f.SetFileName("Readme.txt");
                     },
                     false, false, kit::iftNormal, false, kit::owAlways, "", "psContainerDestDir", "Readme.txt"},
        SettingsCase{"BlankNameKeepsDestName",
                     [](F& f, M&) {
                         f.SetFileName("a.txt");
                         f.SetFileName("");
                     },
                     false, false, kit::iftNormal, false, kit::owAlways, "", "psContainerDestDir", "a.txt"},
        SettingsCase{"ApplicationSpecificDllGoesToSystemBelowMainInstall",
                     [](F& f, M&) {
                         f.SetFileName("app.dll");
                         f.SetFileType(kit::iftApplicationSpecificDLL);
                         f.SetDestDir("\\Elsewhere");  // overridden by the type's defaults
                     },
                     false, false, kit::iftApplicationSpecificDLL, false, kit::owVersionDate, "\\System",
                     "psMainInstall", "app.dll"},
        SettingsCase{"VendorSharedDllGoesToCommonFiles",
                     [](F& f, M&) {
                         f.SetFileName("vendor.dll");
                         f.SetFileType(kit::iftVendorSharedDLL);
                     },
                     false, false, kit::iftVendorSharedDLL, true, kit::owVersionDate, "\\System", "psCommonFiles",
                     "vendor.dll"},
        SettingsCase{"JustADllComparesVersions",
                     [](F& f, M&) {
                         f.SetFileName("x.dll");
                         f.SetFileType(kit::iftJustADLL);
                     },
                     false, false, kit::iftJustADLL, false, kit::owVersionDate, "", "psContainerDestDir", "x.dll"},
        SettingsCase{"DllIntoWindowsComparesVersions",
                     [](F& f, M& m) {
                         f.SetFileName("lib.dll");
                         f.SetDestDirType(Standard<kit::TpsWindow>(&m));
                     },
                     false, false, kit::iftNormal, false, kit::owVersionDate, "", "psWindow", "lib.dll"},
        SettingsCase{"DllIntoBdeComparesVersions",
                     [](F& f, M& m) {
                         f.SetFileName("lib.dll");
                         f.SetDestDirType(Standard<kit::TpsBDEDLL>(&m));
                     },
                     false, false, kit::iftNormal, false, kit::owVersionDate, "", "psBDEDLL", "lib.dll"},
        SettingsCase{"DllIntoSystemIsSystemWide",
                     [](F& f, M& m) {
                         f.SetFileName("lib.dll");
                         f.SetDestDirType(Standard<kit::TpsSystem>(&m));
                     },
                     false, false, kit::iftSystemWideDLL, true, kit::owVersionDate, "", "psSystem", "lib.dll"},
        SettingsCase{"TextIntoSystemStaysNormal",
                     [](F& f, M& m) {
                         f.SetFileName("notes.txt");
                         f.SetDestDirType(Standard<kit::TpsSystem>(&m));
                     },
                     false, false, kit::iftNormal, false, kit::owAlways, "", "psSystem", "notes.txt"}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

TEST(KitInstallFile, SecondFileWithTheSameSourceIsRefused)
{
    rtl::TDataModule module;
    kit::TInstallFileGroup group(&module);
    group.SetName("G");
    auto* first = kit::TCustomInstallFile::CreateInContainer<TLoggingFile>(&module, "C:\\Src\\a.dll", &group);
    EXPECT_EQ(first->IncludeFromDir(), "C:\\Src");
    EXPECT_EQ(first->FileName(), "a.dll");
    try {
        kit::TCustomInstallFile::CreateInContainer<TLoggingFile>(&module, "c:\\src\\A.DLL", &group);
        ADD_FAILURE() << "accepted";
    } catch (const kit::IEfcDuplicateFile& e) {
        EXPECT_EQ(e.Message(), "There is already a file with the name :c:\\src\\A.DLL");
    }
    // Renaming another file onto the same source is refused too, and changes nothing.
    auto* second = kit::TCustomInstallFile::CreateInContainer<TLoggingFile>(&module, "C:\\Src\\b.dll", &group);
    EXPECT_THROW(second->SetFileName("A.dll"), kit::IEfcDuplicateFile);
    EXPECT_EQ(second->FileName(), "b.dll");
    EXPECT_EQ(group.FileChildCount(), 2);
}

TEST(KitInstallFile, ContainerMustBeAFileContainer)
{
    rtl::TDataModule module;
    TLoggingFile file(&module, "F", nullptr);
    kit::TInstallFile other(&module);
    try {
        file.SetContainer(&other);
        ADD_FAILURE() << "accepted";
    } catch (const kit::IECustomInstallFile& e) {
        EXPECT_EQ(e.Message(), "The following TInstallFile component F requires the Container property to be a "
                               "component descended from the TFileContainer component");
    }
    EXPECT_EQ(file.Container(), nullptr);
}

// Files read from a form carry the ids their form stored from the moment
// they are read; once read, the ids the constructors handed out meanwhile
// are free again.
TEST(KitInstallFile, LoadedFilesRebuildTheIdTable)
{
    kit::UniqueIDsRebuilt = false;
    kit::UsedUniqueIDs.fill(false);
    rtl::TDataModule module;
    module.BeginLoading();
    auto* a = new kit::TInstallFile(&module);
    auto* b = new kit::TInstallFile(&module);
    EXPECT_EQ(a->UniqueID(), 0);
    EXPECT_EQ(b->UniqueID(), 1);
    a->SetStoredUniqueID(7);
    b->SetStoredUniqueID(3);
    // Carried at once: a component whose Loaded comes first (the driver's
    // build with -b) meets the stored ids.
    EXPECT_EQ(a->UniqueID(), 7);
    EXPECT_EQ(b->UniqueID(), 3);
    module.EndLoading();

    EXPECT_EQ(a->UniqueID(), 7);
    EXPECT_EQ(b->UniqueID(), 3);
    for (int id = 0; id < 10; ++id)
        EXPECT_EQ(kit::UsedUniqueIDs[id], id == 3 || id == 7) << id;
    auto* c = new kit::TInstallFile(&module);
    EXPECT_EQ(c->UniqueID(), 0);
    delete a;
    EXPECT_FALSE(kit::UsedUniqueIDs[7]);
    EXPECT_EQ(kit::InstallFileList->IndexOf(a), -1);
}

// The record the build's file list carries for a file; a component name the
// record cannot hold is refused when the list is written.
TEST(KitInstallFile, FileListRecordOfAFile)
{
    rtl::TDataModule module;
    TLoggingFile file(&module, "InstallFile2", nullptr);
    file.SetFileSize(1234);
    file.SetFileDate(45000.5);
    file.SetFileVersion("1.2.3.4567890123456789");
    const kit::FileListRecord record = kit::FileListRecordOf(file);
    const kit::FileListRecord back = kit::FileListRecord::Decode(record.Encode());
    EXPECT_EQ(back.Name, "InstallFile2");
    EXPECT_EQ(back.FileSize, 1234);
    EXPECT_EQ(back.FileDate, 45000.5);
    EXPECT_EQ(back.FileVersion, "1.2.3.45678901234567");
    file.SetName(std::string(41, 'N'));
    EXPECT_THROW(kit::FileListRecordOf(file).Encode(), kit::IEInstall);
}

// --- the install step ----------------------------------------------------------------------------

// A driver with one file F (source "app.txt") compressed into a real
// archive; the destination folder is empty unless a test puts a file there.
class InstallStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver->SetArchiveFile(scratch.Text("build\\files.1"));
        driver->SetDestDir(scratch.Text("dest"));
        driver->reports = &reports;
        source = scratch.Write("src\\app.txt", "new content");
        file = kit::TCustomInstallFile::CreateInContainer<TLoggingFile>(&module, source, driver);
        file->SetName("F");
        file->SetLog(&log);
        driver->Compress(kit::coForceNetFilesLocal | kit::coBuild);
        ASSERT_EQ(file->CompressedInBuild(), 2);
        reports.clear();
    }

    // A COM server whose registration fails, kept in the test's folder (a
    // server goes to the system folder by default).
    void MakeServer()
    {
        file->SetActiveX(true);
        file->SetFileType(kit::iftNormal);
        file->SetDestDirType(Standard<kit::TpsContainerDestDir>(&module));
        file->activeXFailure = "no server";
        ASSERT_EQ(file->GetDestPath(), scratch.Text("dest"));
    }
    std::string Dest(const char* Name = "app.txt") const { return scratch.Text(std::string("dest\\") + Name); }
    std::string Registry(const std::string& Subkey, const char* Value) const
    {
        return kit::RegReadString(Machine, key + Subkey, Value, "<none>");
    }

    TRegistryScratch registry;
    TScratchFolder scratch;
    TFileLog log, reports;
    rtl::TDataModule module;
    TFileDriver* driver = new TFileDriver(&module, "D");
    TLoggingFile* file = nullptr;
    std::string source;
    const std::string key = kit::UninstallKeyOf("Lumora Test");
};

TEST_F(InstallStep, NewFileIsExtractedAndRecorded)
{
    std::vector<std::string> ends;
    driver->OnAfterInstallObjects = [&](kit::TFileContainer* Container, bool WasAborted) {
        ends.push_back(Container->Name() + (WasAborted ? " aborted" : " done"));
    };
    driver->Process();
    EXPECT_EQ(ends, (std::vector<std::string>{"D done"}));
    EXPECT_EQ(ReadFile(Dest()), "new content");
    EXPECT_FALSE(file->ExistedBefore());
    EXPECT_TRUE(file->WillInstall());
    EXPECT_EQ(Registry("\\Files", "File1"), Dest());
    EXPECT_EQ(Registry("\\Files", "Entries"), "1");
    EXPECT_EQ(Collapsed(reports), (TFileLog{"icBeforeInstall", "icReplacing", "icInstallStatus", "icAfterInstall"}));
    EXPECT_EQ(file->FileSize(), 11);  // read back from the archive
    EXPECT_EQ(driver->Operation(), kit::ifsNone);
}

// The names in the destination folder.
std::set<std::string> DestFolderNames(const TScratchFolder& Scratch)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Scratch.Text("dest")))
        names.insert(entry.path().filename().string());
    return names;
}

// A free old file, also a read-only one, gives way to the new copy; nothing
// else is left in its folder.
TEST_F(InstallStep, ExistingFileIsReplaced)
{
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        scratch.Write("dest\\app.txt", "old");
        if (readOnly)
            SetFileAttributesW(rtl::Utf8ToWide(Dest()).c_str(), FILE_ATTRIBUTE_READONLY);
        driver->Process();
        EXPECT_EQ(ReadFile(Dest()), "new content");
        EXPECT_TRUE(file->ExistedBefore());
        EXPECT_FALSE(file->Deferred());
        EXPECT_FALSE(driver->reboot);
        EXPECT_EQ(DestFolderNames(scratch), (std::set<std::string>{"app.txt"}));
    }
}

// The old file stays under its name while its new copy is written beside
// it: a damaged archive entry, or a Cancel in the copy window (which stops
// the kit's compressor), leaves it in place byte for byte, with nothing half
// written beside it.
TEST_F(InstallStep, FailedExtractionKeepsTheOldFile)
{
    // Bytes that do not compress, so the entry's data is long and its
    // extraction reports progress many times.
    std::mt19937 random(7);
    std::string content(300000, '\0');
    for (char& c : content)
        c = static_cast<char>(random() & 0xFF);
    scratch.Write("src\\app.txt", content);
    std::string old(5000, '\0');
    for (std::size_t i = 0; i < old.size(); ++i)
        old[i] = static_cast<char>(i * 7);

    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "damaged entry" : "Cancel in the copy window");
        driver->Compress(kit::coForceNetFilesLocal | kit::coBuild);
        const std::string archive = scratch.Text("build\\files.1");
        if (damaged) {
            kit::TTrvlCompress reader(nullptr);
            reader.SetCompressedFile(archive);
            const kit::FileHeaderRecord entry = reader.GetStats(reader.GetIndexByUID(file->UniqueID())).Header;
            ASSERT_GT(entry.LastByte - entry.FirstByte, 200000);
            std::string bytes = ReadFile(archive);
            for (std::int32_t at = entry.FirstByte + 100000; at < entry.FirstByte + 100400; ++at)
                bytes[static_cast<std::size_t>(at)] ^= 0x5A;
            scratch.Write("build\\files.1", bytes);
            file->OnStatus.Clear();
        } else {
            // What the copy window's Cancel does, at the first block. Up to
            // then the old file stands whole under its name, as a setup
            // killed at that moment would leave it.
            file->OnStatus = [&](kit::TCustomInstallFile*, int, int) {
                if (!kit::ArchiveCompressor->Abort()) {
                    EXPECT_TRUE(ReadFile(Dest()) == old) << "the old file is not whole while its new copy is written";
                }
                kit::ArchiveCompressor->SetAbort(true);
                kit::NetDownloadAborted = true;
            };
        }
        scratch.Write("dest\\app.txt", old);

        std::string failure;
        try {
            driver->Process();
        } catch (const kit::EAIUserAbort&) {
            failure = "cancelled";
        } catch (const rtl::Exception& e) {
            failure = e.Message();
        }
        kit::NetDownloadAborted = false;
        EXPECT_EQ(failure.empty(), false);
        if (!damaged) {
            EXPECT_EQ(failure, "cancelled");
        }
        EXPECT_TRUE(ReadFile(Dest()) == old) << "the old file changed";
        EXPECT_EQ(DestFolderNames(scratch), (std::set<std::string>{"app.txt"}));
        EXPECT_FALSE(driver->reboot);
    }
    file->OnStatus.Clear();
}

// A file the overwrite decision keeps still gets its registrations and its
// uninstall entry, and reports skipped then done.
TEST_F(InstallStep, KeptFileIsStillRegisteredAndRecorded)
{
    scratch.Write("dest\\app.txt", "old");
    file->SetOverwriteMode(kit::owNever);
    file->SetRegisterAsHelp(true);
    file->SetUpdateDLLCounter(true);
    driver->Process();
    EXPECT_EQ(ReadFile(Dest()), "old");
    EXPECT_FALSE(file->WillInstall());
    EXPECT_EQ(reports, (TFileLog{"icBeforeInstall", "icInstallSkipped", "icAfterInstall"}));
    EXPECT_EQ(log, (TFileLog{"help app.txt in " + scratch.Text("dest"), "shared " + Dest()}));
    EXPECT_EQ(Registry("\\Files", "File1"), Dest());
}

// Cancelling the replacement keeps the existing file as a kept file.
TEST_F(InstallStep, AbortWhileReplacingKeepsTheOldFile)
{
    scratch.Write("dest\\app.txt", "old");
    file->OnReplacing = [](kit::TCustomInstallFile*) { rtl::Abort(); };
    driver->Process();
    EXPECT_EQ(ReadFile(Dest()), "old");
    EXPECT_FALSE(file->WillInstall());
    EXPECT_EQ(reports, (TFileLog{"icBeforeInstall", "icInstallSkipped", "icAfterInstall"}));
    EXPECT_EQ(Registry("\\Files", "File1"), Dest());
}

TEST_F(InstallStep, AbortBeforeInstallWritesNothing)
{
    file->OnBeforeInstall = [](kit::TCustomInstallFile*) { rtl::Abort(); };
    driver->Process();
    EXPECT_FALSE(rtl::FileExists(Dest()));
    EXPECT_EQ(reports, (TFileLog{"icBeforeInstall", "icInstallAborted"}));
    EXPECT_EQ(Registry("\\Files", "Entries"), "<none>");
}

// A destination in use: the new copy waits under its temporary name, and
// every later step names the place the file will have after the restart.
TEST_F(InstallStep, FileInUseIsExtractedUnderItsTemporaryName)
{
    scratch.Write("dest\\app.txt", "old");
    file->destinationInUse = true;
    file->SetRegisterAsHelp(true);
    driver->Process();
    EXPECT_EQ(ReadFile(Dest()), "old");
    EXPECT_EQ(ReadFile(Dest("app.txt.1")), "new content");
    EXPECT_TRUE(file->Deferred());
    EXPECT_EQ(file->DeferredName(), "app.txt.1");
    EXPECT_EQ(file->DestName(), "app.txt");
    EXPECT_EQ(log, (TFileLog{"in use " + Dest(), "help app.txt in " + scratch.Text("dest")}));
    EXPECT_EQ(driver->unfinished, (std::vector<std::string>{"F;0"}));
    EXPECT_EQ(Registry("\\Files", "File1"), Dest());
}

// A server in use is registered at the restart, at its final place, and
// not before; a plain file in use has nothing to do then.
TEST_F(InstallStep, DeferredServerIsRegisteredAtTheResume)
{
    for (const bool server : {false, true}) {
        SCOPED_TRACE(server ? "server" : "plain file");
        log.clear();
        driver->unfinished.clear();
        scratch.Write("dest\\app.txt", "old");
        if (server) {
            MakeServer();
            file->activeXFailure.reset();
            file->SetOverwriteMode(kit::owAlways);  // the old file is newer than the archive's copy
        }
        file->destinationInUse = true;
        driver->Process();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "in use " + Dest());
        EXPECT_EQ(std::ranges::count(log, "activex " + Dest()), 0);
        EXPECT_EQ(driver->unfinished, std::vector<std::string>{"F;0"});

        log.clear();
        file->ResumeAfterReboot();
        EXPECT_EQ(log, server ? TFileLog{"activex " + Dest()} : TFileLog{});
    }
}

TEST_F(InstallStep, FailedServerRegistrationWaitsForTheRetryWhenErrorsAreHeld)
{
    MakeServer();
    kit::RaiseRegistrationErrors = false;
    driver->Process();
    kit::RaiseRegistrationErrors = true;
    EXPECT_EQ(kit::RegistrationRetryList->IndexOf(file), 0);
    EXPECT_EQ(Registry("\\ActiveX", "File1"), Dest() + ";0");
    // Going, the file leaves the retry list.
    delete file;
    EXPECT_EQ(kit::RegistrationRetryList->Count(), 0);
}

TEST_F(InstallStep, FailedServerRegistrationRaisesWhenErrorsAreRaised)
{
    MakeServer();
    try {
        file->DoInstall();
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "no server");
    }
    EXPECT_EQ(kit::RegistrationRetryList->Count(), 0);
}

TEST_F(InstallStep, CopyPassCopiesTheSourceUncompressed)
{
    driver->CopyFiles();
    EXPECT_EQ(ReadFile(Dest()), "new content");
    EXPECT_EQ(Collapsed(reports), (TFileLog{"icBeforeCopy", "icCopyStatus", "icAfterCopy"}));
}

// The next disk of a disk set: without anyone to answer, the file asks the
// user itself; Cancel stops the compressor, OK lets it go on.
TEST(KitInstallFile, NextDiskPromptAndItsAnswers)
{
    rtl::TDataModule module;
    TFileDriver driver(&module, "D");
    driver.SetArchiveFile("A:\\files.1");
    auto* file = new TLoggingFile(&module, "F", nullptr);
    file->SetFileName("app.txt");
    file->SetContainer(&driver);
    kit::TTrvlCompress compressor(nullptr);

    vcl::TMessageDialogScript dialogs;
    dialogs.Answer(vcl::mrCancel);
    dialogs.Answer(vcl::mrOk);
    std::string path;
    file->CompressorNewDisk(compressor, 2, path);
    EXPECT_TRUE(compressor.Abort());
    EXPECT_EQ(path, "A:");
    file->CompressorNewDisk(compressor, 3, path);
    EXPECT_FALSE(compressor.Abort());
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_EQ(dialogs.Shown()[0].Text, "Please insert disk #2");
    EXPECT_EQ(dialogs.Shown()[0].Kind, vcl::mtInformation);
    EXPECT_EQ(dialogs.Shown()[0].Buttons, vcl::mbOKCancel);
    EXPECT_EQ(dialogs.Shown()[1].Text, "Please insert disk #3");

    // The file's own handler answers: no prompt, its folder without the backslash.
    file->OnNewDisk = [](kit::TCustomInstallFile*, int, std::string& Path) { Path = "B:\\disks\\"; };
    file->CompressorNewDisk(compressor, 4, path);
    EXPECT_EQ(path, "B:\\disks");
    file->OnNewDisk.Clear();

    // The container's handler answers while it runs a pass.
    driver.SetOperation(kit::ifsInstall);
    driver.OnNewDisk = [](kit::TCustomInstallFile*, int, std::string& Path) { Path = "C:\\set"; };
    file->CompressorNewDisk(compressor, 5, path);
    EXPECT_EQ(path, "C:\\set");
    EXPECT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_FALSE(file->DiskRequestAnswered());
    driver.OnNewDisk.Clear();
    driver.SetOperation(kit::ifsNone);

    // The prompt is translated like every other template: a translation
    // that takes the same number is used; one with other placeholders is
    // not, and the prompt is shown in English instead of failing.
    const struct {
        const char* translation;
        const char* shown;
    } translations[] = {
        {"Bitte Diskette %d einlegen", "Bitte Diskette 6 einlegen"},
        {"Bitte Diskette %s einlegen", "Please insert disk #6"},
        {"Bitte Diskette %d von %d einlegen", "Please insert disk #6"},
    };
    for (const auto& c : translations) {
        SCOPED_TRACE(c.translation);
        kit::TTranslator translator(nullptr);
        translator.lgEnglish().Strings().SetText("1;Please insert disk #%d\n");
        translator.lgGerman().Strings().SetText(std::string("1;") + c.translation + "\n");
        translator.TranslateIntoLanguage = kit::trlGerman;
        ASSERT_EQ(kit::CurrentTranslator(), &translator);
        vcl::TMessageDialogScript translated;
        translated.Answer(vcl::mrOk);
        file->CompressorNewDisk(compressor, 6, path);
        ASSERT_EQ(translated.Shown().size(), 1u);
        EXPECT_EQ(translated.Shown()[0].Text, c.shown);
        EXPECT_FALSE(compressor.Abort());
    }
}

// An install file whose servers register themselves its own way.
class TOwnServerFile : public kit::TInstallFile {
public:
    using kit::TInstallFile::TInstallFile;
    void RegisterEXEServer() override { calls.push_back("exe " + DestName()); }
    void RegisterDLLServer() override { calls.push_back("dll " + DestName()); }
    std::vector<std::string> calls;
};

// The COM registration, also the one after a restart, goes through the
// file's own RegisterEXEServer and RegisterDLLServer, chosen by its name.
TEST(KitInstallFile, ServerRegistrationGoesThroughTheFilesOwnWays)
{
    rtl::TDataModule module;
    TFileDriver driver(&module, "D");
    auto* file = new TOwnServerFile(&module);
    file->SetContainer(&driver);
    for (const char* name : {"Viewer.ocx", "Server.Exe", "Library.dll", "TOOL.EXE", "NoExtension"}) {
        file->SetFileName(name);
        file->RegisterActiveX();
    }
    file->SetFileName("Resumed.exe");
    file->SetActiveX(true);
    file->ResumeAfterReboot();
    EXPECT_EQ(file->calls, (std::vector<std::string>{"dll Viewer.ocx", "exe Server.Exe", "dll Library.dll",
                                                      "exe TOOL.EXE", "dll NoExtension", "exe Resumed.exe"}));
}

// An install file that reads the self-registration mark as the kit does and
// notes each file it was asked of.
class TMarkReadingFile : public TLoggingFile {
public:
    using TLoggingFile::TLoggingFile;
    bool IsOLESelfRegister(const std::string& Path) override
    {
        asked.push_back(Path);
        return kit::TCustomInstallFile::IsOLESelfRegister(Path);
    }
    std::vector<std::string> asked;
};

// Where a setup runs, the folder a file was packed from (the maker's work
// folder) is one any user may make and fill. Whether a file is a server
// that registers itself comes from the copy the run installed, never from
// what lies in that folder: a plain library planted there with the mark is
// not registered, and a server the archive holds is, whatever the folder
// holds by then. Naming the source folder reads nothing.
TEST(KitInstallFile, ServerMarkComesFromTheInstalledCopyNeverFromTheSourceFolder)
{
    const std::string bin = testsupport::BuiltFolder() + "\\";
    const std::string server = ReadFile(bin + "fixture_com_server.dll");  // marked
    const std::string plain = ReadFile(bin + "fixture_plain_library.dll");
    ASSERT_FALSE(server.empty());
    ASSERT_FALSE(plain.empty());
    for (const bool archiveHoldsServer : {false, true}) {
        SCOPED_TRACE(archiveHoldsServer ? "the archive holds a server" : "a server planted in the source folder");
        TRegistryScratch registry;
        TScratchFolder scratch;
        const std::string source = scratch.Write("work\\srv.dll", archiveHoldsServer ? server : plain);
        {
            rtl::TDataModule build;
            auto* driver = new TFileDriver(&build, "D");
            driver->SetArchiveFile(scratch.Text("build\\files.1"));
            kit::TCustomInstallFile::CreateInContainer<TLoggingFile>(&build, source, driver)->SetName("F");
            driver->Compress(kit::coForceNetFilesLocal | kit::coBuild);
        }
        scratch.Write("work\\srv.dll", archiveHoldsServer ? plain : server);

        rtl::TDataModule target;
        TFileLog log;
        auto* driver = new TFileDriver(&target, "D");
        driver->SetArchiveFile(scratch.Text("build\\files.1"));
        driver->SetDestDir(scratch.Text("dest"));
        auto* file = kit::TCustomInstallFile::CreateInContainer<TMarkReadingFile>(&target, source, driver);
        file->SetName("F");
        file->SetLog(&log);
        EXPECT_FALSE(file->ActiveX());
        EXPECT_EQ(file->asked, std::vector<std::string>{}) << "the settings read the source folder";

        driver->Process();
        const std::string installed = scratch.Text("dest\\srv.dll");
        EXPECT_TRUE(ReadFile(installed) == (archiveHoldsServer ? server : plain)) << "not the archive's copy";
        EXPECT_EQ(file->asked, std::vector<std::string>{installed});
        EXPECT_EQ(file->ActiveX(), archiveHoldsServer);
        EXPECT_EQ(log, archiveHoldsServer ? TFileLog{"activex " + installed} : TFileLog{});
        const std::string key = kit::UninstallKeyOf("Lumora Test");
        EXPECT_EQ(kit::RegReadString(Machine, key + "\\ActiveX", "File1", "<none>"),
                  archiveHoldsServer ? installed + ";0" : "<none>");
        EXPECT_EQ(kit::RegReadString(Machine, key + "\\Files", "File1", "<none>"),
                  archiveHoldsServer ? "<none>" : installed);
    }
}

TEST(KitInstallFile, MissingSourceIsReported)
{
    rtl::TDataModule module;
    TLoggingFile file(&module, "F", nullptr);
    file.SetIncludeFromDir("C:\\NoSuchFolder");
    file.SetFileName("gone.dll");
    try {
        file.ReadInfoFromFile();
        ADD_FAILURE() << "no error";
    } catch (const kit::IECustomInstallFile& e) {
        EXPECT_EQ(e.Message(),
                  "Could not open or find the following file when trying to read the Size, Date, and Version "
                  ":C:\\NoSuchFolder\\gone.dll");
    }
}

// --- uninstall entries ----------------------------------------------------------------------------

class UninstallEntries : public ::testing::Test {
protected:
    TLoggingFile* File(const char* Name, const char* FileName)
    {
        auto* file = new TLoggingFile(&module, Name, nullptr);
        file->SetFileName(FileName);
        file->SetContainer(driver);
        return file;
    }
    std::string Read(const std::string& Subkey, const std::string& Value) const
    {
        return kit::RegReadString(Machine, key + Subkey, Value, "<none>");
    }

    TRegistryScratch registry;
    rtl::TDataModule module;
    TFileDriver* driver = new TFileDriver(&module, "D");
    const std::string key = kit::UninstallKeyOf("Lumora Test");
    void SetUp() override { driver->SetDestDir("C:\\Apps\\Lumora"); }
};

// "Entries" that is not a number sends the entry on to "Files1"; a second
// installation continues the numbering it finds there.
TEST_F(UninstallEntries, NumberingContinuesAndSkipsUnreadableKeys)
{
    kit::RegWriteString(Machine, key + "\\Files", "Entries", "many");
    File("A", "a.txt")->RecordUninstall(key);
    File("B", "b.txt")->RecordUninstall(key);
    // A second installation of the product.
    File("C", "c.txt")->RecordUninstall(key);

    EXPECT_EQ(Read("\\Files", "Entries"), "many");
    EXPECT_EQ(Read("\\Files1", "File1"), "C:\\Apps\\Lumora\\a.txt");
    EXPECT_EQ(Read("\\Files1", "File2"), "C:\\Apps\\Lumora\\b.txt");
    EXPECT_EQ(Read("\\Files1", "File3"), "C:\\Apps\\Lumora\\c.txt");
    EXPECT_EQ(Read("\\Files1", "Entries"), "3");
}

TEST_F(UninstallEntries, GivesUpAfterAHundredKeys)
{
    for (int k = 0; k < kit::MaxUninstallFileKeys; ++k)
        kit::RegWriteString(Machine, key + "\\Files" + (k ? std::to_string(k) : ""), "Entries", "x");
    EXPECT_THROW(File("A", "a.txt")->RecordUninstall(key), kit::EIRCannotWriteValue);
    EXPECT_EQ(Read("\\Files100", "Entries"), "<none>");
}

TEST_F(UninstallEntries, ServersGoToTheActiveXKey)
{
    TLoggingFile* library = File("L", "srv.dll");
    library->SetActiveX(true);
    TLoggingFile* program = File("P", "srv.exe");
    program->SetActiveX(true);
    library->RecordUninstall(key);
    program->RecordUninstall(key);
    // Server files go to the system folder by default.
    const std::string system = library->GetDestPath();
    EXPECT_EQ(Read("\\ActiveX", "File1"), system + "\\srv.dll;0");
    EXPECT_EQ(Read("\\ActiveX", "File2"), system + "\\srv.exe;1");
    EXPECT_EQ(Read("\\ActiveX", "Entries"), "2");
    EXPECT_EQ(Read("\\Files", "Entries"), "<none>");
}

TEST_F(UninstallEntries, UninstallerWritesItsProgramEntry)
{
    auto* uninstaller = new kit::TUninstallEXE(&module);
    uninstaller->SetName("Uninstaller");
    uninstaller->SetFileName("uninstall.exe");
    uninstaller->SetContainer(driver);
    EXPECT_TRUE(uninstaller->Net());
    uninstaller->RecordUninstall(key);
    EXPECT_EQ(Read("", "DisplayName"), "Lumora Test");
    EXPECT_EQ(Read("", "UninstallString"), "\"C:\\Apps\\Lumora\\uninstall.exe\" \"Lumora Test\"");
    EXPECT_EQ(Read("\\Files", "Entries"), "<none>");
}

TEST(KitInstallFile, UninstallerWithoutDriverIsRefused)
{
    rtl::TDataModule module;
    kit::TUninstallEXE uninstaller(&module);
    uninstaller.SetName("Uninstaller");
    try {
        uninstaller.RecordUninstall("\\Software\\X");
        ADD_FAILURE() << "accepted";
    } catch (const kit::IEUninstallEXE& e) {
        EXPECT_EQ(e.Message(), "Uninstaller could not write information about the uninstall to the registry because "
                               "there was no TInstall component");
    }
}

// --- a recorded download -------------------------------------------------------------------------

// A program restarted after a reboot finds what it had downloaded: the
// group takes the recorded file when it is read from its form, and a
// download request downloads nothing (there is no server at all here).
TEST(KitInstallFile, RecordedDownloadIsFoundAgain)
{
    TRegistryScratch registry;
    TScratchFolder scratch;
    const std::string archive = scratch.Write("big.1", "archive");
    kit::InstanceKeyPath = "\\Software\\Lumora\\Instance";
    kit::RegWriteString(Machine, kit::InstanceKeyPath + "\\big", "LocalFile", archive);

    rtl::TDataModule module;
    module.BeginLoading();
    auto* group = new kit::TInstallFileGroup(&module);
    group->SetName("big");
    module.EndLoading();
    EXPECT_EQ(group->LocalArchive(), archive);

    group->SetLocalArchive("");
    group->DownloadArchive();
    EXPECT_EQ(group->LocalArchive(), archive);
    EXPECT_EQ(group->GetLocalArchivePath(), archive);
    kit::InstanceKeyPath.clear();
}

}  // namespace
