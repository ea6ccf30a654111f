// Create in the main window, where it stops: the checks that refuse before
// anything is written (naming the user's files and folders, and what it
// would pack that the screensaver could not use), the questions
// before another file at the result path is replaced or a sound that is gone
// is left out, and a build that fails (this test program carries none of the
// programs a setup packs), which reports its cause first and leaves an
// earlier result and the user's own files in the user's build folder as they
// were; the folder each user builds in, its rights, and what others leave in
// the shared build folder, which stops no Create. The successful Create runs
// in the real program (MakerCreateEndToEnd_test).
#include <maker/ChosenFiles.h>
#include <maker/FileMessages.h>
#include <maker/FileOwner.h>
#include <maker/SaverNames.h>
#include <maker/UserBuildFolder.h>

#include <kit/cmp_TPathSpecifier.h>

#include <rtl/FileUtils.h>
#include <rtl/StrUtils.h>
#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>
#include <vcl/KernelHandle.h>

#include <testsupport/OddFiles.h>

#include <windows.h>
// <windows.h> first: sddl.h needs its types.
#include <sddl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "MakerFixture.h"

namespace makertest {
namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(rtl::Utf8Path(path), std::ios::binary);
    out << content;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(rtl::Utf8Path(folder), ec))
        if (entry.is_regular_file())
            names.push_back(rtl::PathToUtf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// The folder below the shared build folder where this user builds.
std::string OwnBuildFolder() { return maker::UserBuildFolder(maker::UserSidText()); }

std::vector<std::string> WorkFolderFiles() { return FilesIn(OwnBuildFolder()); }

// The folders of a fresh name that a Create of this user left.
std::vector<std::string> FreshFoldersLeft()
{
    const std::string stem = maker::UserSidText() + ".";
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(rtl::Utf8Path(std::string(maker::kWorkFolder)), ec)) {
        const std::string name = rtl::PathToUtf8(entry.path().filename());
        if (name.rfind(stem, 0) == 0)
            names.push_back(name);
    }
    return names;
}

class SaverCreateTest : public MakerTest {
protected:
    void SetUp() override
    {
        MakerTest::SetUp();
        results = FreshFolder("create");
        // The user keeps a picture in the user's build folder and picks it.
        fs::create_directories(rtl::Utf8Path(OwnBuildFolder()));
        picture = OwnBuildFolder() + "holiday " + UniqueTitle("pic") + ".jpg";
        fs::copy_file(rtl::Utf8Path(DataPath("img_quad.jpg")), rtl::Utf8Path(picture),
                      fs::copy_options::overwrite_existing);
        fileDialogs.ChooseFiles({picture});
        form->AddResourcesButtonClick(form->AddResourcesButton);
        workBefore = WorkFolderFiles();
    }
    void TearDown() override
    {
        rtl::DeleteFile(picture);
        MakerTest::TearDown();
    }

    // The message boxes of this Create alone are in Shown() afterwards. An
    // empty result path keeps the one the wizard holds.
    void Create(const std::string& title, const std::string& resultPath,
                std::optional<vcl::TModalResult> answer = std::nullopt)
    {
        form->EDTitle->SetText(title);
        if (!resultPath.empty())
            form->EDResultFile->SetText(resultPath);
        dialogs.Clear();
        if (answer)
            dialogs.Answer(*answer);
        form->bSaverCreateClick(form->bSaverCreate);
    }
    // The project's only picture is a copy outside the build folder.
    void PickPictureOutsideTheBuildFolder()
    {
        const std::string outside = results + "\\sea.jpg";
        fs::copy_file(rtl::Utf8Path(picture), rtl::Utf8Path(outside));
        form->ResetProject();
        fileDialogs.ChooseFiles({outside});
        form->AddResourcesButtonClick(form->AddResourcesButton);
    }
    // Chooses the result file through the Save As dialog.
    void ChooseResult(const std::string& path)
    {
        fileDialogs.ChooseFiles({path});
        form->OpenDirectoryDialogButtonClick(form->OpenDirectoryDialogButton);
        ASSERT_EQ(form->EDResultFile->Text(), path);
    }
    // The build stopped here (this test program carries no PROGRAM1): its
    // error came first, then the report.
    void ExpectBuildFailureReported(std::size_t first = 0)
    {
        ASSERT_EQ(Shown().size(), first + 2);
        EXPECT_NE(Shown()[first].find("PROGRAM1"), std::string::npos) << Shown()[first];
        EXPECT_EQ(Shown()[first + 1], "Creation is unsuccessful. Please try again !!!");
        EXPECT_EQ(dialogs.Shown()[first + 1].Kind, vcl::mtError);
    }

