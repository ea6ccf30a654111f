// Create in the main window, where it stops: the checks that refuse before
// anything is written, the question before another file at the result path
// is replaced, and a build that fails (this test program carries none of the
// programs a setup packs), which leaves an earlier result and the user's own
// files in the build folder as they were. The successful Create runs in the
// real program (MakerEndToEnd_test).
#include <maker/SaverNames.h>

#include <kit/cmp_TPathSpecifier.h>

#include <rtl/FileUtils.h>
#include <rtl/Unicode.h>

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

    // The message boxes of this Create alone are in Shown() afterwards.
    void Create(const std::string& title, const std::string& resultPath,
                std::optional<vcl::TModalResult> answer = std::nullopt)
    {
        form->EDTitle->SetText(title);
        form->EDResultFile->SetText(resultPath);
        dialogs.Clear();
        if (answer)
            dialogs.Answer(*answer);
        form->bSaverCreateClick(form->bSaverCreate);
    }

    std::string results, picture;
    std::vector<std::string> workBefore;
};

TEST_F(SaverCreateTest, RefusedBeforeAnythingIsWritten)
{
    struct Case {
        std::string title;
        std::string resultPath;
        std::string shownPart;
    };
    const Case cases[] = {
        {std::string(68, 'T'), results + "\\Long.exe", "at most 67 characters"},
        {std::string(67, 'T') + "  ", maker::kWorkFolder.data() + std::string("Long.exe"), "build folder"},
        {"Sea", "C:\\Lumora\\\\work\\sub\\Sea.exe", "build folder"},
        {"Sea", "c:/lumora/result/../work/Sea Side.exe", "build folder"},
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
}

// The file written drops the blanks of the chosen name; a different file
// already there is replaced only after a Yes.
TEST_F(SaverCreateTest, AsksBeforeReplacingAnotherFileAtTheResultPath)
{
    const std::string other = results + "\\SeaSide.exe";
    WriteFile(other, "someone else's program");
    Create("Sea", results + "\\Sea Side.exe", vcl::mrNo);
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"The file " + other + " already exists.\r\nDo you want to replace it?"}));
    EXPECT_EQ(dialogs.Shown()[0].Kind, vcl::mtConfirmation);
    EXPECT_EQ(ReadAll(other), "someone else's program");
    EXPECT_EQ(WorkFolderFiles(), workBefore);
    EXPECT_TRUE(form->bSaverCreate->Enabled());

    // Chosen exactly (the save dialog asked already): no question.
    Create("Sea", other);
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown()[0], "Creation is unsuccessful. Please try again !!!");
}

// The build cannot complete here: the failure is reported, then its error;
// the earlier result, the user's picture in the build folder and the
// project are left alone, and Create can run again at once.
TEST_F(SaverCreateTest, FailedBuildLeavesTheEarlierResultAndTheUsersFiles)
{
    const std::string result = results + "\\Sea.exe";
    WriteFile(result, "the earlier result");
    const std::string title = UniqueTitle("Sea");
    RemoveProject(title);
    for (int attempt = 0; attempt < 2; ++attempt) {
        Create(title, result);
        ASSERT_EQ(Shown().size(), 2u) << attempt;
        EXPECT_EQ(Shown()[0], "Creation is unsuccessful. Please try again !!!");
        EXPECT_EQ(dialogs.Shown()[0].Kind, vcl::mtError);
        EXPECT_NE(Shown()[1].find("PROGRAM1"), std::string::npos) << Shown()[1];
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
