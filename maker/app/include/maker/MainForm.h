// MainForm.h - the maker's main window: the three-step wizard.
//   TMainForm      menu, the three step pages and every control of the
//                  wizard, the sound players, the file and colour dialogs;
//                  its handlers; the project commands (New, Open, Save, the
//                  Cancel buttons) and the project file's gather and load
//   TMakerState    the maker's flags beyond its controls
//
// The wizard's controls, with the options dialog's, are the project. One
// routine reads them into a project::ProjectData (CurrentProject; GatherProject
// keeps that as the header to write) and one sets them from it
// (ApplyProject, behind LoadProject and ResetProject). Setting a control from
// code raises its change or click event as a user edit does, so the order in
// which ApplyProject sets them, and their handlers, decide what marks the
// project changed.
//
// The options dialog (TSubForm) is a separate form; the start-up routine
// hands it to the main window (SetOptionsForm), which listens to its events.
//
// The window also carries the install driver lumInstall with the three files
// Create packs into a screensaver setup; Create (SaverCreate.cpp) and its
// steps (SaverBuild.cpp) work in the user's own folder below the shared
// build folder (UserBuildFolder.h).
#pragma once

#include <maker/DecoderLibrary.h>
#include <maker/FileOwner.h>
#include <maker/LumComm.h>
#include <maker/UserBuildFolder.h>

#include <kit/cmp_TInstallFile.h>
#include <kit/cmp_TSaverInstall.h>

#include <mpegplay/MPEGPlay.h>
#include <project/ProjectRecord.h>

#include <vcl/Buttons.h>
#include <vcl/ComCtrls.h>
#include <vcl/Dialogs.h>
#include <vcl/ExtCtrls.h>
#include <vcl/FileCtrl.h>
#include <vcl/Forms.h>
#include <vcl/ImageView.h>
#include <vcl/MPlayer.h>
#include <vcl/Menus.h>
#include <vcl/ShellLaunch.h>
#include <vcl/Spin.h>
#include <vcl/StdCtrls.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace maker {

class TSubForm;

struct TMakerState {
    bool ProjectChanged = false;  // unsaved changes
    bool ProjectOpened = false;   // a project file was opened in this run
    bool SaverCreated = false;    // a Create succeeded in this run
    bool SoundPlaying = false;    // a sound test (or a preview's sound) is playing
    // What the sound buttons offer besides Stop, which SoundPlaying decides
    // (UpdateSoundButtons): Test once a sound was chosen (it stays after the
    // sound is deleted, and then says that no file is chosen), Delete after
    // the sound's name or the image size changed, or a test stopped.
    bool SoundTestOffered = false;
    bool SoundDeleteOffered = false;
};

// The caption of the form and the caption once the maker has started.
inline constexpr std::string_view kMainFormCaption = "Lumora 2.0";
inline constexpr std::string_view kMakerVersionCaption = "Lumora 2.0.12";

class TMainForm : public vcl::TForm {
public:
    explicit TMainForm(rtl::TComponent* owner);
    ~TMainForm() override;

    // --- maker state --------------------------------------------------------
    TMakerState State;
    std::string DefaultResultFolder;

    // The options dialog (not owned): its events mark the project changed and
    // enable this window again when it closes.
    void SetOptionsForm(TSubForm* subForm);
    TSubForm* SubForm = nullptr;

    // --- components, in form order ------------------------------------------
    vcl::TMainMenu* LumMainMenu = nullptr;
    vcl::TMenuItem* File1 = nullptr;
    vcl::TMenuItem* mNewItem = nullptr;
    vcl::TMenuItem* mOpenItem = nullptr;
    vcl::TMenuItem* mSaveItem = nullptr;
    vcl::TMenuItem* mExitItem = nullptr;
    vcl::TMenuItem* Help1 = nullptr;
    vcl::TMenuItem* About = nullptr;

    vcl::TPageControl* MainPageControl = nullptr;
    vcl::TTabSheet* Step1Tab = nullptr;
    vcl::TTabSheet* Step2Tab = nullptr;
    vcl::TTabSheet* Step3Tab = nullptr;

