// TMainForm: start-up, ending, the wizard's handlers and the sound test.
#include <maker/AboutForm.h>
#include <maker/ChosenFiles.h>
#include <maker/DecoderLibrary.h>
#include <maker/MainForm.h>
#include <maker/MakerResources.h>
#include <maker/SaverNames.h>
#include <maker/SubForm.h>

#include <vcl/Application.h>
#include <vcl/Screen.h>

#include <rtl/FileUtils.h>
#include <rtl/ScopeExit.h>
#include <rtl/StrUtils.h>

#include <array>
#include <optional>
#include <vector>

#include "ChosenFileChecks.h"

namespace maker {

namespace {

// Makes `folder` (with its missing parents) unless it exists.
void EnsureFolder(std::string_view folder)
{
    if (rtl::DirectoryExists(folder))
        return;
    if (!rtl::ForceDirectories(folder))
        throw rtl::Exception("Could not create the folder " + std::string(folder));
}

vcl::TMPDeviceTypes DeviceFor(std::string_view soundFile)
{
    const std::string ext = rtl::UpperCase(rtl::ExtractFileExt(soundFile));
    if (ext == ".WAV")
        return vcl::TMPDeviceTypes::dtWaveAudio;
    if (ext == ".MID" || ext == ".RMI")
        return vcl::TMPDeviceTypes::dtSequencer;
    return vcl::TMPDeviceTypes::dtAutoSelect;
}

}  // namespace

// ----------------------------------------------------------------- start-up

template <typename Step>
void TMainForm::RunGuarded(Step&& step)
{
    try {
        step();
    } catch (...) {
        vcl::Application->HandleException(this);
    }
}

void TMainForm::FormCreate(rtl::TObject*)
{
    SetCaption(kMakerVersionCaption);
    // Each step stands alone: a library that cannot be written must not keep
    // the maker from making its own folders or from wiring its player.
    TDecoderLibrary decoder;
    RunGuarded([&] { decoder = ExtractMpegDll(ProgramFolder()); });
    RunGuarded([this] { MakeRootFolders(); });
    MainPageControl->SetActivePage(Step1Tab);
    DefaultResultFolder = std::string(kDefaultResultFolder);
    RunGuarded([this] { MakeWorkFolder(); });
    State = TMakerState{};
    RunGuarded([&] {
        // Never by the bare name, which Windows would look for in other folders.
        if (decoder.Folder.empty())
            throw mpegplay::TMPEGError(mpegplay::kCantLoadText, 0);
        Mpeg3Player->PathToDLL = decoder.Folder;
        Mpeg3Player->LoadDLL();
    });
    decoder.HeldCopy.Reset();  // loaded: the library's own mapping keeps it now
    mpegplay::AssignFileStreamEvents(*Mpeg3Player);
}

TDecoderLibrary TMainForm::ExtractMpegDll(const std::string& programFolder)
{
    // The maker runs with the user's rights: the library comes from beside
    // the program (the product's setup puts it there) or from the user's own
    // folder, never from a folder of the system.
    return DecoderLibraryFolder(programFolder, UserDecoderFolder, [] { return UnpackedProgram("PROGRAM4"); });
}

void TMainForm::MakeRootFolders()
{
    EnsureFolder(kRootFolder);
    EnsureFolder(kResultFolderToMake);
}

void TMainForm::MakeWorkFolder() { EnsureFolder(kWorkFolder); }

// ----------------------------------------------------------------- ending

void TMainForm::CloseMainWindow() { Close(); }

void TMainForm::EndMaker()
{
    ending_ = true;
    rtl::ScopeExit reset([this]() noexcept { ending_ = false; });
    CloseMainWindow();
}

void TMainForm::FormClose(rtl::TObject*, vcl::TCloseAction& action)
{
    // A Create in progress finishes first: its files and the build folder
    // belong to this window.
    if (creating_) {
        action = vcl::caNone;
        return;
    }
    if (!ending_ && !AskToEndWithChanges()) {
        action = vcl::caNone;
        return;
    }
    // The window always goes: neither a sound that will not stop nor a
    // decoder library that never loaded may keep it.
    RunGuarded([this] {
        if (State.SoundPlaying)
            SoundsStopButtonClick(this);
    });
    RunGuarded([this] { Mpeg3Player->Unload(); });
    action = vcl::caFree;
}

void TMainForm::mExitItemClick(rtl::TObject*)
{
    if (AskToEndWithChanges())
        EndMaker();
}

void TMainForm::AboutClick(rtl::TObject*)
{
    // The box frees itself when it closes.
    TAboutForm* about = vcl::MakeForm<TAboutForm>(this);
    about->ShowModal();
}

// ----------------------------------------------------------------- wizard

vcl::TTabSheet* TMainForm::StepTarget(const rtl::TObject* sender) const
{
    const std::array<vcl::TTabSheet*, 3> pages{Step1Tab, Step2Tab, Step3Tab};
    const std::array<const rtl::TObject*, 3> backs{Step1BackButton, Step2BackButton, Step3BackButton};
    const std::array<const rtl::TObject*, 3> nexts{Step1NextButton, Step2NextButton, Step3NextButton};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (sender == backs[i])
            return i > 0 ? pages[i - 1] : nullptr;
        if (sender == nexts[i])
            return i + 1 < pages.size() ? pages[i + 1] : nullptr;
    }
    return nullptr;
}