    std::string results, picture;
    std::vector<std::string> workBefore;
};

// A folder that exists and takes no new file, not even from an administrator:
// the kernel's process folder, through Wine's drive for the root of the file system.
constexpr const char* kUnwritableFolder = "Z:\\proc";

TEST_F(SaverCreateTest, RefusedBeforeAnythingIsWritten)
{
    struct Case {
        std::string title;
        std::string resultPath;
        std::string shownPart;
    };
    const std::string missingFolder = results + "\\Not There Yet\\Sub";
    const Case cases[] = {
        {std::string(68, 'T'), results + "\\Long.exe", "at most 67 characters"},
        {std::string(67, 'T') + "  ", maker::kWorkFolder.data() + std::string("Long.exe"), "build folder"},
        {"Sea", OwnBuildFolder() + "Sea.exe", "build folder"},
        {"Sea", "C:\\Lumora\\\\work\\sub\\Sea.exe", "build folder"},
        {"Sea", "c:/lumora/result/../work/Sea Side.exe", "build folder"},
        {"Sea", missingFolder + "\\My Saver.exe", maker::ResultFolderMissingMessage(missingFolder)},
        {"Sea", std::string(kUnwritableFolder) + "\\Sea.exe",
         "The screen saver cannot be created in the folder \"" + std::string(kUnwritableFolder) +
             "\", because that folder cannot be written ("},
    };
    for (const Case& c : cases) {
        Create(c.title, c.resultPath);
        ASSERT_EQ(Shown().size(), 1u) << c.title << " " << c.resultPath;
        EXPECT_NE(Shown()[0].find(c.shownPart), std::string::npos) << Shown()[0];
        EXPECT_EQ(dialogs.Shown()[0].Kind, vcl::mtError);
        EXPECT_EQ(WorkFolderFiles(), workBefore);
        EXPECT_FALSE(rtl::FileExists(maker::ResultFileOf(c.resultPath)));
        EXPECT_TRUE(form->bSaverCreate->Enabled());
        EXPECT_FALSE(form->State.SaverCreated);
    }
    EXPECT_FALSE(rtl::DirectoryExists(missingFolder));
}

// A picture that is gone stops Create with its name as the user chose it; a
// sound that is gone is left out only after a Yes.
TEST_F(SaverCreateTest, MissingPicturesAndSoundAreNamedBeforeTheBuild)
{
    const std::string gone = results + "\\gone away.jpg";
    form->ResourcesListBox->Items().Add(gone);
    Create("Sea", results + "\\Sea.exe");
    EXPECT_EQ(Shown(), (std::vector<std::string>{maker::MissingPicturesMessage({gone})}));
    EXPECT_EQ(dialogs.Shown()[0].Kind, vcl::mtError);
    EXPECT_EQ(WorkFolderFiles(), workBefore);
    form->ResourcesListBox->Items().Delete(1);

    const std::string sound = results + "\\tune.mp3";
    form->EDSoundName->SetText(sound);
    Create("Sea", results + "\\Sea.exe", vcl::mrNo);
    EXPECT_EQ(Shown(), (std::vector<std::string>{maker::MissingSoundQuestion(sound)}));
    EXPECT_EQ(dialogs.Shown()[0].Kind, vcl::mtConfirmation);
    EXPECT_EQ(WorkFolderFiles(), workBefore);

    Create("Sea", results + "\\Sea.exe", vcl::mrYes);
    ExpectBuildFailureReported(1);
    EXPECT_EQ(form->EDSoundName->Text(), sound) << "the wizard keeps the sound";
}

