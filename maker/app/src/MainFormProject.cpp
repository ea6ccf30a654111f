// TMainForm: the project in the controls (gather and apply), the project file
// and the project commands.
#include <maker/ChosenFiles.h>
#include <maker/FileMessages.h>
#include <maker/MainForm.h>
#include <maker/SubForm.h>

#include <project/ProjectFile.h>

#include <rtl/FileUtils.h>

#include <optional>
#include <utility>

#include "ChosenFileChecks.h"

namespace maker {

// ----------------------------------------------------------------- the project in the controls

project::ProjectData TMainForm::CurrentProject() const
{
    project::ProjectData p;
    p.title = Title();
    p.pictures.assign(ResourcesListBox->Items().begin(), ResourcesListBox->Items().end());
    p.soundPath = EDSoundName->Text();
    p.soundPresent = !p.soundPath.empty() && rtl::FileExists(p.soundPath);
    if (SubForm) {
        const TOptionsSnapshot options = SubForm->GatherOptions();
        p.transitions = options.Transitions;
        p.authorUrl = options.Url;
        p.companyName = options.CompanyName;
        p.copyright = options.Copyright;
    }
    p.originalSize = ImageSizeComboBox->Text() == kImageSizeOriginal;
    p.intervalSeconds = SpIntervals->Value();
    p.inOrder = rbNormalize->Checked();
    p.backgroundColor = static_cast<std::uint32_t>(ShBackgroundColor->Brush().Color());
    p.resultPath = EDResultFile->Text();
    p.internetDistribution = rbInternet->Checked();
    return p;
}

project::ProjectData TMainForm::GatherProject()
{
    Header = CurrentProject();
    return Header;
}

project::ProjectData TMainForm::NewProject() const
{
    project::ProjectData p;
    p.resultPath = DefaultResultFolder + "Untitled.exe";
    return p;
}

void TMainForm::ApplyProject(const project::ProjectData& p, TProjectSource source)
{
    const bool fromFile = source == TProjectSource::File;
    if (fromFile) {
        State.ProjectOpened = true;
        StopSoundTestIfPlaying();
    }
    EDTitle->SetText(p.title);
    if (!fromFile)
        PreviewImageCheckBox->SetChecked(true);
    EDSoundName->SetText(p.soundPath);
    if (!p.soundPath.empty()) {
        AssignSound(p.soundPath);
        State.SoundTestOffered = true;
        State.SoundDeleteOffered = true;
        UpdateSoundButtons();
    }
    if (SubForm)
        SubForm->ApplyTransitions(p.transitions);
    ImageSizeComboBox->SetText(p.originalSize ? kImageSizeOriginal : kImageSizeFitToScreen);
    SpIntervals->SetValue(p.intervalSeconds);
    (p.inOrder ? rbNormalize : rbRandomize)->SetChecked(true);
    ShBackgroundColor->Brush().SetColor(static_cast<vcl::TColor>(p.backgroundColor));
    if (SubForm)
        SubForm->ApplyAuthorInfo(p.authorUrl, p.companyName, p.copyright);
    // Nothing else can be selected: a file that says 0 leaves the choice as it is.
    if (p.internetDistribution)
        rbInternet->SetChecked(true);
    EDResultFile->SetText(p.resultPath);
    confirmedResult_.clear();  // the Save As dialog's answer was about the project before

    ResourcesListBox->Items().Clear();
    for (const std::string& picture : p.pictures)
        ResourcesListBox->Items().Add(picture);
    if (!fromFile) {
        State.ProjectOpened = false;
        return;
    }
    if (ResourcesListBox->Items().Count() > 0) {
        SelectPictureQuietly(0);
        PreviewAdvImage->LoadFromFile(ResourcesListBox->Items()[0]);
    } else {
        PreviewAdvImage->Clear();
    }
}

void TMainForm::ResetProject() { ApplyProject(NewProject(), TProjectSource::New); }

bool TMainForm::LoadProject(std::string_view path)
{
    // Read first: a file that cannot be read leaves the wizard as it was.
    project::ProjectData project = project::ReadProjectFile(path).project;
    // A sound that is there but that the screensaver could not play is
    // refused as when it is chosen, and the project opens without it. A sound
    // that is gone stays named: the file may come back (a drive plugged in
    // again); Create asks about it, or checks it as here once it is back.
    std::optional<TRefusedFile> refused;
    StopSoundTestIfPlaying();  // the sound playing may be the one to read
    if (!project.soundPath.empty() && rtl::FileExists(project.soundPath)) {
        if (auto problem = SoundFileProblem(project.soundPath)) {
            refused = TRefusedFile{std::exchange(project.soundPath, {}), std::move(*problem)};
            project.soundPresent = false;
        }
    }
    ApplyProject(project, TProjectSource::File);
    if (refused)
        ShowErrorMessage(RefusedProjectSoundMessage(*refused));
    return !refused;
}

bool TMainForm::CheckPathsStorable(const project::ProjectData& project, std::string_view lead)
{
    const std::vector<std::string> unfit = project::PathsNotStorable(project);
    if (!unfit.empty())
        ShowErrorMessage(PathsNotKeptMessage(lead, unfit));
    return unfit.empty();
}

bool TMainForm::CheckProjectComplete(TProjectUse use)
{
    const std::string title = Title();
    const std::vector<std::string> messages = ProjectCompleteMessages(title, ResourcesListBox->Items().Count(), use);
    const std::optional<std::string> titleProblem = TitleNameProblem(title);
    for (const std::string& message : messages) {
        if (titleProblem && message == *titleProblem)
            RefuseTitleForCommand(message);
        else
            ShowErrorMessage(message);
    }
    return messages.empty();
}

// ----------------------------------------------------------------- the project file

project::ProjectData TMainForm::ProjectToWrite() const
{
    project::ProjectData data = Header;
    data.pictures.assign(ResourcesListBox->Items().begin(), ResourcesListBox->Items().end());
    return data;
}

void TMainForm::WriteProjectFile(std::string_view path) { project::WriteProjectFile(path, ProjectToWrite()); }

void TMainForm::MakeProjectFolder(std::string_view title)
{
    const std::string folder = ProjectFolder(title);
    if (!rtl::DirectoryExists(folder)) {
        if (!rtl::ForceDirectories(folder))
            throw rtl::EFCreateError("Could not create the folder " + folder);
        return;
    }
    // Every user may make folders beside the projects' folders: a project
    // is not saved into a folder that another user made and controls.
    if (!IsUsersOwn(folder))
        throw rtl::EFCreateError(ForeignProjectFolderMessage(folder));
}

bool TMainForm::SaveProject(std::string_view title)
{
    if (auto problem = TitleNameProblem(title)) {
        RefuseTitleForCommand(*problem);
        return false;
    }
    // Said before anything is asked or written: a path stored cut would open as another file.
    if (!CheckPathsStorable(ProjectToWrite(), ProjectNotSavedLead(title)))
        return false;
    const std::string path = ProjectFilePath(title);
    if (rtl::DirectoryExists(ProjectFolder(title)) && !IsUsersOwn(ProjectFolder(title))) {
        ShowErrorMessage(ForeignProjectFolderMessage(ProjectFolder(title)));
        return false;
    }
    if (rtl::FileExists(path)) {
        MakerBeep();
        if (vcl::MessageDlg(std::string(title) + ".spr is already exist.  Overwrite it?", vcl::mtConfirmation,
                            vcl::mbYesNo) != vcl::mrYes)
            return false;
    } else {
        // A text the code page cannot hold stops the save before a folder is made.
        (void)project::EncodeProject(ProjectToWrite());
        MakeProjectFolder(title);
    }
    WriteProjectFile(path);
    const std::string shown = Title();
    ShowInfoMessage(shown + " project saved completed.\r\n" + std::string(kRootFolder) + shown + "\\" + shown + ".spr");
    State.ProjectChanged = false;
    return true;
}

void TMainForm::SaveProjectQuietly(std::string_view title)
{
    if (auto problem = TitleNameProblem(title))
        throw rtl::Exception(*problem);
    (void)project::EncodeProject(ProjectToWrite());
    MakeProjectFolder(title);
    WriteProjectFile(ProjectFilePath(title));
    State.ProjectChanged = false;
}

// ----------------------------------------------------------------- commands

void TMainForm::mSaveItemClick(rtl::TObject*)
{
    if (!CheckProjectComplete(TProjectUse::Save))
        return;
    GatherProject();
    SaveProject(Title());
}

void TMainForm::mNewItemClick(rtl::TObject*)
{
    if (!State.ProjectChanged) {
        MakerBeep();
        ResetProject();
        return;
    }
    switch (vcl::MessageDlg("Save changes to project " + Title() + "?", vcl::mtConfirmation, vcl::mbYesNoCancel)) {
    case vcl::mrYes:
        GatherProject();
        SaveProject(Title());
        break;
    case vcl::mrNo:
        MakerBeep();
        ResetProject();
        break;
    default:
        break;
    }
}

void TMainForm::mOpenItemClick(rtl::TObject*)
{
    // Opening replaces the project in the wizard: unsaved changes are asked about first.
    if (!AskToEndWithChanges())
        return;
    OpenProject();
}

bool TMainForm::OpenProject()
{
    if (!ProjectOpenDialog->Execute(WindowHandle()))
        return false;
    const bool asStored = LoadProject(ProjectOpenDialog->FileName);
    EDResultFile->SetText(DefaultResultPath(Title()));
    // A sound left out is a change: leaving asks to save the project without it.
    State.ProjectChanged = !asStored;
    return true;
}

bool TMainForm::AskToEndWithChanges()
{
    if (!State.ProjectChanged)
        return true;
    switch (AskSaveQuestion("Save current project?")) {
    case vcl::mrYes:
        if (!CheckProjectComplete(TProjectUse::Save))
            return false;
        GatherProject();
        // Paths the file cannot keep: the maker stays, with the project in its window.
        if (!CheckPathsStorable(ProjectToWrite(), ProjectNotSavedLead(Title())))
            return false;
        SaveProject(Title());  // a declined overwrite still ends the maker
        return true;
    case vcl::mrNo:
        return true;
    default:
        return false;
    }
}

void TMainForm::Step1CancelButtonClick(rtl::TObject*)
{
    if (AskToEndWithChanges())
        EndMaker();
}

}  // namespace maker