void TMainForm::Step1NextButtonClick(rtl::TObject* sender)
{
    if (vcl::TTabSheet* page = StepTarget(sender))
        MainPageControl->SetActivePage(page);
}

void TMainForm::MainPageControlChange(rtl::TObject*)
{
    if (State.SoundPlaying)
        SoundsStopButtonClick(this);
}

std::string TMainForm::Title() const { return EDTitle->Text(); }

void TMainForm::EDTitleChange(rtl::TObject*)
{
    State.ProjectChanged = true;
    saidAboutTitle_.clear();  // a changed title is checked again
}

void TMainForm::EDTitleClick(rtl::TObject*) {}

// What is wrong with a title is said once for each change of the title, when
// the user leaves it for another control of this window. Leaving it for
// another window (a file dialog opening, the options dialog, another
// program) says nothing then: the box would open over that window and take
// what is typed there. The title gets the focus back when this window is
// active again, so the next step in the window, or the command that the
// title blocks, says it.
void TMainForm::EDTitleExit(rtl::TObject* sender)
{
    if (HasState(rtl::csDestroying))
        return;
    const std::string title = Title();
    if (title.empty()) {
        EDResultFile->SetText(kDefaultResultFolder);
        return;
    }
    if (sender != EDTitle)
        return;
    std::string message;
    if (auto problem = TitleNameProblem(title)) {
        message = std::move(*problem);
    } else if (auto carried = SaverTitleProblem(title)) {
        // A title the setup cannot carry is named now, not first at Create.
        message = std::move(*carried);
    } else if (ProjectFolderExists(title) && !State.ProjectOpened && !State.SaverCreated) {
        EDResultFile->SetText(ProjectResultPath(title));
        message = title + " project already exists !!!";
    } else {
        EDResultFile->SetText(DefaultResultPath(title));
    }
    if (message.empty() || TitleLeftForAnotherWindow())
        return;
    if (SayAboutTitle(message) && EDTitle->WindowHandle() && EDTitle->CanFocus())
        EDTitle->SetFocus();
}

bool TMainForm::SayAboutTitle(const std::string& message)
{
    if (message == saidAboutTitle_)
        return false;
    saidAboutTitle_ = message;
    ShowErrorMessage(message);
    return true;
}

bool TMainForm::TitleLeftForAnotherWindow() const
{
    const std::optional<HWND> taker = EDTitle->FocusTakenBy();
    if (!taker)
        return false;  // not a focus that moved: the check was asked for
    HWND window = WindowHandle();
    return !*taker || !window || (*taker != window && !IsChild(window, *taker));
}

void TMainForm::ShowTitleToCorrect()
{
    MainPageControl->SetActivePage(Step1Tab);
    if (EDTitle->WindowHandle() && EDTitle->CanFocus()) {
        EDTitle->SetFocus();
        EDTitle->SelectAll();
    }
}

// The command stops visibly however often it is asked for: the box names the
// problem once for each change of the title, and the title itself, brought
// in front and selected, shows where it is to be corrected.
void TMainForm::RefuseTitleForCommand(const std::string& problem)
{
    if (!SayAboutTitle(problem))
        MakerBeep();
    ShowTitleToCorrect();
}

// ----------------------------------------------------------------- pictures

void TMainForm::SelectPictureQuietly(int index)
{
    auto saved = ResourcesListBox->OnClick;
    ResourcesListBox->OnClick.Clear();
    rtl::ScopeExit restore([&]() noexcept { ResourcesListBox->OnClick = std::move(saved); });
    ResourcesListBox->SetItemIndex(index);
}