// What Create packs is checked as when it was chosen, in the same words: a
// sound that came back after the project was opened without it, and a
// picture changed since it was added, are refused before anything is written.
TEST_F(SaverCreateTest, PackedFilesAreCheckedAsWhenChosen)
{
    const auto oddSound = testsupport::UnplayableSounds();
    const auto layer2 = std::ranges::find(oddSound, std::string("layer2.wav"), &testsupport::OddFile::name);
    ASSERT_NE(layer2, oddSound.end());
    const std::string sound = results + "\\radio.wav";
    form->EDSoundName->SetText(sound);
    testsupport::WriteOddFile(rtl::Utf8Path(results), *layer2);
    fs::rename(rtl::Utf8Path(results) / "layer2.wav", rtl::Utf8Path(sound));
    Create("Sea", results + "\\Sea.exe");
    EXPECT_EQ(Shown(), (std::vector<std::string>{maker::RefusedSoundMessage(
                           {sound, "it is MPEG audio Layer II, which Windows cannot play"})}));
    EXPECT_EQ(dialogs.Shown()[0].Kind, vcl::mtError);
    EXPECT_EQ(WorkFolderFiles(), workBefore);
    EXPECT_FALSE(rtl::FileExists(results + "\\Sea.exe"));
    EXPECT_EQ(form->EDSoundName->Text(), sound) << "the wizard keeps the sound";

    const std::string added = results + "\\beach.jpg";
    fs::copy_file(rtl::Utf8Path(DataPath("img_quad.jpg")), rtl::Utf8Path(added));
    fileDialogs.ChooseFiles({added});
    form->AddResourcesButtonClick(form->AddResourcesButton);
    ASSERT_EQ(form->ResourcesListBox->Items().Count(), 2);
    const testsupport::OddFile cut = testsupport::UnreadablePictures()[2];  // a JPEG cut in half
    WriteFile(added, std::string(cut.bytes.begin(), cut.bytes.end()));
    Create("Sea", results + "\\Sea.exe");
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[0].rfind("The picture \"" + added + "\" cannot be added: ", 0), 0u) << Shown()[0];
    EXPECT_NE(Shown()[0].find(cut.why), std::string::npos) << Shown()[0];
    EXPECT_EQ(Shown()[1], maker::RefusedSoundMessage({sound, "it is MPEG audio Layer II, which Windows cannot play"}));
    EXPECT_EQ(WorkFolderFiles(), workBefore);
    EXPECT_FALSE(rtl::FileExists(results + "\\Sea.exe"));
}

// Another file at the result path is replaced only after a Yes: one the
// blanks of the chosen name lead to, and one named exactly but chosen
// otherwise than through the Save As dialog. The dialog asks itself (its
// overwrite question) and Create then does not ask again.
TEST_F(SaverCreateTest, AsksBeforeReplacingAnotherFileAtTheResultPath)
{
    const std::string other = results + "\\SeaSide.exe";
    WriteFile(other, "someone else's program");
    const std::string question = maker::ReplaceResultQuestion(other);
    for (const std::string& chosen : {results + "\\Sea Side.exe", other}) {
        Create("Sea", chosen, vcl::mrNo);
        EXPECT_EQ(Shown(), (std::vector<std::string>{question})) << chosen;
        EXPECT_EQ(dialogs.Shown()[0].Kind, vcl::mtConfirmation);
        EXPECT_EQ(ReadAll(other), "someone else's program");
        EXPECT_EQ(WorkFolderFiles(), workBefore);
        EXPECT_TRUE(form->bSaverCreate->Enabled());
    }
    // Yes: the build runs (and stops here; the file stays as it was).
    Create("Sea", other, vcl::mrYes);
    EXPECT_EQ(Shown()[0], question);
    ExpectBuildFailureReported(1);
    EXPECT_EQ(ReadAll(other), "someone else's program");

    ChooseResult(other);
    ASSERT_FALSE(fileDialogs.FileRequests.empty());
    EXPECT_NE(fileDialogs.FileRequests.back().Options & vcl::ofOverwritePrompt, 0u);
    Create("Sea", "");
    ExpectBuildFailureReported();
    // A new project forgets the dialog's answer.
    form->ResetProject();
    fileDialogs.ChooseFiles({picture});
    form->AddResourcesButtonClick(form->AddResourcesButton);
    Create("Sea", other, vcl::mrNo);
    EXPECT_EQ(Shown(), (std::vector<std::string>{question}));
}