    // Step 1
    vcl::TGroupBox* GroupBox7 = nullptr;
    vcl::TStaticText* StaticText14 = nullptr;
    vcl::TEdit* EDTitle = nullptr;
    vcl::TStaticText* StaticText5 = nullptr;
    vcl::TCheckBox* PreviewImageCheckBox = nullptr;
    vcl::TSpeedButton* AddResourcesButton = nullptr;
    vcl::TSpeedButton* RemoveResourcesButton = nullptr;
    vcl::TLabel* Label2 = nullptr;
    vcl::TPanel* ResourcesPanel = nullptr;
    vcl::TNotebook* ResourcesNotebook = nullptr;
    vcl::TImageView* PreviewAdvImage = nullptr;
    vcl::TListBox* ResourcesListBox = nullptr;
    vcl::TFileListBox* DeleteFileListBox = nullptr;
    vcl::TMediaPlayer* SaverMediaPlayer = nullptr;
    vcl::TBevel* Bevel1 = nullptr;
    vcl::TBitBtn* Step1BackButton = nullptr;
    vcl::TBitBtn* Step1NextButton = nullptr;
    vcl::TButton* Step1CancelButton = nullptr;

    // Step 2
    vcl::TGroupBox* GroupBox3 = nullptr;
    vcl::TStaticText* StaticText2 = nullptr;
    vcl::TGroupBox* SoundGroup = nullptr;
    vcl::TLabel* Label1 = nullptr;
    vcl::TStaticText* StaticText1 = nullptr;
    vcl::TEdit* EDSoundName = nullptr;
    vcl::TSpeedButton* SoundsAddButton = nullptr;
    vcl::TSpeedButton* SoundsPlayButton = nullptr;
    vcl::TSpeedButton* SoundsStopButton = nullptr;
    vcl::TSpeedButton* SoundDeleteButton = nullptr;
    vcl::TGroupBox* GroupBox1 = nullptr;
    vcl::TStaticText* StaticText3 = nullptr;
    vcl::TComboBox* ImageSizeComboBox = nullptr;
    vcl::TStaticText* StaticText15 = nullptr;
    vcl::TSpinEdit* SpIntervals = nullptr;
    vcl::TStaticText* StaticText16 = nullptr;
    vcl::TGroupBox* GroupBox2 = nullptr;
    vcl::TStaticText* StaticText4 = nullptr;
    vcl::TRadioButton* rbNormalize = nullptr;
    vcl::TRadioButton* rbRandomize = nullptr;
    vcl::TGroupBox* GroupBox8 = nullptr;
    vcl::TStaticText* StaticText17 = nullptr;
    vcl::TSpeedButton* BackgroundColorButton = nullptr;
    vcl::TShape* ShBackgroundColor = nullptr;
    vcl::TSpeedButton* TransitionButton = nullptr;
    vcl::TSpeedButton* AuthorInfoButton = nullptr;
    vcl::TBevel* Bevel2 = nullptr;
    vcl::TBitBtn* Step2BackButton = nullptr;
    vcl::TBitBtn* Step2NextButton = nullptr;
    vcl::TButton* Step2CancelButton = nullptr;

    // Step 3
    vcl::TGroupBox* GroupBox5 = nullptr;
    vcl::TSpeedButton* bSaverPreview = nullptr;
    vcl::TStaticText* StaticText11 = nullptr;
    vcl::TGroupBox* GroupBox6 = nullptr;
    vcl::TStaticText* StaticText12 = nullptr;
    vcl::TRadioButton* rbInternet = nullptr;
    vcl::TStaticText* StaticText13 = nullptr;
    vcl::TEdit* EDResultFile = nullptr;
    vcl::TSpeedButton* OpenDirectoryDialogButton = nullptr;
    vcl::TSpeedButton* bSaverCreate = nullptr;
    vcl::TStaticText* StaticText6 = nullptr;
    vcl::TProgressBar* CreateProgressBar = nullptr;
    vcl::TBevel* Bevel3 = nullptr;
    vcl::TBitBtn* Step3BackButton = nullptr;
    vcl::TBitBtn* Step3NextButton = nullptr;
    vcl::TButton* Step3CancelButton = nullptr;