void TMainForm::ShowListedPicture(int index)
{
    const std::string line = ResourcesListBox->Items()[index];
    if (IsSupportedImage(line)) {
        if (PreviewImageCheckBox->Checked())
            PreviewAdvImage->LoadFromFile(line);
        else
            PreviewAdvImage->Clear();
        State.ProjectChanged = true;
    } else {
        vcl::MessageDlg("To be constructed...", vcl::mtInformation, vcl::mbOK);
    }
}

void TMainForm::AddResourcesButtonClick(rtl::TObject*)
{
    if (!ResourcesOpenPictureDialog->Execute(WindowHandle()))
        return;
    // Only what the screensaver can show goes into the list; the rest is
    // named, each with its reason, once the others are in.
    std::vector<TRefusedFile> refused;
    std::string firstAdded;
    {
        vcl::Screen->SetCursor(vcl::crHourGlass);
        rtl::ScopeExit normalCursor([]() noexcept { vcl::Screen->SetCursor(vcl::crDefault); });
        for (const std::string& file : ResourcesOpenPictureDialog->Files) {
            if (auto problem = PictureFileProblem(file)) {
                refused.push_back({file, std::move(*problem)});
                continue;
            }
            ResourcesListBox->Items().Add(file);
            if (firstAdded.empty())
                firstAdded = file;
        }
    }
    if (!firstAdded.empty()) {
        State.ProjectChanged = true;
        if (PreviewImageCheckBox->Checked())
            PreviewAdvImage->LoadFromFile(firstAdded);
        else
            PreviewAdvImage->Clear();
    }
    if (!refused.empty())
        ShowErrorMessage(RefusedPicturesMessage(refused));
}

void TMainForm::RemoveResourcesButtonClick(rtl::TObject*)
{
    const int index = ResourcesListBox->ItemIndex();
    MakerBeep();
    if (index < 0)
        return;
    ResourcesListBox->Items().Delete(index);
    const int count = ResourcesListBox->Items().Count();
    const int next = count == 0 ? -1 : (index == 0 ? 0 : index - 1);
    SelectPictureQuietly(next);
    PreviewAdvImage->Clear();
    if (next >= 0)
        ShowListedPicture(next);
}

void TMainForm::ResourcesListBoxClick(rtl::TObject*)
{
    const int index = ResourcesListBox->ItemIndex();
    if (index >= 0)
        ShowListedPicture(index);
}

void TMainForm::PreviewImageCheckBoxClick(rtl::TObject*) { State.ProjectChanged = true; }

// ----------------------------------------------------------------- sound

void TMainForm::StopSoundTestIfPlaying()
{
    if (State.SoundPlaying)
        SoundsStopButtonClick(this);
}

void TMainForm::AssignSound(const std::string& fileName)
{
    if (IsMp3Sound(fileName)) {
        Mpeg3Player->SetStreamName(fileName);
    } else {
        SaverMediaPlayer->FileName = fileName;
        SaverMediaPlayer->DeviceType = DeviceFor(fileName);
    }
}

void TMainForm::SoundsAddButtonClick(rtl::TObject*)
{
    if (!SoundsOpenDialog->Execute(WindowHandle()))
        return;
    // The running test ends first: it is stopped by the sound it plays.
    StopSoundTestIfPlaying();
    const std::string fileName = SoundsOpenDialog->FileName;
    // A sound the screensaver could not play is refused; the sound chosen
    // before stays.
    if (auto problem = SoundFileProblem(fileName)) {
        ShowErrorMessage(RefusedSoundMessage({fileName, std::move(*problem)}));
        return;
    }
    EDSoundName->SetText(fileName);
    AssignSound(fileName);
    State.SoundTestOffered = true;
    State.SoundDeleteOffered = false;
    UpdateSoundButtons();
    State.ProjectChanged = true;
}

void TMainForm::SoundsPlayButtonClick(rtl::TObject*)
{
    if (vcl::WaveOutDeviceCount() == 0) {
        ShowInfoMessage("Sound Card is not installed !!!");
        return;
    }
    const std::string fileName = EDSoundName->Text();
    if (!rtl::FileExists(fileName)) {
        ShowInfoMessage("Sound file don't selected !!!");
        return;
    }
    if (IsMp3Sound(fileName)) {
        if (Mpeg3Player->StreamName() != fileName)
            Mpeg3Player->SetStreamName(fileName);
        Mpeg3Player->StartPos = 0;
        // The end is this sound's own length, read when it is opened.
        Mpeg3Player->Open();
        Mpeg3Player->EndPos = Mpeg3Player->StreamLength();
        Mpeg3Player->Play();
    } else {
        AssignSound(fileName);
        SaverMediaPlayer->Open();
        SaverMediaPlayer->Play();
    }
    SoundStarted();
}

