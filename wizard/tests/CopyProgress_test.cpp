// The copy-progress window of a pass: opened by the first status, fed by the
// file and download statuses, placed by its dialog, drawn on the display,
// freed when the pass ends, and its Cancel stopping the archive compressor.
#include <vcl/ComCtrls.h>

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "WizardFixture.h"
#include "kit/KitState.h"
#include "kit/archive/TrvlCompress.h"
#include "kit/exceptions_Tarvel.h"
#include "testsupport/XDisplay.h"
#include "wizard/dlgcmp_TCopyFile.h"
#include "wizard/ordlg_CopyFile.h"

namespace wizardtest {
namespace {

namespace fs = std::filesystem;

// A folder of its own under the temporary folder, removed afterwards.
class TScratchFolder {
public:
    // The name depends only on the process ID, so a folder left by an earlier run is removed
    // first.
    TScratchFolder() : path_(fs::temp_directory_path() / ("lumora-wizard-" + std::to_string(GetCurrentProcessId())))
    {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TScratchFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // A file of Size random bytes (they do not compress: every block counts).
    std::string File(const std::string& Name, std::size_t Size, unsigned Seed) const
    {
        // A seeded generator gives the same bytes for the same seed on every run.
        std::mt19937 random(Seed);
        std::string bytes(Size, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random() & 0xFF);
        const fs::path file = path_ / Name;
        // The temporary stream closes at the end of the statement, so the file is complete when
        // its path is returned.
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }
    std::string Path(const std::string& Name) const { return (path_ / Name).string(); }

private:
    fs::path path_;
};

// Some pixels of the red of the Cancel glyph's cross.
bool HasCancelCross(const testsupport::Picture& Picture)
{
    // Counts pixels whose red, by the 0xRRGGBB shifts, is above 0x90 while green and blue stay
    // below 0x40; 8 or more count as the cross.
    int red = 0;
    for (int y = 0; y < Picture.Height(); ++y)
        for (int x = 0; x < Picture.Width(); ++x) {
            const std::uint32_t rgb = Picture.At(x, y);
            red += ((rgb >> 16) & 0xFF) > 0x90 && ((rgb >> 8) & 0xFF) < 0x40 && (rgb & 0xFF) < 0x40;
        }
    return red >= 8;
}

// Reads the position from the control's window itself with PBM_GETPOS.
int BarPosition(vcl::TProgressBar* Bar) { return static_cast<int>(SendMessageW(Bar->Handle(), PBM_GETPOS, 0, 0)); }

class CopyProgress : public WizardFixture {
protected:
    CopyProgress()
    {
        // One copy manager and one copy dialog; the pass writes its archive into the scratch
        // folder.
        copyManager = NewManager(wizard::dmDuringCopyFiles, "CopyManager");
        copyDialog = NewDialog<wizard::TCopyFileDlg>("CopyFileDlg");
        driver->ArchiveFile = scratch.Path("files.1");
    }

    // Null whenever the dialog has no window open.
    wizard::TCopyFileForm* LiveForm() const { return dynamic_cast<wizard::TCopyFileForm*>(copyDialog->Form()); }

