// Create in the main window, where it stops: the checks that refuse before
// anything is written (naming the user's files and folders, and what it
// would pack that the screensaver could not use), the questions
// before another file at the result path is replaced or a sound that is gone
// is left out, and a build that fails (this test program carries none of the
// programs a setup packs), which reports its cause first and leaves an
// earlier result and the user's own files in the build folder as they were;
// a file in the shared build folder that this user cannot replace, and build
// files of another owner. The successful Create runs in the real program
// (MakerCreateEndToEnd_test).
#include <maker/ChosenFiles.h>
#include <maker/FileMessages.h>
#include <maker/FileOwner.h>
#include <maker/SaverNames.h>

#include <kit/cmp_TPathSpecifier.h>

#include <rtl/FileUtils.h>
#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>

#include <testsupport/OddFiles.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

std::vector<std::string> WorkFolderFiles()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(rtl::Utf8Path(std::string(maker::kWorkFolder)), ec))
        if (entry.is_regular_file())
            names.push_back(rtl::PathToUtf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

class SaverCreateTest : public MakerTest {
protected:
    void SetUp() override
    {
        MakerTest::SetUp();
        results = FreshFolder("create");
        // The user keeps a picture in the build folder and picks it.
        picture = std::string(maker::kWorkFolder) + "holiday " + UniqueTitle("pic") + ".jpg";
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
    // The install files were pointed at the screensaver before the build stopped.
    EXPECT_EQ(form->InstallFile->GetSourcePath(), "C:\\Lumora\\Work\\" + title + " Screen Saver.scr");
    EXPECT_EQ(form->InstallFile3->GetSourcePath(), "C:\\Lumora\\Work\\" + title + " Screen Saver.smf");
    EXPECT_EQ(form->UninstallEXE->GetSourcePath(), "C:\\Lumora\\Work\\\\uninstall.exe");
}

// The build folder is shared by the computer's users: a file there under a
// name this Create writes, which this user cannot remove (another user's,
// here one marked read-only), stops Create before anything is written, in
// the system's words; the folder's other files are left as they were, and
// that file stays.
TEST_F(SaverCreateTest, AFileInTheBuildFolderThatCannotBeRemovedStopsCreate)
{
    const std::string title = UniqueTitle("Sea");
    for (const std::string& name : {std::string("Setup.exe"), title + " Screen Saver.smf", std::string("files.1")}) {
        SCOPED_TRACE(name);
        const std::string leftover = std::string(maker::kWorkFolder) + name;
        WriteFile(leftover, "another user's");
        const std::wstring wide = rtl::Utf8ToWide(leftover);
        ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
        Create(title, results + "\\Sea.exe");
        ASSERT_EQ(Shown().size(), 2u);
        EXPECT_EQ(Shown()[0], "Cannot create file \"" + leftover + "\". " + rtl::SystemErrorText(ERROR_ACCESS_DENIED));
        EXPECT_EQ(Shown()[1], "Creation is unsuccessful. Please try again !!!");
        EXPECT_EQ(ReadAll(leftover), "another user's");
        SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
        rtl::DeleteFile(leftover);
        EXPECT_EQ(WorkFolderFiles(), workBefore);
        EXPECT_FALSE(rtl::FileExists(results + "\\Sea.exe"));
        EXPECT_TRUE(form->bSaverCreate->Enabled());
    }
    // A file of this user's earlier Create is removed, and the build goes on
    // (to where this test program stops it).
    const std::string earlier = std::string(maker::kWorkFolder) + "Instavo.exe";
    WriteFile(earlier, "an earlier Create's");
    Create(title, results + "\\Sea.exe");
    ExpectBuildFailureReported();
    EXPECT_FALSE(rtl::FileExists(earlier));
}

// What the setup holds must come from files this user made: one that is
// missing, or whose owner is another user, fails the build with its name.
TEST_F(MakerTest, BuildFilesThatAreNotTheUsersOwnAreRefused)
{
    const std::string saver = UniqueTitle("Sea") + " Screen Saver";
    const std::vector<std::string> names = {saver + ".scr", saver + ".smf", "Setup.exe", "Instavo.exe",
                                            "UnInstall.exe", "setup.1", "files.1"};
    for (const std::string& name : names) {
        std::ofstream out(rtl::Utf8Path(std::string(maker::kWorkFolder) + name), std::ios::binary);
        out << "built";
    }
    auto refusal = [&]() -> std::string {
        try {
            form->CheckBuildFilesAreOwn(saver);
        } catch (const rtl::EFCreateError& e) {
            return e.what();
        }
        return {};
    };
    // Under the user's own: accepted, through the files' real owner.
    for (const std::string& name : names)
        EXPECT_TRUE(maker::MadeByThisUser(std::string(maker::kWorkFolder) + name)) << name;
    EXPECT_EQ(refusal(), "");
    // Another user's archive.
    std::vector<std::string> asked;
    form->IsUsersOwn = [&](const std::string& path) {
        asked.push_back(path);
        return path.find("files.1") == std::string::npos;
    };
    const std::string files1 = std::string(maker::kWorkFolder) + "files.1";
    EXPECT_EQ(refusal(), "The file " + files1 +
                             " of the build is missing or belongs to another user of this computer, who could have "
                             "changed what the screen saver's setup holds, so the setup was not kept.");
    EXPECT_EQ(asked.size(), names.size());
    // A missing one.
    form->IsUsersOwn = maker::MadeByThisUser;
    const std::string media = std::string(maker::kWorkFolder) + saver + ".smf";
    rtl::DeleteFile(media);
    EXPECT_FALSE(maker::MadeByThisUser(media));
    EXPECT_NE(refusal().find(media), std::string::npos);
    for (const std::string& name : names)
        rtl::DeleteFile(std::string(maker::kWorkFolder) + name);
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