void TMainForm::SoundStarted()
{
    State.SoundPlaying = true;
    State.SoundDeleteOffered = false;
    UpdateSoundButtons();
}

void TMainForm::UpdateSoundButtons()
{
    SoundsPlayButton->SetEnabled(State.SoundTestOffered && !State.SoundPlaying);
    SoundsStopButton->SetEnabled(State.SoundPlaying);
    SoundDeleteButton->SetEnabled(State.SoundDeleteOffered);
}

void TMainForm::SoundsStopButtonClick(rtl::TObject*)
{
    // Both players are asked, so the player that plays stops even when the
    // sound's name changed since the test began.
    if (Mpeg3Player->Opened())
        Mpeg3Player->Close();
    if (SaverMediaPlayer->IsOpen()) {
        SaverMediaPlayer->Stop();
        SaverMediaPlayer->Close();
    }
    State.SoundPlaying = false;
    State.SoundTestOffered = true;  // a sound played, so one was chosen
    State.SoundDeleteOffered = true;
    UpdateSoundButtons();
}

void TMainForm::SoundDeleteButtonClick(rtl::TObject*)
{
    EDSoundName->SetText("");
    State.SoundDeleteOffered = false;
    UpdateSoundButtons();
    State.ProjectChanged = true;
}

void TMainForm::EDSoundNameChange(rtl::TObject*)
{
    State.SoundDeleteOffered = true;
    UpdateSoundButtons();
}

void TMainForm::Mpeg3PlayerPlayEnd(rtl::TObject*) { Mpeg3Player->Restart(); }

void TMainForm::SaverMediaPlayerNotify(rtl::TObject*)
{
    if (State.SoundPlaying && SaverMediaPlayer->NotifyValue() == vcl::TMPNotifyValues::nvSuccessful &&
        SaverMediaPlayer->Mode() == vcl::TMPModes::mpStopped)
        SaverMediaPlayer->Play();
}

// ----------------------------------------------------------------- options

void TMainForm::SpIntervalsChange(rtl::TObject*)
{
    State.ProjectChanged = true;
    if (SpIntervals->Value() < 1)
        SpIntervals->SetValue(0);
}

void TMainForm::BackgroundColorButtonClick(rtl::TObject*)
{
    BackgroundColorDialog->Color = ShBackgroundColor->Brush().Color();
    if (!BackgroundColorDialog->Execute(WindowHandle()))
        return;
    ShBackgroundColor->Brush().SetColor(BackgroundColorDialog->Color);
    State.ProjectChanged = true;
}

void TMainForm::SetOptionsForm(TSubForm* subForm)
{
    SubForm = subForm;
    if (!SubForm)
        return;
    SubForm->OnAuthorTextChange = [this](rtl::TObject*) { State.ProjectChanged = true; };
    // The values stay in the dialog, where the project is gathered from.
    SubForm->OnApply = [this](const TOptionsSnapshot&) {
        State.ProjectChanged = true;
        SetEnabled(true);
    };
    SubForm->OnCancel = [this](rtl::TObject*) { SetEnabled(true); };
}

void TMainForm::ShowOptionsDialog(vcl::TTabSheet* sheet)
{
    SetEnabled(false);
    try {
        SubForm->ShowOn(sheet);
    } catch (...) {
        SetEnabled(true);
        throw;
    }
}

void TMainForm::TransitionButtonClick(rtl::TObject*)
{
    if (SubForm)
        ShowOptionsDialog(SubForm->TransitionTab);
}

void TMainForm::AuthorInfoButtonClick(rtl::TObject*)
{
    if (SubForm)
        ShowOptionsDialog(SubForm->AuthorInfoTab);
}

// ----------------------------------------------------------------- step 3

void TMainForm::OpenDirectoryDialogButtonClick(rtl::TObject*)
{
    ResultSaveDialog->FileName = Title();
    if (!ResultSaveDialog->Execute(WindowHandle()))
        return;
    // The dialog asked before it returned an existing file: Create does not ask again.
    const std::string chosen = ResultSaveDialog->FileName;
    confirmedResult_ = rtl::FileExists(chosen) ? chosen : std::string();
    EDResultFile->SetText(chosen);
}

void TMainForm::bSaverPreviewClick(rtl::TObject*)
{
    if (CheckProjectComplete(TProjectUse::Preview))
        StartPreview();
}

}  // namespace maker
