// TMainForm: the Create command. The checks come first and nothing is
// written when one fails; then the build steps in the build folder, and a
// final phase that runs whether they completed or not: the copy to the
// result file, the build folder emptied of what this Create wrote, and the
// report: the cause of a failure first, naming the user's file or folder,
// then the outcome. The title and the settings are taken once, and the
// wizard's inputs stay off while the build lets messages through.
//
// Each user builds in a folder of the user's own below the shared build
// folder, which nobody else can change (UserBuildFolder.h): the build
// removes what an earlier Create left there under the names it writes, so
// that it makes each of its files anew.
#include <maker/FileMessages.h>
#include <maker/MainForm.h>
#include <maker/SaverNames.h>

#include <vcl/Application.h>
#include <vcl/Screen.h>

#include <rtl/FileUtils.h>
#include <rtl/ScopeExit.h>
#include <rtl/StrUtils.h>

#include <algorithm>
#include <exception>
#include <optional>

#include "ChosenFileChecks.h"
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

bool TMainForm::MayReplaceResultQuietly(const std::string& resultFile, std::string_view title) const
{
    if (rtl::SameText(resultFile, confirmedResult_))
        return true;
    return rtl::SameText(resultFile, createdResult_) && createdTitle_ == title;
}

bool TMainForm::CheckResultFolder(const std::string& resultFile)
{
    const std::string folder = ResultFolderOf(resultFile);
    if (!rtl::DirectoryExists(folder)) {
        ShowErrorMessage(ResultFolderMissingMessage(folder));
        return false;
    }
    if (const std::optional<std::string> reason = FolderWriteProblem(folder)) {
        ShowErrorMessage(ResultFolderNotWritableMessage(folder, *reason));
        return false;
    }
    return true;
}

bool TMainForm::CheckCreateAllowed(const project::ProjectData& project)
{
    if (!CheckProjectComplete(TProjectUse::Create))
        return false;
    if (auto problem = SaverTitleProblem(project.title)) {
        RefuseTitleForCommand(*problem);
        return false;
    }
    const std::string resultFile = ResultFileOf(project.resultPath);
    if (IsInFolderTree(resultFile, kWorkFolder)) {
        ShowErrorMessage("The screen saver cannot be created as " + resultFile + ", because the build folder " +
                         std::string(kWorkFolder) +
                         " is emptied after every creation. Please choose another folder for the result.");
        return false;
    }
    std::vector<std::string> missing;
    for (const std::string& picture : project.pictures)
        if (!rtl::FileExists(picture) && std::ranges::find(missing, picture) == missing.end())
            missing.push_back(picture);
    if (!missing.empty()) {
        ShowErrorMessage(MissingPicturesMessage(missing));
        return false;
    }
    {
        // What is packed is checked as when it was chosen.
        SetBusyCursor(1);
        const std::vector<std::string> refusals = PackedFileRefusals(project.pictures, project.soundPath);
        SetBusyCursor(0);
        for (const std::string& message : refusals)
            ShowErrorMessage(message);
        if (!refusals.empty())
            return false;
    }
    if (!CheckResultFolder(resultFile))
        return false;
    // A sound that is gone is not left out silently (the media file then has none).
    if (!project.soundPath.empty() && !rtl::FileExists(project.soundPath)) {
        MakerBeep();
        if (vcl::MessageDlg(MissingSoundQuestion(project.soundPath), vcl::mtConfirmation, vcl::mbYesNo) != vcl::mrYes)
            return false;
    }
    // Another file at the result path (not one this project's Create wrote,
    // nor one the user chose to replace in the Save As dialog) is replaced
    // only when the user agrees.
    if (rtl::FileExists(resultFile) && !MayReplaceResultQuietly(resultFile, project.title)) {
        MakerBeep();
        if (vcl::MessageDlg(ReplaceResultQuestion(resultFile), vcl::mtConfirmation, vcl::mbYesNo) != vcl::mrYes)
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
    // The folder of this Create, and what it held before: the user's own
    // files there stay.
    std::optional<TUserBuildFolder> buildFolder;
    std::optional<std::vector<std::string>> before;
    creating_ = true;
    SetCreateInputsEnabled(false);
    // After the report, whatever it met.
    rtl::ScopeExit endCreating([this]() noexcept {
        creating_ = false;
        try {
            SetBusyCursor(0);
            CreateProgressBar->SetPosition(0);
            SetCreateInputsEnabled(true);
        } catch (...) {}
    });

    std::exception_ptr buildError;
    bool built = false;
    try {
        CreateProgressBar->SetPosition(0);
        MainPageControl->SetActivePage(Step3Tab);
        SetBusyCursor(1);
        // Made again when it went missing since start-up: an error about a
        // file the maker names for itself would tell the user nothing.
        MakeWorkFolder();
        buildFolder = OpenBuildFolder(saverName);
        const std::string& folder = buildFolder->Path();
        before = ListWorkFolder(folder);
        PrepareInstallFiles(saverName, folder);
        CreateProgressBar->SetPosition(10);
        SetBusyCursor(1);
        ExtractBuildPrograms(saverName, folder);
        CreateProgressBar->SetPosition(30);
        SetBusyCursor(1);
        WriteMediaFile(saverName, project, folder);
        CreateProgressBar->SetPosition(50);
        SetBusyCursor(1);
        BuildSaverSetup(trimmedTitle, folder);
        CreateProgressBar->SetPosition(100);
        built = true;
    } catch (...) {
        buildError = std::current_exception();
    }
    SetBusyCursor(0);

    // The cause comes first, then the report.
    std::exception_ptr resultError;
    bool created = false;
    const std::string resultFile = ResultFileOf(project.resultPath);
    try {
        // The build folder is emptied of this Create's files whatever the
        // copy does; a folder of a fresh name then goes.
        rtl::ScopeExit clear([&]() noexcept {
            try {
                if (buildFolder && before)
                    ClearWorkFolder(buildFolder->Path(),
                                    FilesCreateWrote(saverName, *before, ListWorkFolder(buildFolder->Path())));
            } catch (...) {}
            buildFolder.reset();
        });
        if (built) {
            MoveToResultFile(buildFolder->Path() + "Setup.exe", resultFile);
            createdResult_ = resultFile;
            createdTitle_ = title;
            created = HasSelfExtractTrailer(project.resultPath);
        }
    } catch (...) {
        resultError = std::current_exception();
    }
    if (buildError)
        vcl::Application->HandleException(this, buildError);
    if (resultError)
        vcl::Application->HandleException(this, resultError);

    if (created) {
        // The project is saved as it was built, unless a path would be stored cut.
        const std::vector<std::string> unsaved = project::PathsNotStorable(project);
        std::exception_ptr saveError;
        if (unsaved.empty()) {
            try {
                Header = project;
                SaveProjectQuietly(title);
            } catch (...) {
                saveError = std::current_exception();
            }
        }
        State.SaverCreated = true;
        for (int beep = 0; beep < 3; ++beep)
            MakerBeep();
        vcl::MessageDlg("Creation completed !!!", vcl::mtInformation, vcl::mbOK);
        if (!unsaved.empty())
            ShowErrorMessage(PathsNotKeptMessage(CreatedNotSavedLead(title), unsaved));
        if (saveError)
            vcl::Application->HandleException(this, saveError);
        ShowResultFolder(ResultFolderOf(project.resultPath));
    } else {
        for (int beep = 0; beep < 3; ++beep)
            MakerBeep();
        vcl::MessageDlg("Creation is unsuccessful. Please try again !!!", vcl::mtError, vcl::mbOK);
    }
}

}  // namespace maker