    // Without a place on the screen
    mpegplay::TMPEGPlayer* Mpeg3Player = nullptr;
    vcl::TColorDialog* BackgroundColorDialog = nullptr;
    vcl::TOpenDialog* ProjectOpenDialog = nullptr;
    vcl::TOpenPictureDialog* ResourcesOpenPictureDialog = nullptr;
    vcl::TOpenDialog* SoundsOpenDialog = nullptr;
    vcl::TSaveDialog* ResultSaveDialog = nullptr;

    // The install driver and the three files a Create packs: the screensaver,
    // its media file and the uninstaller. The form also owns one path
    // specifier of each standard kind (psBDEDLL ... psWindow).
    kit::TSaverInstall* lumInstall = nullptr;
    kit::TInstallFile* InstallFile = nullptr;
    kit::TInstallFile* InstallFile3 = nullptr;
    kit::TUninstallEXE* UninstallEXE = nullptr;

    // --- start-up and ending --------------------------------------------------
    // The start-up steps, each on its own: a failing step is reported through
    // the application's error display and the others still run.
    void FormCreate(rtl::TObject* sender);
    // Asks about unsaved changes (Cancel keeps the window), then unloads the
    // decoder library when it is loaded and lets the window go.
    void FormClose(rtl::TObject* sender, vcl::TCloseAction& action);
    void mExitItemClick(rtl::TObject* sender);
    void AboutClick(rtl::TObject* sender);

    // --- wizard ----------------------------------------------------------------
    // Serves the Back and Next buttons of the three pages: each moves one page
    // along the wizard; any other sender changes nothing.
    void Step1NextButtonClick(rtl::TObject* sender);
    void MainPageControlChange(rtl::TObject* sender);

    void EDTitleChange(rtl::TObject* sender);
    void EDTitleClick(rtl::TObject* sender);
    void EDTitleExit(rtl::TObject* sender);

    void AddResourcesButtonClick(rtl::TObject* sender);
    void RemoveResourcesButtonClick(rtl::TObject* sender);
    void ResourcesListBoxClick(rtl::TObject* sender);
    void PreviewImageCheckBoxClick(rtl::TObject* sender);

    void SoundsAddButtonClick(rtl::TObject* sender);
    void SoundsPlayButtonClick(rtl::TObject* sender);
    void SoundsStopButtonClick(rtl::TObject* sender);
    void SoundDeleteButtonClick(rtl::TObject* sender);
    void EDSoundNameChange(rtl::TObject* sender);
    void Mpeg3PlayerPlayEnd(rtl::TObject* sender);
    void SaverMediaPlayerNotify(rtl::TObject* sender);
    // A sound began to play (a test, or a preview's sound): Test and Delete
    // are withdrawn until it stops.
    void SoundStarted();
    // Enables Test, Stop and Delete from the sound state in State.
    void UpdateSoundButtons();

    void SpIntervalsChange(rtl::TObject* sender);
    void BackgroundColorButtonClick(rtl::TObject* sender);
    void TransitionButtonClick(rtl::TObject* sender);
    void AuthorInfoButtonClick(rtl::TObject* sender);

    void OpenDirectoryDialogButtonClick(rtl::TObject* sender);
    // The project check, then StartPreview.
    void bSaverPreviewClick(rtl::TObject* sender);
    // Opens a new full-screen preview of the project with its sound.
    void StartPreview();
    // Create: the checks, the build in the build folder, the copy to the
    // result file and the report (SaverCreate.cpp).
    void bSaverCreateClick(rtl::TObject* sender);
    // 1: the hourglass, 0: the default cursor; other values change nothing.
    void SetBusyCursor(int busy);

