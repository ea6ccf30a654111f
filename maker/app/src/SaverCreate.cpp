// TMainForm: the Create command. The checks come first and nothing is
// written when one fails; then the build steps in the build folder, and a
// final phase that runs whether they completed or not: the copy to the
// result file, the build folder emptied of what this Create wrote, and the
// report. The title and the settings are taken once, and the wizard's inputs
// stay off while the build lets messages through.
#include <maker/MainForm.h>
#include <maker/SaverNames.h>

#include <vcl/Application.h>
#include <vcl/Screen.h>

#include <rtl/FileUtils.h>
#include <rtl/ScopeExit.h>
#include <rtl/StrUtils.h>

#include <exception>

#include "SaverBuild.h"

namespace maker {

void TMainForm::SetBusyCursor(int busy)
{
    if (busy == 1)
        vcl::Screen->SetCursor(vcl::crHourGlass);
    else if (busy == 0)
        vcl::Screen->SetCursor(vcl::crDefault);
}

void TMainForm::SetCreateInputsEnabled(bool enabled)
{
    MainPageControl->SetEnabled(enabled);
    File1->SetEnabled(enabled);
    Help1->SetEnabled(enabled);
    bSaverCreate->SetEnabled(enabled);
}

bool TMainForm::CheckCreateAllowed(const project::ProjectData& project)
{
    if (!CheckProjectComplete(TProjectUse::Create))
        return false;
    if (auto problem = SaverTitleProblem(project.title)) {
        ShowErrorMessage(*problem);
        return false;
    }
    const std::string resultFile = ResultFileOf(project.resultPath);
    if (IsInFolderTree(resultFile, kWorkFolder)) {
        ShowErrorMessage("The screen saver cannot be created as " + resultFile + ", because the build folder " +
                         std::string(kWorkFolder) +
                         " is emptied after every creation. Please choose another folder for the result.");
        return false;
    }
    // The file written is not quite the one chosen (blanks are taken out of
    // its name): another file already there (not one this run created) is
    // replaced only when the user agrees.
    if (resultFile != project.resultPath && rtl::FileExists(resultFile) && !rtl::SameText(resultFile, createdResult_)) {
        MakerBeep();
        if (vcl::MessageDlg("The file " + resultFile + " already exists.\r\nDo you want to replace it?",
                            vcl::mtConfirmation, vcl::mbYesNo) != vcl::mrYes)
            return false;
    }
    return true;
}

void TMainForm::bSaverCreateClick(rtl::TObject*)
{
    if (creating_)
        return;
    // Taken once: what is built, reported and saved is this project.
    const project::ProjectData project = CurrentProject();
    if (!CheckCreateAllowed(project))
        return;
    const std::string title = project.title;
    const std::string trimmedTitle = TrimSaverTitle(title);
    const std::string saverName = FullSaverTitle(title);
    // What the build folder holds before: the user's own files there stay.
    const std::vector<std::string> before = ListWorkFolder(kWorkFolder);
    creating_ = true;
    SetCreateInputsEnabled(false);
    rtl::ScopeExit endCreating([this]() noexcept { creating_ = false; });

    std::exception_ptr buildError;
    bool built = false;
    try {
        CreateProgressBar->SetPosition(0);
        MainPageControl->SetActivePage(Step3Tab);
        SetBusyCursor(1);
        PrepareInstallFiles(saverName);
        CreateProgressBar->SetPosition(10);
        SetBusyCursor(1);
        ExtractBuildPrograms(saverName);
        CreateProgressBar->SetPosition(30);
        SetBusyCursor(1);
        WriteMediaFile(saverName, project);
        CreateProgressBar->SetPosition(50);
        SetBusyCursor(1);
        BuildSaverSetup(trimmedTitle);
        CreateProgressBar->SetPosition(100);
        built = true;
    } catch (...) {
        buildError = std::current_exception();
    }

    std::exception_ptr finalError;
    try {
        SetBusyCursor(0);
        const std::string resultFile = ResultFileOf(project.resultPath);
        {
            // The build folder is emptied of this Create's files whatever the copy does.
            rtl::ScopeExit clear([&]() noexcept {
                try {
                    ClearWorkFolder(kWorkFolder, FilesCreateWrote(saverName, before, ListWorkFolder(kWorkFolder)));
                } catch (...) {}
            });
            if (built) {
                MoveToResultFile(std::string(kWorkFolder) + "Setup.exe", resultFile);
                createdResult_ = resultFile;
            }
        }
        if (built && HasSelfExtractTrailer(project.resultPath)) {
            Header = project;  // the project gathered when Create began
            SaveProjectQuietly(title);
            State.SaverCreated = true;
            State.ProjectChanged = false;
            for (int beep = 0; beep < 3; ++beep)
                MakerBeep();
            vcl::MessageDlg("Creation completed !!!", vcl::mtInformation, vcl::mbOK);
            ShowResultFolder(ResultFolderOf(project.resultPath));
        } else {
            for (int beep = 0; beep < 3; ++beep)
                MakerBeep();
            vcl::MessageDlg("Creation is unsuccessful. Please try again !!!", vcl::mtError, vcl::mbOK);
        }
    } catch (...) {
        finalError = std::current_exception();
    }
    SetBusyCursor(0);
    CreateProgressBar->SetPosition(0);
    SetCreateInputsEnabled(true);

    if (finalError)
        vcl::Application->HandleException(this, finalError);
    if (buildError)
        vcl::Application->HandleException(this, buildError);
}

}  // namespace maker
