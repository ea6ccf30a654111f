// TMainForm: the project commands and the project file's gather and load.
#include <maker/MainForm.h>
#include <maker/SubForm.h>

#include <project/ProjectFile.h>

#include <rtl/FileUtils.h>

namespace maker {

namespace {

inline constexpr std::string_view kOriginalSize = "Original";
inline constexpr std::string_view kFitToScreen = "Fit to screen";

}  // namespace

project::ProjectData TMainForm::GatherProject()
{
    project::ProjectData p;
    p.title = Title();
    p.pictures.assign(ResourcesListBox->Items().begin(), ResourcesListBox->Items().end());
    p.soundPath = EDSoundName->Text();
    p.soundPresent = !p.soundPath.empty() && rtl::FileExists(p.soundPath);
    if (SubForm) {
        const auto boxes = SubForm->TransitionsInFileOrder();
        for (std::size_t i = 0; i < boxes.size(); ++i)
            p.transitions[i] = boxes[i]->Checked();
        p.authorUrl = SubForm->EDUrl->Text();
        p.companyName = SubForm->EDCompanyName->Text();
        p.copyright = SubForm->EDCopyright->Text();
    }
    p.originalSize = ImageSizeComboBox->Text() == kOriginalSize;
    p.intervalSeconds = SpIntervals->Value();
    p.inOrder = rbNormalize->Checked();
    p.backgroundColor = static_cast<std::uint32_t>(ShBackgroundColor->Brush().Color());
    p.resultPath = EDResultFile->Text();
    p.internetDistribution = rbInternet->Checked();
    Header = p;
    return p;
}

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
    if (!rtl::DirectoryExists(folder) && !rtl::ForceDirectories(folder))
        throw rtl::EFCreateError("Could not create the folder " + folder);
}

bool TMainForm::SaveProject(std::string_view title)
{
    if (auto problem = TitleNameProblem(title)) {
        ShowErrorMessage(*problem);
        return false;
    }
    const std::string path = ProjectFilePath(title);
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

bool TMainForm::CheckProjectValid()
{
    const std::string title = Title();
    const int count = ResourcesListBox->Items().Count();
    if (count > 0 && !title.empty() && title != kTitlePrompt)
        return true;
    if (title.empty())
        ShowErrorMessage("You don't key in Title !!!");
    else if (title != kTitlePrompt)
        ShowErrorMessage("You don't add resource files !!!");
    else
        ShowErrorMessage("You don't key in Title !!!");
    return false;
}

void TMainForm::mSaveItemClick(rtl::TObject*)
{
    if (!CheckProjectValid())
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

void TMainForm::ResetProject()
{
    EDTitle->SetText(kTitlePrompt);
    ResourcesListBox->Items().Clear();
    PreviewImageCheckBox->SetChecked(true);
    EDSoundName->SetText("");
    if (SubForm)
        for (vcl::TCheckBox* box : SubForm->TransitionsInFileOrder())
            box->SetChecked(true);
    ImageSizeComboBox->SetText(kOriginalSize);
    SpIntervals->SetValue(5);
    rbNormalize->SetChecked(true);
    rbRandomize->SetChecked(false);
    ShBackgroundColor->Brush().SetColor(vcl::clBlack);
    if (SubForm) {
        SubForm->EDUrl->SetText(project::kDefaultAuthorUrl);
        SubForm->EDCompanyName->SetText(project::kDefaultCompany);
        SubForm->EDCopyright->SetText(project::kDefaultCopyright);
    }
    rbInternet->SetChecked(true);
    EDResultFile->SetText(DefaultResultFolder + "Untitled.exe");
    State.ProjectOpened = false;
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
    LoadProject(ProjectOpenDialog->FileName);
    EDResultFile->SetText(DefaultResultPath(Title()));
    State.ProjectChanged = false;
    return true;
}

void TMainForm::LoadProject(std::string_view path)
{
    // Read first: a file that cannot be read leaves the wizard as it was.
    const project::ProjectReadResult read = project::ReadProjectFile(path);
    const project::ProjectData& p = read.project;
    State.ProjectOpened = true;
    StopSoundTestIfPlaying();

    EDTitle->SetText(p.title);
    EDSoundName->SetText(p.soundPath);
    if (!p.soundPath.empty()) {
        AssignSound(p.soundPath);
        SoundsPlayButton->SetEnabled(true);
        SoundDeleteButton->SetEnabled(true);
    }
    if (SubForm) {
        const auto boxes = SubForm->TransitionsInFileOrder();
        for (std::size_t i = 0; i < boxes.size(); ++i)
            boxes[i]->SetChecked(p.transitions[i]);
    }
    ImageSizeComboBox->SetText(p.originalSize ? kOriginalSize : kFitToScreen);
    SpIntervals->SetValue(p.intervalSeconds);
    if (p.inOrder)
        rbNormalize->SetChecked(true);
    else
        rbRandomize->SetChecked(true);
    ShBackgroundColor->Brush().SetColor(static_cast<vcl::TColor>(p.backgroundColor));
    if (SubForm) {
        SubForm->EDUrl->SetText(p.authorUrl);
        SubForm->EDCompanyName->SetText(p.companyName);
        SubForm->EDCopyright->SetText(p.copyright);
    }
    EDResultFile->SetText(p.resultPath);
    if (p.internetDistribution)
        rbInternet->SetChecked(true);

    ResourcesListBox->Items().Clear();
    for (const std::string& picture : p.pictures)
        ResourcesListBox->Items().Add(picture);
    if (ResourcesListBox->Items().Count() > 0) {
        SelectPictureQuietly(0);
        PreviewAdvImage->LoadFromFile(ResourcesListBox->Items()[0]);
    } else {
        PreviewAdvImage->Clear();
    }
}

void TMainForm::Step1CancelButtonClick(rtl::TObject*)
{
    if (AskToEndWithChanges())
        EndMaker();
}

}  // namespace maker