// The build cannot complete here: its error is reported, then the failure;
// the earlier result, the user's picture in the build folder and the
// project are left alone, and Create can run again at once.
TEST_F(SaverCreateTest, FailedBuildLeavesTheEarlierResultAndTheUsersFiles)
{
    const std::string result = results + "\\Sea.exe";
    WriteFile(result, "the earlier result");
    const std::string title = UniqueTitle("Sea");
    RemoveProject(title);
    ChooseResult(result);
    for (int attempt = 0; attempt < 2; ++attempt) {
        Create(title, "");
        ExpectBuildFailureReported();
        EXPECT_EQ(ReadAll(result), "the earlier result");
        EXPECT_EQ(WorkFolderFiles(), workBefore) << "only what this Create wrote is removed";
        EXPECT_TRUE(rtl::FileExists(picture));
        EXPECT_TRUE(form->bSaverCreate->Enabled());
        EXPECT_TRUE(form->MainPageControl->Enabled());
        EXPECT_EQ(form->CreateProgressBar->Position(), 0);
        EXPECT_EQ(form->MainPageControl->ActivePage(), form->Step3Tab);
        EXPECT_FALSE(form->State.SaverCreated);
        EXPECT_FALSE(maker::ProjectFolderExists(title));
    }
    // The install files were pointed at the screensaver in the user's own
    // folder before the build stopped, and the build at naming them as lying
    // in the shared build folder.
    EXPECT_EQ(form->InstallFile->GetSourcePath(), OwnBuildFolder() + title + " Screen Saver.scr");
    EXPECT_EQ(form->InstallFile3->GetSourcePath(), OwnBuildFolder() + title + " Screen Saver.smf");
    EXPECT_EQ(form->UninstallEXE->GetSourcePath(), OwnBuildFolder() + "\\uninstall.exe");
    EXPECT_EQ(form->lumInstall->RecordedFolder().Folder, OwnBuildFolder());
    EXPECT_EQ(form->lumInstall->RecordedFolder().RecordedAs, "C:\\Lumora\\Work\\");
    EXPECT_TRUE(FreshFoldersLeft().empty());
}