    TScratchFolder scratch;
    wizard::TDialogManager* copyManager = nullptr;
    wizard::TCopyFileDlg* copyDialog = nullptr;
};

TEST_F(CopyProgress, ARunShowsThePassUpToItsFullTotalsAtItsPlace)
{
    // Two files of 300000 and 500000 random bytes.
    driver->PassFiles = {scratch.File("first.bin", 300000, 1), scratch.File("second.bin", 500000, 2)};
    int maxFile = 0, maxTotal = 0, statuses = 0;
    std::string lastName;
    RECT placed{};
    bool pictureChecked = false;
    // Runs after each file status: the window must exist and be visible, and the highest bar
    // positions, the last name shown and the window's place are kept.
    driver->AfterFileStatus = [&](const kit::TFileStatusParameter& Status) {
        wizard::TCopyFileForm* form = LiveForm();
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(IsWindowVisible(form->Handle()));
        ++statuses;
        maxFile = std::max(maxFile, BarPosition(form->ProgressBar1));
        maxTotal = std::max(maxTotal, BarPosition(form->ProgressBar2));
        lastName = form->lblCopyingFile->Caption();
        GetWindowRect(form->Handle(), &placed);
        // The picture checks run once, at the first status whose total is 30 percent or more.
        if (!pictureChecked && Status.TotalPercentDone >= 30) {
            pictureChecked = true;
            // What a person sees: the frame and texts drawn, the total bar
            // partly filled (neither empty nor blank).
            const RECT bar = testsupport::WindowArea(form->ProgressBar2->Handle());
            // Drawing may lag the status, so the bar area is polled for up to 5 seconds until it
            // is no longer one colour.
            const testsupport::Picture barPicture = testsupport::WaitForXArea(
                bar, [](const testsupport::Picture& p) { return !p.IsUniform(); }, std::chrono::seconds(5));
            EXPECT_FALSE(barPicture.IsUniform()) << "the total bar is not drawn";
            const RECT header = testsupport::WindowArea(form->Panel4->Handle());
            EXPECT_FALSE(testsupport::CaptureXArea(header).IsUniform()) << "the texts are not drawn";
            // The Cancel button shows its red cross beside its text.
            EXPECT_EQ(form->CancelBtn->NumGlyphs, 2);
            const testsupport::Picture cancel = testsupport::WaitForXArea(
                testsupport::WindowArea(form->CancelBtn->Handle()), HasCancelCross, std::chrono::seconds(5));
            EXPECT_TRUE(HasCancelCross(cancel)) << "the Cancel button's glyph is not drawn";
        }
    };
    driver->Run();

    EXPECT_EQ(driver->Ending, "good");
    EXPECT_GT(statuses, 2);
    EXPECT_TRUE(pictureChecked);
    // Each bar must have reached 100 at some status.
    EXPECT_EQ(maxFile, 100);
    EXPECT_EQ(maxTotal, 100);
    EXPECT_EQ(lastName, driver->PassFiles.back());
    // 474 x 146, centred, 30 pixels and a caption bar above the bottom.
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(placed.left, 163);
    // The display height 600, less the caption bar, the window's 146 and the 30-pixel gap.
    EXPECT_EQ(placed.top, 600 - caption - 146 - 30);
    EXPECT_EQ(placed.right - placed.left, 474);
    EXPECT_EQ(placed.bottom - placed.top, 146);
    // The pass's window is gone with the pass, and the dialog forgot it.
    EXPECT_EQ(copyDialog->Form(), nullptr);
    EXPECT_EQ(copyManager->CopyFormCount(), 0);
}

TEST_F(CopyProgress, CancelOnTheCopyWindowStopsThePassWhenTheInstallAgrees)
{
    // Three ways of cancelling: the button or Esc with the install agreeing, and the button with
    // it declining.
    const struct {
        const char* what;
        bool escape;
        bool agree;
        const char* pass;
        const char* ending;
    } cases[] = {
        {"the Cancel button, agreed", false, true, "pass stopped", "good"},
        {"the Esc key, agreed", true, true, "pass stopped", "good"},
        {"the Cancel button, declined", false, false, "pass done", "good"},
    };
    // Larger files keep the pass going past the first status, where the cancel is posted.
    driver->PassFiles = {scratch.File("big1.bin", 1500000, 3), scratch.File("big2.bin", 1500000, 4)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Log, download flag and question count are reset for each case.
        RunLog().clear();
        kit::NetDownloadAborted = false;
        driver->abortOnCancel = c.agree;
        bool clicked = false;
        driver->AfterFileStatus = [&](const kit::TFileStatusParameter&) {
            // Only the first status posts the cancel; later ones do nothing.
            if (clicked)
                return;
            clicked = true;
            wizard::TCopyFileForm* form = LiveForm();
            ASSERT_NE(form, nullptr);
            if (c.escape)
                PostKey(form->Handle(), VK_ESCAPE);
            else
                PostMessageW(form->CancelBtn->Handle(), BM_CLICK, 0, 0);
        };
        driver->Run();
        EXPECT_TRUE(clicked);
        EXPECT_EQ(driver->AbortQuestions > 0, true);
        // Agreeing stops the pass and ends the install bad; declining lets the pass finish and end
        // good.
        const TLog expected = c.agree ? TLog{"asked to abort: yes", "pass stopped", "ending bad"}
                                      : TLog{"asked to abort: no", "pass done", "ending good"};
        EXPECT_EQ(RunLog(), expected);
        // Agreeing sets kit::NetDownloadAborted; declining leaves it false.
        EXPECT_EQ(kit::NetDownloadAborted, c.agree);
        EXPECT_EQ(copyDialog->Form(), nullptr);
        driver->AbortQuestions = 0;
    }
}

TEST_F(CopyProgress, ADownloadKeepsTheTotalAndShowsTheTransferPicture)
{
    // A first file status opens the window with the bars at 10 and 40.
    kit::TFileStatusParameter file;
    file.FileName = "C:\\Src\\a.bin";
    file.FilePercentDone = 10;
    file.TotalPercentDone = 40;
    driver->BroadcastMessage(driver, kit::nmFileStatus, &file);
    wizard::TCopyFileForm* form = LiveForm();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->TransferBitmap->Visible());