    // --- Create's steps (SaverBuild.cpp) -----------------------------------------
    // Each step works in `folder`, the user's build folder (with a trailing
    // backslash).
    // Points the three install files at the screensaver `saverName`.scr, its
    // media file and the uninstaller in `folder`, and the driver's build at
    // naming them as lying in the shared build folder.
    void PrepareInstallFiles(std::string_view saverName, const std::string& folder);
    // Removes every file that Create writes for `saverName` and finds in
    // `folder` already, so that this Create makes each anew; false when one
    // cannot be removed.
    bool RemoveStaleBuildFiles(const std::string& folder, std::string_view saverName);
    // The folder this Create builds in: the user's own, emptied of the files
    // of RemoveStaleBuildFiles, or, when it cannot serve, one of a fresh name
    // (TUserBuildFolder). Throws rtl::EFCreateError when there is none.
    TUserBuildFolder OpenBuildFolder(std::string_view saverName);
    // Writes the player, the loader, the setup engine and the uninstaller the
    // maker carries into `folder`.
    void ExtractBuildPrograms(std::string_view saverName, const std::string& folder);
    // Writes the media file of `project` as `saverName`.smf in `folder`.
    void WriteMediaFile(std::string_view saverName, const project::ProjectData& project, const std::string& folder);
    // The driver's build of the self-extracting setup in `folder`, carrying `trimmedTitle`.
    void BuildSaverSetup(std::string_view trimmedTitle, const std::string& folder);
    // Whether a file or folder is this user's own (a project's folder);
    // Windows' owner unless a test replaces it.
    std::function<bool(const std::string& path)> IsUsersOwn = MadeByThisUser;
    // The system behind the user's build folder; Windows unless a test replaces it.
    TBuildFolderSystem BuildFolderSystem = WindowsBuildFolderSystem();
    // Deletes the plain files of `folder` that `wrote` names (no other file).
    void ClearWorkFolder(std::string_view folder, const std::vector<std::string>& wrote);
    // The plain files of `folder`, by name (DeleteFileListBox's listing).
    std::vector<std::string> ListWorkFolder(std::string_view folder);
    // Whether the file written for the chosen result path ends with a
    // self-extracting setup's trailer.
    bool HasSelfExtractTrailer(std::string_view chosenPath);
    // Opens the folder in Explorer (by Explorer's full path), through ShellLaunch.
    void ShowResultFolder(std::string_view folder);
    // How the result folder is opened; the shell unless a test replaces it.
    vcl::TShellLaunch ShellLaunch = vcl::ShellExecuteLaunch;
    // True while a Create runs.
    bool Creating() const noexcept { return creating_; }

    // --- projects ------------------------------------------------------------
    void mNewItemClick(rtl::TObject* sender);
    void mOpenItemClick(rtl::TObject* sender);
    void mSaveItemClick(rtl::TObject* sender);
    // Serves the three Cancel buttons.
    void Step1CancelButtonClick(rtl::TObject* sender);

    // The project the controls hold now.
    project::ProjectData CurrentProject() const;
    // The project in the controls, kept as the header that WriteProjectFile writes.
    project::ProjectData GatherProject();
    // The project a New starts with.
    project::ProjectData NewProject() const;
    // With the overwrite question and the confirmation; false when nothing
    // was saved (the title cannot name a file, or the overwrite was declined).
    bool SaveProject(std::string_view title);
    // Without question or message (an existing file is replaced).
    void SaveProjectQuietly(std::string_view title);
    void WriteProjectFile(std::string_view path);
    // The gathered project with the picture list of the moment.
    project::ProjectData ProjectToWrite() const;
    // Runs the open dialog and loads the chosen file; false on cancel.
    bool OpenProject();
    // Reads the file into the controls (marks ProjectOpened); a file that
    // cannot be read leaves them as they were. A sound the screensaver could
    // not play is named with its reason and left out: false then, true when
    // the controls hold the project as stored.
    bool LoadProject(std::string_view path);
    // Sets the controls to NewProject (clears ProjectOpened).
    void ResetProject();
    // Whether the project may be used for `use`; shows why not (ProjectCompleteMessages).
    bool CheckProjectComplete(TProjectUse use);
    // A command that the title keeps from going on: `problem` is said unless
    // it was said since the title last changed (a beep then), and the title
    // is brought in front, selected, to be corrected.
    void RefuseTitleForCommand(const std::string& problem);

    // The title as typed.
    std::string Title() const;

    // The unsaved-changes question of the ending commands: true when the
    // maker may end (nothing changed, No, or Yes with a valid project).
    bool AskToEndWithChanges();