// What stands in the user's way in the build folder stops no Create: files
// of other users in the shared folder, under the names a Create writes, which
// this user can neither remove nor replace (here read-only, or held open);
// something of the user's own folder's name that is not a folder left to the
// user alone (a file, a link, a folder another user made or others may
// change); and a file of an earlier Create in the user's own folder that
// cannot be removed. The Create builds in the user's own folder, or else in
// one of a fresh name, which is gone again afterwards, and leaves every such
// file as it was. (The build then stops where this test program stops it.)
// A file an earlier Create left that can be removed is removed.
TEST_F(SaverCreateTest, NothingLeftInTheBuildFolderStopsCreate)
{
    // The user's own folder goes away in some cases.
    PickPictureOutsideTheBuildFolder();
    const std::string title = UniqueTitle("Sea");
    const std::string saver = title + " Screen Saver";
    const std::string own = OwnBuildFolder();
    const std::string sid = maker::UserSidText();
    const std::string shared(maker::kWorkFolder);

    // A read-only file at `path`, made writable again and removed by the cleanup.
    auto readOnly = [](const std::string& path, std::vector<std::function<void()>>& cleanups) {
        WriteFile(path, "left there");
        const std::wstring wide = rtl::Utf8ToWide(path);
        ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
        cleanups.push_back([wide] {
            SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(wide.c_str());
        });
    };
    // A file held open, as a program that still runs holds it: nobody may delete it.
    std::vector<vcl::TKernelHandle> held;
    auto heldOpen = [&](const std::string& path, std::vector<std::function<void()>>& cleanups) {
        WriteFile(path, "left there");
        held.emplace_back(CreateFileW(rtl::Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held.back());
        cleanups.push_back([&held, path] {
            held.clear();
            rtl::DeleteFile(path);
        });
    };
    // The owner and rights the user's own folder shows when it is asked.
    auto rightsShown = [&](const std::string& access) {
        form->BuildFolderSystem.Rights = [access](HANDLE) {
            PSECURITY_DESCRIPTOR descriptor = nullptr;
            EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(rtl::Utf8ToWide(access).c_str(),
                                                                             SDDL_REVISION_1, &descriptor, nullptr));
            return vcl::TLocalMemory(descriptor);
        };
    };

    struct Case {
        const char* what;
        std::function<void(std::vector<std::function<void()>>&)> arrange;
        bool ownFolder;  // the Create builds in the user's own folder, else in a fresh one
        std::vector<std::string> staying;  // files left as they were
    };
    const std::string anotherUser = "S-1-5-21-1-2-3-1001";
    const std::vector<Case> cases = {
        {"files of another user in the shared folder",
         [&](auto& cleanups) {
             for (const std::string& name : {std::string("Setup.exe"), saver + ".smf", std::string("files.1")})
                 readOnly(shared + name, cleanups);
             heldOpen(shared + "Instavo.exe", cleanups);
         },
         true,
         {shared + "Setup.exe", shared + saver + ".smf", shared + "files.1", shared + "Instavo.exe"}},
        {"a file where the user's folder goes",
         [&](auto& cleanups) {
             fs::remove_all(rtl::Utf8Path(own));
             WriteFile(rtl::ExcludeTrailingPathDelimiter(own), "left there");
             cleanups.push_back([&] {
                 rtl::DeleteFile(rtl::ExcludeTrailingPathDelimiter(own));
                 fs::create_directories(rtl::Utf8Path(own));
             });
         },
         false,
         {rtl::ExcludeTrailingPathDelimiter(own)}},
        {"a link where the user's folder goes",
         [&](auto& cleanups) {
             // The first folder asked about is the user's own.
             auto asked = std::make_shared<int>(0);
             form->BuildFolderSystem.Attributes = [asked](HANDLE folder) {
                 const DWORD real = maker::WindowsBuildFolderSystem().Attributes(folder);
                 return (*asked)++ == 0 ? real | FILE_ATTRIBUTE_REPARSE_POINT : real;
             };
             cleanups.push_back([&] { form->BuildFolderSystem = maker::WindowsBuildFolderSystem(); });
         },
         false,
         {}},
        {"the user's folder made by another user",
         [&](auto& cleanups) {
             rightsShown("O:" + anotherUser + "D:P(A;OICI;FA;;;" + anotherUser + ")(A;OICI;FA;;;" + sid + ")");
             cleanups.push_back([&] { form->BuildFolderSystem = maker::WindowsBuildFolderSystem(); });
         },
         false,
         {}},
        {"the user's folder with rights that let others write",
         [&](auto& cleanups) {
             rightsShown("O:" + sid + "D:P(A;OICI;FA;;;" + sid + ")(A;OICI;0x1301bf;;;BU)");
             cleanups.push_back([&] { form->BuildFolderSystem = maker::WindowsBuildFolderSystem(); });
         },
         false,
         {}},
        {"a read-only file of an earlier Create in the user's folder",
         [&](auto& cleanups) { readOnly(own + "Setup.exe", cleanups); }, false, {own + "Setup.exe"}},
        {"a file of an earlier Create held open in the user's folder",
         [&](auto& cleanups) { heldOpen(own + saver + ".scr", cleanups); }, false, {own + saver + ".scr"}},
        {"a file of an earlier Create in the user's folder",
         [&](auto&) { WriteFile(own + "Instavo.exe", "an earlier Create's"); }, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::function<void()>> cleanups;
        ASSERT_NO_FATAL_FAILURE(c.arrange(cleanups));
        Create(title, results + "\\Sea.exe");
        ExpectBuildFailureReported();
        const std::string used = rtl::ExtractFilePath(form->InstallFile->GetSourcePath());
        if (c.ownFolder) {
            EXPECT_EQ(used, own);
        } else {
            EXPECT_EQ(used.rfind(shared + sid + ".", 0), 0u) << used;
            EXPECT_EQ(used.size(), shared.size() + sid.size() + 1 + 16 + 1) << used;
            EXPECT_FALSE(rtl::DirectoryExists(used)) << "the fresh folder is gone again";
        }
        EXPECT_EQ(form->lumInstall->RecordedFolder().Folder, used);
        for (const std::string& file : c.staying)
            EXPECT_EQ(ReadAll(file), "left there") << file;
        EXPECT_FALSE(rtl::FileExists(own + "Instavo.exe")) << "an earlier Create's file is removed";
        EXPECT_FALSE(rtl::FileExists(results + "\\Sea.exe"));
        EXPECT_TRUE(FreshFoldersLeft().empty());
        EXPECT_TRUE(form->bSaverCreate->Enabled());
        for (const auto& cleanup : cleanups)
            cleanup();
    }
}

// The user's own folder is made by the Create that first needs it, for that
// user, SYSTEM and the Administrators alone, owned by the user and without
// the rights of the shared folder above; so is a folder of a fresh name.
// (Wine keeps no rights: the descriptor given is what is read.)
TEST_F(SaverCreateTest, TheUsersFolderIsMadeForTheUserAlone)
{
    PickPictureOutsideTheBuildFolder();
    fs::remove_all(rtl::Utf8Path(OwnBuildFolder()));
    const std::string sid = maker::UserSidText();

    struct Made {
        std::wstring path;
        std::string owner;
        bool isProtected = false;
        std::vector<std::string> entries;
    };
    std::vector<Made> made;
    const auto real = maker::WindowsBuildFolderSystem().MakeFolder;
    form->BuildFolderSystem.MakeFolder = [&](const std::wstring& path, PSECURITY_DESCRIPTOR descriptor) {
        Made m;
        m.path = path;
        PSID owner = nullptr;
        BOOL defaulted = FALSE;
        wchar_t* text = nullptr;
        if (GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) && owner &&
            ConvertSidToStringSidW(owner, &text)) {
            m.owner = rtl::WideToUtf8(text);
            LocalFree(text);
        }
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        GetSecurityDescriptorControl(descriptor, &control, &revision);
        m.isProtected = (control & SE_DACL_PROTECTED) != 0;
        BOOL present = FALSE;
        PACL list = nullptr;
        GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted);
        for (DWORD i = 0; present && list && i < list->AceCount; ++i) {
            void* entry = nullptr;
            GetAce(list, i, &entry);
            auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
            std::string trustee = "?";
            if (ConvertSidToStringSidW(&allowed->SidStart, &text)) {
                trustee = rtl::WideToUtf8(text);
                LocalFree(text);
            }
            char mask[64];
            std::snprintf(mask, sizeof mask, " type %d mask 0x%lx flags 0x%x", allowed->Header.AceType,
                          static_cast<unsigned long>(allowed->Mask), allowed->Header.AceFlags);
            m.entries.push_back(trustee + mask);
        }
        made.push_back(m);
        return real(path, descriptor);
    };

    Create(UniqueTitle("Sea"), results + "\\Sea.exe");
    ExpectBuildFailureReported();
    // A second time the folder is there: it is not made again.
    Create(UniqueTitle("Sea"), results + "\\Sea.exe");
    ExpectBuildFailureReported();
    // Taken by a file: a folder of a fresh name is made the same way.
    fs::remove_all(rtl::Utf8Path(OwnBuildFolder()));
    WriteFile(rtl::ExcludeTrailingPathDelimiter(OwnBuildFolder()), "a file");
    Create(UniqueTitle("Sea"), results + "\\Sea.exe");
    ExpectBuildFailureReported();
    rtl::DeleteFile(rtl::ExcludeTrailingPathDelimiter(OwnBuildFolder()));
    fs::create_directories(rtl::Utf8Path(OwnBuildFolder()));

    ASSERT_EQ(made.size(), 4u) << "made, asked for again, then taken: the user's own and a fresh one";
    EXPECT_EQ(made[0].path, L"C:\\Lumora\\Work\\" + rtl::Utf8ToWide(sid));
    EXPECT_EQ(made[1].path, made[0].path);
    EXPECT_EQ(made[2].path, made[0].path);
    EXPECT_EQ(made[3].path.rfind(made[0].path + L".", 0), 0u);
    const std::vector<std::string> entries = {
        sid + " type 0 mask 0x1f01ff flags 0x3",
        "S-1-5-18 type 0 mask 0x1f01ff flags 0x3",
        "S-1-5-32-544 type 0 mask 0x1f01ff flags 0x3",
    };
    for (const Made& m : made) {
        SCOPED_TRACE(rtl::WideToUtf8(m.path));
        EXPECT_EQ(m.owner, sid);
        EXPECT_TRUE(m.isProtected) << "the rights of the shared folder above are kept out";
        EXPECT_EQ(m.entries, entries);
    }
}