    kit::TDownloadStatusParameter download;
    download.FileName = "http://example.invalid/b.bin";
    download.PercentDone = 70;
    // A download status moves only the file bar, shows its name and the transfer picture, and
    // leaves the total at 40.
    driver->BroadcastMessage(driver, kit::nmDownloadStatus, &download);
    EXPECT_EQ(BarPosition(form->ProgressBar1), 70);
    EXPECT_EQ(BarPosition(form->ProgressBar2), 40);
    EXPECT_EQ(form->lblCopyingFile->Caption(), "http://example.invalid/b.bin");
    EXPECT_TRUE(form->TransferBitmap->Visible());

    // The next file status hides the picture and sets the file bar back to its own percent.
    driver->BroadcastMessage(driver, kit::nmFileStatus, &file);
    EXPECT_FALSE(form->TransferBitmap->Visible());
    EXPECT_EQ(BarPosition(form->ProgressBar1), 10);

    // The pass ends: the window goes; the next pass opens a fresh one.
    driver->BroadcastMessage(driver, kit::nmOperationDone, nullptr);
    EXPECT_EQ(copyDialog->Form(), nullptr);
    file.FilePercentDone = 0;
    file.TotalPercentDone = 0;
    driver->BroadcastMessage(driver, kit::nmFileStatus, &file);
    ASSERT_NE(LiveForm(), nullptr);
    EXPECT_EQ(BarPosition(LiveForm()->ProgressBar2), 0);
    driver->BroadcastMessage(driver, kit::nmOperationDone, nullptr);
    driver->BroadcastMessage(driver, kit::nmOperationDone, nullptr);  // nothing open: nothing happens
}

TEST_F(CopyProgress, OnlyTheFirstCopyManagerOfTheInstallOpensAWindow)
{
    // A second manager of the same kind, made after the first.
    wizard::TDialogManager* second = NewManager(wizard::dmDuringCopyFiles, "SecondCopyManager");
    copyDialog->SetDialogManager(second);  // whatever manager it names
    kit::TFileStatusParameter file;
    file.FileName = "a.bin";
    driver->BroadcastMessage(driver, kit::nmFileStatus, &file);
    // The window is counted under the first manager although the dialog now names the second.
    EXPECT_EQ(copyManager->CopyFormCount(), 1);
    EXPECT_EQ(second->CopyFormCount(), 0);
    driver->BroadcastMessage(driver, kit::nmOperationDone, nullptr);

    // Without a copy manager no window opens.
    delete copyManager;
    delete second;
    driver->BroadcastMessage(driver, kit::nmFileStatus, &file);
    EXPECT_EQ(copyDialog->Form(), nullptr);
    // With both managers deleted the dialog names no manager either.
    EXPECT_EQ(copyDialog->DialogManager(), nullptr);
}

}  // namespace
}  // namespace wizardtest
