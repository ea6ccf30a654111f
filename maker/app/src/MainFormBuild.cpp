// TMainForm: the window and its controls, built in form order.
#include <maker/MainForm.h>
#include <maker/SaverNames.h>
#include <maker/SubForm.h>

#include <kit/cmp_TPathSpecifier.h>

#include "FormBuild.h"
#include "Glyphs.h"

namespace maker {

namespace {

// Each item is owned by `owner`, which frees it, but hangs under `parent` in the menu; the order
// of the calls is the order of the items, so File's entries appear as New, Open, Save, Exit.
vcl::TMenuItem* MakeItem(rtl::TComponent* owner, vcl::TMenuItem& parent, std::string_view name,
                         std::string_view caption)
{
    auto* item = new vcl::TMenuItem(owner);
    item->SetName(name);
    item->SetCaption(caption);
    parent.Add(item);
    return item;
}

// A square tool button of `size` pixels whose hint is always shown; `flat` drops the raised frame
// until the pointer is over it, and the glyph is drawn into the button itself.
vcl::TSpeedButton* MakeToolButton(rtl::TComponent* owner, vcl::TWinControl* parent, std::string_view name, int left,
                                  int top, int size, std::string_view hint, TGlyphKind glyph, bool flat)
{
    auto* button = Make<vcl::TSpeedButton>(owner, parent, name, left, top, size, size);
    button->SetHint(hint);
    button->ShowHint = true;
    button->SetFlat(flat);
    DrawGlyph(*button, glyph);
    return button;
}

}  // namespace

// Builds nothing itself; the controls are made in CreateComponents.
TMainForm::TMainForm(rtl::TComponent* owner) : vcl::TForm(owner) {}

TMainForm::~TMainForm()
{
    // Marked first: the focus leaving the title while the controls go is no
    // user's leaving, and the players go while the form is whole.
    Destroying();
    DestroyComponents();
}

// Only a top-level window, one with neither a parent control nor a parent window handle, gets the
// fixed class name "TMainForm"; a form placed inside another keeps the class name the base class
// chose.
void TMainForm::CreateParams(vcl::TCreateParams& params)
{
    vcl::TForm::CreateParams(params);
    if (!Parent() && !ParentWindow())
        params.ClassName = L"TMainForm";
}

// The order matters: the page control and its three pages exist before BuildStep1 to BuildStep3,
// which use Step1Tab to Step3Tab as parents, and BuildInstallComponents comes after the dialogs
// and players; OnCreate and OnClose are set last, once every control their handlers touch is in
// place.
void TMainForm::CreateComponents()
{
    vcl::TForm::CreateComponents();
    SetName("MainForm");
    SetCaption(kMainFormCaption);
    // The client area is 617 x 329; the page control below, at top 6 and 321 high, ends at 327,
    // inside it.
    SetClientSize(617, 329);
    Position = vcl::poScreenCenter;
    SetBorderStyle(vcl::bsSingle);
    // A single border and no maximize box keep the window at this fixed size.
    SetBorderIcons(vcl::biSystemMenu | vcl::biMinimize);

    BuildMenu();

    MainPageControl = Make<vcl::TPageControl>(this, this, "MainPageControl", 0, 6, 617, 321);
    Step1Tab = MakePage(this, MainPageControl, "Step1Tab", "        Step 1 ( Images )        ");
    Step2Tab = MakePage(this, MainPageControl, "Step2Tab", "        Step 2 ( Options )        ");
    Step3Tab = MakePage(this, MainPageControl, "Step3Tab", "         Step 3 ( Create )         ");
    // Step 1 opens first; FormCreate selects it again when the form is created.
    MainPageControl->SetActivePage(Step1Tab);
    // Switching pages stops a running sound test through MainPageControlChange.
    MainPageControl->OnChange = [this](rtl::TObject* s) { MainPageControlChange(s); };

    BuildStep1();
    BuildStep2();
    BuildStep3();
    BuildHiddenComponents();
    BuildInstallComponents();

    // FormCreate sets the final caption, makes the folders and loads the MP3 decoder; FormClose
    // may refuse to close while Create runs or while changes are unsaved.
    OnCreate = [this](rtl::TObject* s) { FormCreate(s); };
    OnClose = [this](rtl::TObject* s, vcl::TCloseAction& a) { FormClose(s, a); };
}

void TMainForm::BuildMenu()
{
    LumMainMenu = new vcl::TMainMenu(this);
    LumMainMenu->SetName("LumMainMenu");
    // The spaces around the captions widen the top-level entries of the menu bar; the & marks the
    // Alt-key letter.
    File1 = MakeItem(this, LumMainMenu->Items(), "File1", "   &File   ");
    // Ctrl+F is set on the File item itself.
    File1->SetShortCut(vcl::ShortCut('F', vcl::ssCtrl));
    mNewItem = MakeItem(this, *File1, "mNewItem", "&New");
    mNewItem->OnClick = [this](rtl::TObject* s) { mNewItemClick(s); };
    mOpenItem = MakeItem(this, *File1, "mOpenItem", "&Open ...");
    mOpenItem->OnClick = [this](rtl::TObject* s) { mOpenItemClick(s); };
    mSaveItem = MakeItem(this, *File1, "mSaveItem", "&Save ...");
    mSaveItem->OnClick = [this](rtl::TObject* s) { mSaveItemClick(s); };
    mExitItem = MakeItem(this, *File1, "mExitItem", "E&xit");
    mExitItem->OnClick = [this](rtl::TObject* s) { mExitItemClick(s); };
    Help1 = MakeItem(this, LumMainMenu->Items(), "Help1", "   &Help   ");
    About = MakeItem(this, *Help1, "About", "About Lumora 2.0");
    About->OnClick = [this](rtl::TObject* s) { AboutClick(s); };
    // The menu is attached to the form only after all its items exist.
    SetMenu(LumMainMenu);
}

// Every step page gets the same row: a line at y 248 and Back, Next and Cancel at y 258, each 89 x
// 27; only Cancel's left edge differs (509, 504, 503 for steps 1 to 3). The new controls come back
// through the reference parameters.
void TMainForm::BuildStepButtons(vcl::TTabSheet* sheet, int cancelLeft, vcl::TBevel*& bevel, vcl::TBitBtn*& back,
                                 vcl::TBitBtn*& next, vcl::TButton*& cancel, std::string_view prefix)
{
    const std::string p(prefix);
    // The bevel's name takes the fifth character of `prefix`: "Step2" gives substr(4, 1) = "2" and
    // so "Bevel2"; a prefix shorter than four characters makes substr throw.
    bevel = Make<vcl::TBevel>(this, sheet, "Bevel" + p.substr(4, 1), 7, 248, 595, 2);
    bevel->SetShape(vcl::bsTopLine);
    back = Make<vcl::TBitBtn>(this, sheet, p + "BackButton", 312, 258, 89, 27);
    back->SetCaption("&Back");
    DrawGlyph(*back, TGlyphKind::ArrowLeft);
    next = Make<vcl::TBitBtn>(this, sheet, p + "NextButton", 400, 258, 89, 27);
    next->SetCaption("&Next");
    // blGlyphRight puts the right arrow after the caption, mirroring Back's left arrow before it.
    next->Layout = vcl::blGlyphRight;
    DrawGlyph(*next, TGlyphKind::ArrowRight);
    cancel = Make<vcl::TButton>(this, sheet, p + "CancelButton", cancelLeft, 258, 89, 27);
    cancel->SetCaption("&Cancel");
    // Cancel on every page calls Step1CancelButtonClick.
    cancel->OnClick = [this](rtl::TObject* s) { Step1CancelButtonClick(s); };
    // Back and Next share one handler, which asks StepTarget for the page by sender:
    // Step2BackButton gives Step1Tab, Step2NextButton gives Step3Tab, and Step1's Back or Step3's
    // Next give nullptr, so nothing changes.
    auto navigate = [this](rtl::TObject* s) { Step1NextButtonClick(s); };
    next->OnClick = navigate;
    back->OnClick = navigate;
}

void TMainForm::BuildStep1()
{
    vcl::TTabSheet* sheet = Step1Tab;
    GroupBox7 = Make<vcl::TGroupBox>(this, sheet, "GroupBox7", 7, 2, 595, 66);
    GroupBox7->SetCaption("   Title   ");
    StaticText14 = Make<vcl::TStaticText>(this, GroupBox7, "StaticText14", 15, 17);
    StaticText14->SetCaption("Enter your screen saver title ( Do not include the words 'Screen Saver' )");
    EDTitle = Make<vcl::TEdit>(this, GroupBox7, "EDTitle", 16, 35, 571, 22);
    // The prompt text is set before OnChange is hooked, so it does not run EDTitleChange and mark
    // the project changed.
    EDTitle->SetText(kTitlePrompt);
    EDTitle->TabStop = true;
    EDTitle->OnChange = [this](rtl::TObject* s) { EDTitleChange(s); };
    EDTitle->OnClick = [this](rtl::TObject* s) { EDTitleClick(s); };
    // Leaving the title runs its checks in EDTitleExit, which also sets the result path in
    // EDResultFile.
    EDTitle->OnExit = [this](rtl::TObject* s) { EDTitleExit(s); };

    StaticText5 = Make<vcl::TStaticText>(this, sheet, "StaticText5", 22, 78);
    StaticText5->SetCaption("Add images to your screen saver. ");
    PreviewImageCheckBox = Make<vcl::TCheckBox>(this, sheet, "PreviewImageCheckBox", 22, 91, 97, 16);
    PreviewImageCheckBox->SetCaption("Preview");
    // Checked before OnClick is assigned, so this default does not mark the project changed.
    PreviewImageCheckBox->SetChecked(true);
    PreviewImageCheckBox->OnClick = [this](rtl::TObject* s) { PreviewImageCheckBoxClick(s); };
    AddResourcesButton = Make<vcl::TSpeedButton>(this, sheet, "AddResourcesButton", 229, 80, 114, 25);
    AddResourcesButton->SetCaption("Insert Images");
    AddResourcesButton->SetHint("Add(Insert)");
    AddResourcesButton->ShowHint = true;
    AddResourcesButton->OnClick = [this](rtl::TObject* s) { AddResourcesButtonClick(s); };
    RemoveResourcesButton = Make<vcl::TSpeedButton>(this, sheet, "RemoveResourcesButton", 350, 80, 114, 25);
    RemoveResourcesButton->SetCaption("Delete Images");
    RemoveResourcesButton->SetHint("Delete");
    RemoveResourcesButton->ShowHint = true;
    RemoveResourcesButton->OnClick = [this](rtl::TObject* s) { RemoveResourcesButtonClick(s); };
    Label2 = Make<vcl::TLabel>(this, sheet, "Label2", 468, 85);
    Label2->SetCaption("( jpg,jpeg,bmp )");

    // A lowered panel frames a notebook whose single page "Images" holds the preview image;
    // notebook and image both fill their parents through alClient.
    ResourcesPanel = Make<vcl::TPanel>(this, sheet, "ResourcesPanel", 16, 108, 194, 133);
    ResourcesPanel->SetBevelOuter(vcl::bvLowered);
    ResourcesNotebook = Make<vcl::TNotebook>(this, ResourcesPanel, "ResourcesNotebook", 1, 1, 192, 131);
    ResourcesNotebook->SetAlign(vcl::alClient);
    vcl::TPage* imagesPage = ResourcesNotebook->AddPage("Images");
    PreviewAdvImage = Make<vcl::TImageView>(this, imagesPage, "PreviewAdvImage", 0, 0, 192, 131);
    PreviewAdvImage->SetAlign(vcl::alClient);

    ResourcesListBox = Make<vcl::TListBox>(this, sheet, "ResourcesListBox", 224, 108, 377, 134);
    ResourcesListBox->TabStop = true;
    ResourcesListBox->OnClick = [this](rtl::TObject* s) { ResourcesListBoxClick(s); };
    DeleteFileListBox = Make<vcl::TFileListBox>(this, sheet, "DeleteFileListBox", 0, 0, 10, 10);
    DeleteFileListBox->SetVisible(false);
    DeleteFileListBox->SetMask("*.*");
    DeleteFileListBox->SetFileType(vcl::ftNormal);

    // Made with an owner but no parent, since it is not shown; it plays the sounds that are not
    // MP3, and its OnNotify starts a stopped test sound again, so the test repeats until it is
    // stopped.
    SaverMediaPlayer = new vcl::TMediaPlayer(this);
    SaverMediaPlayer->SetName("SaverMediaPlayer");
    SaverMediaPlayer->OnNotify = [this](rtl::TObject* s) { SaverMediaPlayerNotify(s); };

    // After the shared buttons are built, Step 1's Back is disabled and its handler removed, as no
    // page comes before it, and Next is no default button, so Enter does not press it.
    BuildStepButtons(sheet, 509, Bevel1, Step1BackButton, Step1NextButton, Step1CancelButton, "Step1");
    Step1BackButton->SetEnabled(false);
    Step1BackButton->OnClick.Clear();
    Step1NextButton->SetDefault(false);
}

void TMainForm::BuildStep2()
{
    vcl::TTabSheet* sheet = Step2Tab;
    GroupBox3 = Make<vcl::TGroupBox>(this, sheet, "GroupBox3", 7, -1, 586, 33);
    StaticText2 = Make<vcl::TStaticText>(this, GroupBox3, "StaticText2", 12, 12);
    StaticText2->SetCaption(
        "You can skip this step !  Just click 'Step 3' or '&Next '.  Your screen saver will be created by default.");

    SoundGroup = Make<vcl::TGroupBox>(this, sheet, "SoundGroup", 7, 44, 586, 46);
    SoundGroup->SetCaption("   Sound ( mp3,wav,mid,rmi )   ");
    Label1 = Make<vcl::TLabel>(this, SoundGroup, "Label1", 62, 0);
    Label1->SetCaption("mp3");
    // It repeats "mp3" of the frame's caption, which it would overprint in
    // another place with this font: kept, but not shown.
    Label1->SetVisible(false);
    StaticText1 = Make<vcl::TStaticText>(this, SoundGroup, "StaticText1", 17, 20);
    StaticText1->SetCaption("Add sound to your screen saver. ");
    EDSoundName = Make<vcl::TEdit>(this, SoundGroup, "EDSoundName", 199, 15, 270, 23);
    // The sound name is not typed: it is filled by the Add button, and each change enables Delete
    // through EDSoundNameChange.
    EDSoundName->SetEnabled(false);
    EDSoundName->OnChange = [this](rtl::TObject* s) { EDSoundNameChange(s); };
    // The four tool buttons sit 26 pixels apart (476, 502, 528, 554) and are 25 wide, leaving one
    // pixel between them.
    SoundsAddButton = MakeToolButton(this, SoundGroup, "SoundsAddButton", 476, 14, 25, "Add", TGlyphKind::Add, true);
    SoundsAddButton->OnClick = [this](rtl::TObject* s) { SoundsAddButtonClick(s); };
    SoundsPlayButton =
        MakeToolButton(this, SoundGroup, "SoundsPlayButton", 502, 14, 25, "Test", TGlyphKind::Play, true);
    // Play, Stop and Delete start disabled; UpdateSoundButtons sets them from State afterwards.
    SoundsPlayButton->SetEnabled(false);
    SoundsPlayButton->OnClick = [this](rtl::TObject* s) { SoundsPlayButtonClick(s); };
    SoundsStopButton =
        MakeToolButton(this, SoundGroup, "SoundsStopButton", 528, 14, 25, "Stop", TGlyphKind::Stop, true);
    SoundsStopButton->SetEnabled(false);
    SoundsStopButton->OnClick = [this](rtl::TObject* s) { SoundsStopButtonClick(s); };
    SoundDeleteButton =
        MakeToolButton(this, SoundGroup, "SoundDeleteButton", 554, 14, 25, "Delete", TGlyphKind::Delete, true);
    SoundDeleteButton->SetEnabled(false);
    SoundDeleteButton->OnClick = [this](rtl::TObject* s) { SoundDeleteButtonClick(s); };

    GroupBox1 = Make<vcl::TGroupBox>(this, sheet, "GroupBox1", 7, 100, 586, 42);
    GroupBox1->SetCaption("   Size && Intervals   ");
    StaticText3 = Make<vcl::TStaticText>(this, GroupBox1, "StaticText3", 125, 17);
    StaticText3->SetCaption("Image Size");
    ImageSizeComboBox = Make<vcl::TComboBox>(this, GroupBox1, "ImageSizeComboBox", 199, 13, 85, 22);
    // The list offers the two size choices, and the box starts on the original size.
    ImageSizeComboBox->Items().Add(std::string(kImageSizeOriginal));
    ImageSizeComboBox->Items().Add(std::string(kImageSizeFitToScreen));
    ImageSizeComboBox->SetText(kImageSizeOriginal);
    ImageSizeComboBox->TabStop = true;
    ImageSizeComboBox->OnChange = [this](rtl::TObject* s) { EDSoundNameChange(s); };
    StaticText15 = Make<vcl::TStaticText>(this, GroupBox1, "StaticText15", 303, 17);
    StaticText15->SetCaption("Intervals");
    SpIntervals = Make<vcl::TSpinEdit>(this, GroupBox1, "SpIntervals", 354, 13, 63, 23);
    // Five seconds by default; SpIntervalsChange turns any value below 1 into 0.
    SpIntervals->SetValue(5);
    SpIntervals->TabStop = true;
    SpIntervals->OnChange = [this](rtl::TObject* s) { SpIntervalsChange(s); };
    StaticText16 = Make<vcl::TStaticText>(this, GroupBox1, "StaticText16", 425, 17);
    StaticText16->SetCaption("Seconds");

    GroupBox2 = Make<vcl::TGroupBox>(this, sheet, "GroupBox2", 7, 152, 378, 38);
    GroupBox2->SetCaption("   Sequence  ");
    StaticText4 = Make<vcl::TStaticText>(this, GroupBox2, "StaticText4", 17, 15);
    StaticText4->SetCaption("Check order to your screen saver. ");
    rbNormalize = Make<vcl::TRadioButton>(this, GroupBox2, "rbNormalize", 210, 14, 75, 17);
    rbNormalize->SetCaption("Normalize");
    // Both radio buttons share GroupBox2, so checking one unchecks the other; Normalize is the
    // default.
    rbNormalize->SetChecked(true);
    rbRandomize = Make<vcl::TRadioButton>(this, GroupBox2, "rbRandomize", 288, 14, 80, 17);
    rbRandomize->SetCaption("Randomize");

    GroupBox8 = Make<vcl::TGroupBox>(this, sheet, "GroupBox8", 392, 152, 201, 38);
    GroupBox8->SetCaption("   Background Color   ");
    StaticText17 = Make<vcl::TStaticText>(this, GroupBox8, "StaticText17", 17, 15);
    StaticText17->SetCaption("Set background color");
    BackgroundColorButton = MakeToolButton(this, GroupBox8, "BackgroundColorButton", 143, 12, 21, "Background Color",
                                           TGlyphKind::Palette, false);
    BackgroundColorButton->OnClick = [this](rtl::TObject* s) { BackgroundColorButtonClick(s); };
    ShBackgroundColor = Make<vcl::TShape>(this, GroupBox8, "ShBackgroundColor", 170, 13, 20, 20);
    // The swatch starts black; BackgroundColorButtonClick opens the colour dialog on this brush
    // colour and writes the chosen one back here.
    ShBackgroundColor->Brush().SetColor(vcl::clBlack);

    TransitionButton = Make<vcl::TSpeedButton>(this, sheet, "TransitionButton", 206, 209, 134, 25);
    TransitionButton->SetCaption("Transitions");
    TransitionButton->OnClick = [this](rtl::TObject* s) { TransitionButtonClick(s); };
    AuthorInfoButton = Make<vcl::TSpeedButton>(this, sheet, "AuthorInfoButton", 345, 209, 134, 25);
    AuthorInfoButton->SetCaption("Author Information");
    AuthorInfoButton->OnClick = [this](rtl::TObject* s) { AuthorInfoButtonClick(s); };

    BuildStepButtons(sheet, 504, Bevel2, Step2BackButton, Step2NextButton, Step2CancelButton, "Step2");
}

void TMainForm::BuildStep3()
{
    vcl::TTabSheet* sheet = Step3Tab;
    GroupBox5 = Make<vcl::TGroupBox>(this, sheet, "GroupBox5", 7, 7, 586, 66);
    GroupBox5->SetCaption("   Preview   ");
    // Click and double-click both run bSaverPreviewClick, which previews only when
    // CheckProjectComplete passes.
    bSaverPreview = Make<vcl::TSpeedButton>(this, GroupBox5, "bSaverPreview", 16, 26, 94, 25);
    bSaverPreview->SetCaption("Click here");
    bSaverPreview->OnClick = [this](rtl::TObject* s) { bSaverPreviewClick(s); };
    bSaverPreview->OnDblClick = [this](rtl::TObject* s) { bSaverPreviewClick(s); };
    StaticText11 = Make<vcl::TStaticText>(this, GroupBox5, "StaticText11", 118, 30);
    StaticText11->SetCaption("to &preview your screen saver before create !");

    GroupBox6 = Make<vcl::TGroupBox>(this, sheet, "GroupBox6", 7, 85, 586, 153);
    GroupBox6->SetCaption("   Create ( Final Step )   ");
    StaticText12 = Make<vcl::TStaticText>(this, GroupBox6, "StaticText12", 15, 27);
    StaticText12->SetCaption("The file type for distribution.");
    rbInternet = Make<vcl::TRadioButton>(this, GroupBox6, "rbInternet", 174, 27, 177, 17);
    rbInternet->SetCaption("Internet ( Single EXE file )");
    // The only choice in this group, checked from the start.
    rbInternet->SetChecked(true);
    StaticText13 = Make<vcl::TStaticText>(this, GroupBox6, "StaticText13", 15, 55);
    StaticText13->SetCaption(
        "The screen savers you created will automatically be saved in the following directory. You can change it");
    EDResultFile = Make<vcl::TEdit>(this, GroupBox6, "EDResultFile", 15, 75, 530, 22);
    // Disabled: the path changes only through the folder button and the title's checks, starting
    // at project::kDefaultResultPath.
    EDResultFile->SetEnabled(false);
    EDResultFile->SetText(project::kDefaultResultPath);
    OpenDirectoryDialogButton =
        MakeToolButton(this, GroupBox6, "OpenDirectoryDialogButton", 552, 74, 25, "Open", TGlyphKind::Folder, false);
    OpenDirectoryDialogButton->OnClick = [this](rtl::TObject* s) { OpenDirectoryDialogButtonClick(s); };
    bSaverCreate = Make<vcl::TSpeedButton>(this, GroupBox6, "bSaverCreate", 16, 111, 95, 25);
    bSaverCreate->SetCaption("Click here");
    bSaverCreate->OnClick = [this](rtl::TObject* s) { bSaverCreateClick(s); };
    bSaverCreate->OnDblClick = [this](rtl::TObject* s) { bSaverCreateClick(s); };
    StaticText6 = Make<vcl::TStaticText>(this, GroupBox6, "StaticText6", 118, 115);
    StaticText6->SetCaption("to &create !");
    CreateProgressBar = Make<vcl::TProgressBar>(this, GroupBox6, "CreateProgressBar", 183, 112, 393, 23);
    CreateProgressBar->SetRange(0, 100);

    BuildStepButtons(sheet, 503, Bevel3, Step3BackButton, Step3NextButton, Step3CancelButton, "Step3");
    // Step 3 is the last page, so its Next is disabled; StepTarget would return nullptr for it
    // anyway.
    Step3NextButton->SetEnabled(false);
}

void TMainForm::BuildHiddenComponents()
{
    // The MP3 player is not shown. It does not play on open (AutoPlay is false), uses a timer
    // frequency of 500, runs at the lowest priority and writes to the wave mapper; StartPos and
    // EndPos are 0 here, and SoundsPlayButtonClick sets EndPos to the stream's length after Open.
    Mpeg3Player = new mpegplay::TMPEGPlayer(this);
    Mpeg3Player->SetName("Mpeg3Player");
    Mpeg3Player->Seekable = true;
    Mpeg3Player->FromStream = false;
    Mpeg3Player->SetPlayerPriority(mpegplay::TPlayPriority::Lowest);
    Mpeg3Player->UseTimer = true;
    Mpeg3Player->SetTimerFreq(500);
    Mpeg3Player->AutoPlay = false;
    Mpeg3Player->SetOutputDevice(mpegplay::TOutputDevice::wavemapper);
    Mpeg3Player->StartPos = 0;
    Mpeg3Player->EndPos = 0;
    // When an MP3 test ends, Mpeg3PlayerPlayEnd restarts it, so it repeats until it is stopped.
    Mpeg3Player->OnPlayEnd = [this](rtl::TObject* s) { Mpeg3PlayerPlayEnd(s); };

    BackgroundColorDialog = new vcl::TColorDialog(this);
    BackgroundColorDialog->SetName("BackgroundColorDialog");

    ProjectOpenDialog = new vcl::TOpenDialog(this);
    ProjectOpenDialog->SetName("ProjectOpenDialog");
    ProjectOpenDialog->Title = "Project file open";
    ProjectOpenDialog->Filter = "Screen Saver Project File (*.spr)|*.spr";
    // The open dialogs start in the maker's root folder, which FormCreate makes if it is missing.
    ProjectOpenDialog->InitialDir = std::string(kRootFolder);

    ResourcesOpenPictureDialog = new vcl::TOpenPictureDialog(this);
    ResourcesOpenPictureDialog->SetName("ResourcesOpenPictureDialog");
    ResourcesOpenPictureDialog->Title = "Oepn Images...";
    // Several pictures can be chosen at once; AddResourcesButtonClick walks the Files list and
    // refuses those that PictureFileProblem names.
    ResourcesOpenPictureDialog->Options = vcl::ofHideReadOnly | vcl::ofAllowMultiSelect;
    ResourcesOpenPictureDialog->Filter =
        "All (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|JPEG Image File (*.jpg)|*.jpg|JPEG Image File "
        "(*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp";
    ResourcesOpenPictureDialog->InitialDir = std::string(kRootFolder);

    SoundsOpenDialog = new vcl::TOpenDialog(this);
    SoundsOpenDialog->SetName("SoundsOpenDialog");
    // Each filter is pairs of description and pattern separated by |, with ; joining several
    // patterns.
    SoundsOpenDialog->Filter =
        "All (*.mp3;*.mid;*.rmi;*.wav)|*.mp3;*.mid;*.rmi;*wav|mp3 Sound File (*.mp3)|*.mp3|MIDI Sound File "
        "(*.mid)|*.mid|RMI Sound File (*.rmi)|*.rmi|WAVE Sound File (*.wav)|*.wav";

    ResultSaveDialog = new vcl::TSaveDialog(this);
    ResultSaveDialog->SetName("ResultSaveDialog");
    ResultSaveDialog->Title = "Save As ...";
    // A name typed without an extension gets .exe.
    ResultSaveDialog->DefaultExt = "exe";
    // An existing file is replaced only after the dialog's own question.
    ResultSaveDialog->Options |= vcl::ofOverwritePrompt;
    ResultSaveDialog->InitialDir = std::string(kRootFolder);
}

void TMainForm::BuildInstallComponents()
{
    // The form is being loaded: the settings below are stored as they are,
    // and the driver reads the command line once the form is complete
    // (-b builds a setup titled "SaverName"; nothing installs by itself).
    for (kit::TPathSpecifierClass specifier : kit::StandardSpecifierClasses())
        kit::EnsurePathSpecifier(specifier, this, false);

    // The standard path specifiers were ensured for this form above, so the StandardSpecifier
    // lookups here and below find them.
    lumInstall = new kit::TSaverInstall(this);
    lumInstall->SetName("lumInstall");
    lumInstall->SetUseLoadingProgram(true);
    lumInstall->RunAutomatic = false;
    lumInstall->SetReboot(false);
    // Files go under the system specifier's folder, in the sub-path "\\MyApplication" set two
    // lines down.
    lumInstall->SetDestDirType(kit::StandardSpecifier(kit::ClassOf<kit::TpsSystem>(), this));
    lumInstall->SetDistributeType(kit::dtTraditional);
    lumInstall->SetDestDir("\\MyApplication");
    lumInstall->SetGroupName("Main");
    lumInstall->SetHideMainForm(false);
    lumInstall->SetAutoMaximizeWindow(false);
    lumInstall->SetTag(1);
    lumInstall->Information().CompanyName = "Orwen's Associates";
    lumInstall->Information().ProductName = "Lumora Screen Saver";
    lumInstall->Information().Version = "2.01";
    lumInstall->BuildInfo().BuildDirectory = "c:\\build";
    lumInstall->BuildInfo().OCXName = "MySetup";
    lumInstall->BuildInfo().SignCode = false;
    lumInstall->BuildInfo().URLPath = "https://www.example.com/lumora/";

    // Files placed in the container take both their archive name and their destination from the
    // container, through these two specifiers.
    kit::TCustomPathSpecifier* inContainerArchive =
        kit::StandardSpecifier(kit::ClassOf<kit::TpsContainerArchiveFile>(), this);
    kit::TCustomPathSpecifier* inContainerDest = kit::StandardSpecifier(kit::ClassOf<kit::TpsContainerDestDir>(), this);
    // Wires one install file into lumInstall: its name, its place in the order, its stored unique
    // ID and the two container specifiers; it captures by reference, which holds because it is
    // only called inside this function.
    auto place = [&](kit::TCustomInstallFile* file, std::string_view name, int order, int uniqueID) {
        file->SetName(name);
        file->SetContainer(lumInstall);
        file->SetOrder(order);
        file->SetStoredUniqueID(uniqueID);
        file->SetArchiveFileType(inContainerArchive);
        file->SetDestDirType(inContainerDest);
    };
    // Three files in order 0, 1, 2 with stored IDs 1, 0 and 5; the uninstaller comes last.
    InstallFile = new kit::TInstallFile(this);
    place(InstallFile, "InstallFile", 0, 1);
    InstallFile3 = new kit::TInstallFile(this);
    place(InstallFile3, "InstallFile3", 1, 0);
    UninstallEXE = new kit::TUninstallEXE(this);
    place(UninstallEXE, "UninstallEXE", 2, 5);
    // Until Create names them for the saver it builds, the three files are
    // those of the saver "SaverName" in the user's own build folder: the
    // files a -b build packs.
    PrepareInstallFiles("SaverName", UserBuildFolder(UserSidText()));
}

}  // namespace maker