// The kit's components on the main window, as a screensaver setup needs them.
TEST_F(MakerTest, InstallDriverAndItsFilesOnTheMainWindow)
{
    ASSERT_NE(form->lumInstall, nullptr);
    EXPECT_FALSE(form->lumInstall->RunAutomatic);
    EXPECT_TRUE(form->lumInstall->UseLoadingProgram());
    EXPECT_FALSE(form->lumInstall->Reboot());
    EXPECT_FALSE(form->lumInstall->AutoMaximizeWindow());
    EXPECT_FALSE(form->lumInstall->HideMainForm());
    EXPECT_EQ(form->lumInstall->DestDir(), "\\MyApplication");
    EXPECT_EQ(form->lumInstall->DestDirType()->Name(), "psSystem");
    EXPECT_EQ(form->lumInstall->Information().CompanyName, "Orwen's Associates");
    EXPECT_EQ(form->lumInstall->Information().Version, "2.01");
    EXPECT_EQ(form->lumInstall->BuildInfo().OCXName, "MySetup");
    struct Case {
        kit::TCustomInstallFile* file;
        int order;
        int uniqueID;
    };
    for (const Case& c :
         {Case{form->InstallFile, 0, 1}, Case{form->InstallFile3, 1, 0}, Case{form->UninstallEXE, 2, 5}}) {
        EXPECT_EQ(c.file->Container(), form->lumInstall) << c.file->Name();
        EXPECT_EQ(c.file->Order(), c.order) << c.file->Name();
        EXPECT_EQ(c.file->UniqueID(), c.uniqueID) << c.file->Name();
        EXPECT_EQ(c.file->ArchiveFileType()->Name(), "psContainerArchiveFile");
        EXPECT_EQ(c.file->DestDirType()->Name(), "psContainerDestDir");
    }
    for (const char* name : {"psBDEDLL", "psCommonFiles", "psContainerArchiveFile", "psContainerDestDir",
                             "psDesktopMenu", "psInstallSource", "psMainInstall", "psProgramFiles", "psProgramMenu",
                             "psStartMenu", "psStartupMenu", "psSystem", "psMainArchiveFile", "psWindow"})
        EXPECT_NE(form->FindComponent(name), nullptr) << name;
}

}  // namespace
}  // namespace makertest