    // The project as last gathered (GatherProject); WriteProjectFile writes
    // it with the picture list of the moment.
    project::ProjectData Header;

    // Closes the main window, which ends the program. Tests replace it.
    virtual void CloseMainWindow();

protected:
    void CreateComponents() override;
    void CreateParams(vcl::TCreateParams& params) override;

private:
    // Where a project comes from when it is put into the controls.
    enum class TProjectSource {
        New,   // New: the preview box ticked, ProjectOpened cleared, the preview picture left as it is
        File,  // a project file: ProjectOpened set, a sound test ended first, the first picture shown
    };
    // Sets every control of the project, in the order in which their events
    // are to run.
    void ApplyProject(const project::ProjectData& project, TProjectSource source);
    // The page that a Back or Next button leads to, or nothing.
    vcl::TTabSheet* StepTarget(const rtl::TObject* sender) const;

    void BuildMenu();
    void BuildStep1();
    void BuildStep2();
    void BuildStep3();
    void BuildHiddenComponents();
    void BuildInstallComponents();
    void BuildStepButtons(vcl::TTabSheet* sheet, int cancelLeft, vcl::TBevel*& bevel, vcl::TBitBtn*& back,
                          vcl::TBitBtn*& next, vcl::TButton*& cancel, std::string_view prefix);

    // The folder the decoder library is loaded from: `programFolder` when it
    // holds the library, else the user's own folder with the carried copy.
    TDecoderLibrary ExtractMpegDll(const std::string& programFolder);
    void MakeRootFolders();
    void MakeWorkFolder();
    // Runs one step of the start-up or the ending; a failure is shown through
    // the application's error display and the next step runs.
    template <typename Step>
    void RunGuarded(Step&& step);

    // Shows line `index` of the list as the list's selection without raising
    // the list's click handler (its own handler does the showing).
    void SelectPictureQuietly(int index);
    // The supported-picture test of a listed line: show it (or clear) and mark
    // the project changed; otherwise "To be constructed...".
    void ShowListedPicture(int index);
    // A running sound test ends before the sound is replaced.
    void StopSoundTestIfPlaying();
    void AssignSound(const std::string& fileName);
    void ShowOptionsDialog(vcl::TTabSheet* sheet);

    // The checks before a Create writes anything; false when it must not run
    // (the reason was shown). A sound file that is gone is left out of the
    // show only when the user agrees.
    bool CheckCreateAllowed(const project::ProjectData& project);
    // The result's folder exists and takes a new file; otherwise says which
    // folder and why.
    bool CheckResultFolder(const std::string& resultFile);
    // Whether the file at the result path may be replaced without a question:
    // this project's last Create wrote it, or the user chose it in the Save As
    // dialog, which asked.
    bool MayReplaceResultQuietly(const std::string& resultFile, std::string_view title) const;
    // Every picture and sound path of `project` fits a project file whole;
    // otherwise names those that do not, after `lead`.
    bool CheckPathsStorable(const project::ProjectData& project, std::string_view lead);
    // The wizard's inputs, the menu and the Create button, off while a Create runs.
    void SetCreateInputsEnabled(bool enabled);

    // Shows `message` about the title unless it was said since the title
    // last changed; true when it was shown now.
    bool SayAboutTitle(const std::string& message);
    // Whether the title lost the focus to another window than this one and
    // its controls (a file dialog, the options dialog, another program).
    bool TitleLeftForAnotherWindow() const;
    // Step 1 in front and the title focused with its text selected.
    void ShowTitleToCorrect();

    // Ends the maker after its question was answered (no second question).
    void EndMaker();
    void MakeProjectFolder(std::string_view title);

    bool ending_ = false;        // the window is closing by the Cancel buttons or Exit
    bool creating_ = false;      // a Create runs
    std::string createdResult_;    // the result file a Create of this run wrote last
    std::string createdTitle_;     // and the title of the project it was written for
    std::string confirmedResult_;  // an existing file the Save As dialog asked about and the user chose
    std::string saidAboutTitle_;   // the refusal or warning said about the title since it last changed
};

}  // namespace maker
