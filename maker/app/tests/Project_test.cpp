// The project commands on the main window: Save with its questions, Open,
// New, the Cancel buttons, and a project saved from the controls and opened
// again into them.
#include "MakerFixture.h"

#include <maker/ChosenFiles.h>
#include <maker/FileMessages.h>
#include <maker/FileOwner.h>

#include <project/ProjectFile.h>

#include <rtl/FileUtils.h>
#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>

#include <testsupport/OddFiles.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace makertest {
namespace {

// Adds FillProject to the shared fixture. The tests drive the main form and options window through
// their click handlers. Dialog answers are queued beforehand with dialogs.Answer and file choices
// with fileDialogs.ChooseFiles.
class ProjectTest : public MakerTest {
protected:
    // A project with a value of its own in every field.
    void FillProject(const std::string& title)
    {
        form->EDTitle->SetText(title);
        // The queued files are what the next file dialog returns. Three pictures give the file
        // three 96-byte records, as the size check after saving shows.
        fileDialogs.ChooseFiles({DataPath("img_quad.jpg"), DataPath("img_quad24.bmp"), DataPath("img_gray.jpg")});
        form->AddResourcesButtonClick(form->AddResourcesButton);
        fileDialogs.ChooseFiles({DataPath("mp3_tone.mp3")});
        form->SoundsAddButtonClick(form->SoundsAddButton);
        // Alternate ticks make a transition that is shifted or swapped in the file show up on
        // reopening.
        const auto boxes = options->TransitionsInFileOrder();
        for (std::size_t i = 0; i < boxes.size(); ++i)
            boxes[i]->SetChecked(i % 2 == 0);
        form->ImageSizeComboBox->SetText("Fit to screen");
        form->SpIntervals->SetValue(7);
        form->rbRandomize->SetChecked(true);
        // A colour with three different bytes, so swapped channels would not compare equal.
        form->ShBackgroundColor->Brush().SetColor(0x00123456);
        options->EDUrl->SetText("http://show.example.org/");
        options->EDCompanyName->SetText("Sea & Sun");
        options->EDCopyright->SetText("(c) 2026 Sea & Sun");
        // Set only to show that Open ignores it and derives the result path from the title.
        form->EDResultFile->SetText("D:\\elsewhere\\x.exe");
    }
};

TEST_F(ProjectTest, SavedProjectOpensWithEveryValue)
{
    // A unique title, with any leftover removed first, so an earlier run's file cannot bring up
    // the overwrite question.
    const std::string title = UniqueTitle("Sea Side");
    RemoveProject(title);
    FillProject(title);
    // Cleared so Shown() lists only what Save shows.
    dialogs.Clear();
    form->mSaveItemClick(form->mSaveItem);
    const std::string file = maker::ProjectFilePath(title);
    ASSERT_TRUE(rtl::FileExists(file));
    // The file grows by 96 bytes for each picture: 3 here, 2 and 1 in later tests.
    EXPECT_EQ(rtl::FileSize(file), 1352 + 3 * 96);
    // The confirmation holds a CRLF, then the full path of the .spr file inside the title's
    // folder.
    EXPECT_EQ(Shown(), (std::vector<std::string>{title + " project saved completed.\r\nC:\\Lumora\\" + title + "\\" +
                                                 title + ".spr"}));
    EXPECT_EQ(dialogs.Shown()[0].Kind, vcl::mtInformation);
    EXPECT_FALSE(form->State.ProjectChanged);

    // A fresh wizard opens it.
    // One install driver at a time: the old window goes before the new one.
    options.reset();
    form.reset();
    // A brand-new main form and options form, linked before Open, since Open also sets the options
    // window's fields.
    form.reset(vcl::MakeForm<TTestMainForm>(nullptr));
    options.reset(vcl::MakeForm<maker::TSubForm>(nullptr));
    form->SetOptionsForm(options.get());
    dialogs.Clear();
    // Earlier requests are dropped so index 0 is the one Open makes.
    fileDialogs.FileRequests.clear();
    fileDialogs.ChooseFiles({file});
    form->mOpenItemClick(form->mOpenItem);
    ASSERT_EQ(fileDialogs.FileRequests.size(), 1u);
    EXPECT_EQ(fileDialogs.FileRequests[0].Title, "Project file open");
    EXPECT_EQ(fileDialogs.FileRequests[0].Filter, "Screen Saver Project File (*.spr)|*.spr");
    EXPECT_EQ(fileDialogs.FileRequests[0].InitialDir, "C:\\Lumora\\");

    EXPECT_EQ(form->EDTitle->Text(), title);
    ASSERT_EQ(form->ResourcesListBox->Items().Count(), 3);
    EXPECT_EQ(form->ResourcesListBox->Items()[0], DataPath("img_quad.jpg"));
    EXPECT_EQ(form->ResourcesListBox->Items()[1], DataPath("img_quad24.bmp"));
    EXPECT_EQ(form->ResourcesListBox->Items()[2], DataPath("img_gray.jpg"));
    // After Open, the first picture is selected and shown in the preview.
    EXPECT_EQ(form->ResourcesListBox->ItemIndex(), 0);
    EXPECT_EQ(form->PreviewAdvImage->FileName(), DataPath("img_quad.jpg"));
    EXPECT_EQ(form->EDSoundName->Text(), DataPath("mp3_tone.mp3"));
    EXPECT_EQ(form->Mpeg3Player->StreamName(), DataPath("mp3_tone.mp3"));
    // The sound loaded from the file enables both sound buttons.
    EXPECT_TRUE(form->SoundsPlayButton->Enabled());
    EXPECT_TRUE(form->SoundDeleteButton->Enabled());
    const auto boxes = options->TransitionsInFileOrder();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i]->Checked(), i % 2 == 0) << i;
    EXPECT_EQ(form->ImageSizeComboBox->Text(), "Fit to screen");
    EXPECT_EQ(form->SpIntervals->Value(), 7);
    EXPECT_TRUE(form->rbRandomize->Checked());
    EXPECT_FALSE(form->rbNormalize->Checked());
    EXPECT_EQ(form->ShBackgroundColor->Brush().Color(), 0x00123456);
    EXPECT_EQ(options->EDUrl->Text(), "http://show.example.org/");
    EXPECT_EQ(options->EDCompanyName->Text(), "Sea & Sun");
    EXPECT_EQ(options->EDCopyright->Text(), "(c) 2026 Sea & Sun");
    EXPECT_TRUE(form->rbInternet->Checked());
    // The stored result path is not used: it follows the title.
    EXPECT_EQ(form->EDResultFile->Text(), maker::DefaultResultPath(title));
    EXPECT_TRUE(form->State.ProjectOpened);
    EXPECT_FALSE(form->State.ProjectChanged);
    // A clean Open shows nothing: no question and no message.
    EXPECT_TRUE(dialogs.Shown().empty());
    RemoveProject(title);
}

TEST_F(ProjectTest, SaveOverAnExistingProjectAsksFirst)
{
    const std::string title = UniqueTitle("Over");
    RemoveProject(title);
    FillProject(title);
    form->mSaveItemClick(form->mSaveItem);
    const std::string file = maker::ProjectFilePath(title);
    // Kept to prove that answering No leaves the file byte for byte.
    const std::string before = ReadAll(file);

    // No: nothing written, no confirmation, still changed.
    form->RemoveResourcesButtonClick(form->RemoveResourcesButton);  // no selection: nothing
    // Selects the third picture and removes it, leaving two and marking the project changed.
    form->ResourcesListBox->SetItemIndex(2);
    form->RemoveResourcesButtonClick(form->RemoveResourcesButton);
    ASSERT_TRUE(form->State.ProjectChanged);
    dialogs.Clear();
    // Queued for the overwrite question that Save asks because the file exists.
    dialogs.Answer(vcl::mrNo);
    form->mSaveItemClick(form->mSaveItem);
    EXPECT_EQ(Shown(), (std::vector<std::string>{title + ".spr is already exist.  Overwrite it?"}));
    EXPECT_EQ(dialogs.Shown()[0].Buttons, vcl::mbYesNo);
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_TRUE(form->State.ProjectChanged);

    // Yes: the file is replaced and ends after the last record.
    dialogs.Clear();
    dialogs.Answer(vcl::mrYes);
    form->mSaveItemClick(form->mSaveItem);
    // Two dialogs: the overwrite question and the saved confirmation.
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    // 2 × 96 rather than 3 × 96 shows the old file was cut to the new length, not just written
    // over from the start.
    EXPECT_EQ(rtl::FileSize(file), 1352 + 2 * 96);
    EXPECT_FALSE(form->State.ProjectChanged);
    RemoveProject(title);
}

// Every user may make folders beside the projects' folders: a project's
// folder that another user made (and could change what is in it) is not
// saved into, neither by Save, before any question, nor after a Create.
TEST_F(ProjectTest, AProjectFolderOfAnotherUserIsNotSavedInto)
{
    const std::string title = UniqueTitle("Taken");
    RemoveProject(title);
    FillProject(title);
    // The folder and a file of known content are made ahead, as if by someone else.
    const std::string folder = maker::ProjectFolder(title);
    std::filesystem::create_directories(rtl::Utf8Path(folder));
    std::ofstream(rtl::Utf8Path(maker::ProjectFilePath(title))) << "another user's";
    std::vector<std::string> asked;
    // The ownership check is replaced by one that records each path it is asked about and refuses
    // only the project folder.
    form->IsUsersOwn = [&](const std::string& path) {
        asked.push_back(path);
        return path != folder;
    };
    dialogs.Clear();
    form->mSaveItemClick(form->mSaveItem);
    // The refusal comes as an error before any overwrite question, and the file keeps its content.
    EXPECT_EQ(Shown(), (std::vector<std::string>{maker::ForeignProjectFolderMessage(folder)}));
    EXPECT_EQ(dialogs.Shown()[0].Kind, vcl::mtError);
    EXPECT_EQ(ReadAll(maker::ProjectFilePath(title)), "another user's");
    EXPECT_TRUE(form->State.ProjectChanged);
    // The check is asked exactly once, about the folder itself.
    EXPECT_EQ(asked, std::vector<std::string>{folder});
    try {
        // The quiet save used by Create must throw EFCreateError with the same text; returning
        // normally is a failure.
        form->SaveProjectQuietly(title);
        ADD_FAILURE() << "saved into another user's folder";
    } catch (const rtl::EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()), maker::ForeignProjectFolderMessage(folder));
    }
    EXPECT_EQ(ReadAll(maker::ProjectFilePath(title)), "another user's");

    // The user's own folder is saved into as before.
    form->IsUsersOwn = maker::MadeByThisUser;
    dialogs.Clear();
    dialogs.Answer(vcl::mrYes);
    form->mSaveItemClick(form->mSaveItem);
    EXPECT_NE(ReadAll(maker::ProjectFilePath(title)), "another user's");
    RemoveProject(title);
}

TEST_F(ProjectTest, SaveNeedsATitleAndPictures)
{
    struct Case {
        std::string title;
        bool pictures;
        std::string message;
    };
    // The title is checked before the pictures: with no pictures and an empty or placeholder
    // title, the title message still comes first.
    const Case cases[] = {
        {"", true, "You don't key in Title !!!"},
        {"Enter your screen saver title here !", true, "You don't key in Title !!!"},
        {"Real title", false, "You don't add resource files !!!"},
        {"", false, "You don't key in Title !!!"},
        {"Enter your screen saver title here !", false, "You don't key in Title !!!"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty or one-picture list, so earlier cases leave nothing
        // behind.
        form->ResourcesListBox->Items().Clear();
        if (c.pictures)
            form->ResourcesListBox->Items().Add(DataPath("img_quad.jpg"));
        form->EDTitle->SetText(c.title);
        dialogs.Clear();
        form->mSaveItemClick(form->mSaveItem);
        ASSERT_EQ(dialogs.Shown().size(), 1u) << c.title;
        EXPECT_EQ(dialogs.Shown()[0].Text, c.message) << c.title;
        EXPECT_EQ(dialogs.Shown()[0].Kind, vcl::mtError);
    }
    // No case may create a folder, not even the one with a real title but no pictures.
    EXPECT_FALSE(rtl::DirectoryExists("C:\\Lumora\\Real title"));
}

TEST_F(ProjectTest, ATitleThatLeavesTheRootFolderIsNeverSaved)
{
    form->ResourcesListBox->Items().Add(DataPath("img_quad.jpg"));
    // A parent step, a colon, a device name, "Work" and a trailing dot are each refused with the
    // same message. The project stays changed.
    for (const char* title : {"..\\escaped", "a:stream", "NUL", "Work", "trailing."}) {
        form->EDTitle->SetText(title);
        dialogs.Clear();
        form->mSaveItemClick(form->mSaveItem);
        ASSERT_EQ(dialogs.Shown().size(), 1u) << title;
        EXPECT_NE(dialogs.Shown()[0].Text.find("cannot be used as a screen saver title"), std::string::npos);
        EXPECT_TRUE(form->State.ProjectChanged);
    }
    // Nothing may reach the root folder's parent, nor a Work folder under the root.
    EXPECT_FALSE(rtl::FileExists("C:\\escaped.spr"));
    EXPECT_FALSE(rtl::DirectoryExists("C:\\escaped"));
    EXPECT_FALSE(rtl::FileExists("C:\\Lumora\\Work\\Work.spr"));
}

TEST_F(ProjectTest, ATitleTheCodePageCannotHoldIsRefusedBeforeAnyFolderIsMade)
{
    // The title holds a character the code page cannot hold. The conversion error escapes the
    // click handler instead of being shown as a message.
    const std::string title = UniqueTitle("Smile \xE2\x98\xBA");
    RemoveProject(title);
    form->ResourcesListBox->Items().Add(DataPath("img_quad.jpg"));
    form->EDTitle->SetText(title);
    EXPECT_THROW(form->mSaveItemClick(form->mSaveItem), rtl::EConvertError);
    // The error comes before the project's folder is made.
    EXPECT_FALSE(rtl::DirectoryExists(maker::ProjectFolder(title)));
    EXPECT_TRUE(form->State.ProjectChanged);
}

TEST_F(ProjectTest, ALongTitleIsCutInTheFileButNotInItsName)
{
    std::string title = UniqueTitle("Long");
    // Padded with 'T' to exactly 100 characters, past the 80 the file keeps.
    title.resize(100, 'T');
    ASSERT_EQ(title.size(), 100u);
    RemoveProject(title);
    form->ResourcesListBox->Items().Add(DataPath("img_quad.jpg"));
    form->EDTitle->SetText(title);
    form->mSaveItemClick(form->mSaveItem);
    const std::string file = maker::ProjectFilePath(title);
    ASSERT_TRUE(rtl::FileExists(file));
    const std::string bytes = ReadAll(file);
    // One picture: the fixed part plus one 96-byte record.
    ASSERT_EQ(bytes.size(), 1352u + 96u);
    // Byte 264 holds the kept length, 80, and the next 80 bytes are the title's start. The file
    // name itself still uses all 100 characters.
    EXPECT_EQ(static_cast<unsigned char>(bytes[264]), 80);
    EXPECT_EQ(bytes.substr(265, 80), title.substr(0, 80));

    fileDialogs.ChooseFiles({file});
    form->mOpenItemClick(form->mOpenItem);
    // Reopening gives the cut title, not the full one.
    EXPECT_EQ(form->EDTitle->Text(), title.substr(0, 80));
    RemoveProject(title);
}

// A path longer than a project file keeps (80 characters of the code page,
// "\xC3\xA9" counting one) is never stored cut: Save names each such file and
// writes nothing, the earlier project file stays, and the Cancel buttons'
// Yes keeps the maker open. Paths of exactly 80 come back whole.
TEST_F(ProjectTest, PathsAProjectFileCannotKeepAreNamedAndNothingIsWritten)
{
    const std::string title = UniqueTitle("Paths");
    RemoveProject(title);
    const std::string folder = FreshFolder("paths");  // C:\makertest\paths
    // A copy of a picture whose path has `length` characters of the code page.
    auto picture = [&](std::size_t length, const std::string& accent = "") {
        // The fill leaves room for the folder, the backslash, ".jpg" (4) and one for the accent,
        // which counts as one character though it is two UTF-8 bytes. With the 18-character
        // folder, 80 gives fill = 80 − 18 − 1 − 4 = 57.
        const std::size_t fill = length - folder.size() - 1 - 4 - (accent.empty() ? 0 : 1);
        const std::string path = folder + "\\" + std::string(fill, 'p') + accent + ".jpg";
        // A copy of a real picture, so adding it succeeds.
        std::filesystem::copy_file(rtl::Utf8Path(DataPath("img_quad.jpg")), rtl::Utf8Path(path));
        return path;
    };
    const std::string fits = picture(80);
    const std::string fitsAccented = picture(80, "\xC3\xA9");
    form->EDTitle->SetText(title);
    fileDialogs.ChooseFiles({fits, fitsAccented});
    form->AddResourcesButtonClick(form->AddResourcesButton);
    // This first save, with paths of exactly 80, succeeds and sets the baseline file.
    form->mSaveItemClick(form->mSaveItem);
    const std::string file = maker::ProjectFilePath(title);
    ASSERT_TRUE(rtl::FileExists(file));
    const std::string saved = ReadAll(file);

    const std::string tooLong = picture(81);
    // A 90-character name alone puts the sound well past 80.
    const std::string longSound = folder + "\\" + std::string(90, 's') + ".wav";
    std::filesystem::copy_file(rtl::Utf8Path(DataPath("vcl_tone.wav")), rtl::Utf8Path(longSound));
    fileDialogs.ChooseFiles({tooLong});
    form->AddResourcesButtonClick(form->AddResourcesButton);
    fileDialogs.ChooseFiles({longSound});
    form->SoundsAddButtonClick(form->SoundsAddButton);
    // The message leads with the not-saved text for the title, then names the picture and then the
    // sound, in that order.
    const std::string expected = maker::PathsNotKeptMessage(maker::ProjectNotSavedLead(title), {tooLong, longSound});
    dialogs.Clear();
    form->mSaveItemClick(form->mSaveItem);
    EXPECT_EQ(Shown(), (std::vector<std::string>{expected}));
    EXPECT_EQ(dialogs.Shown()[0].Kind, vcl::mtError);
    EXPECT_EQ(ReadAll(file), saved) << "the earlier project stays as it was";
    EXPECT_TRUE(form->State.ProjectChanged);

    dialogs.Clear();
    dialogs.Answer(vcl::mrYes);
    // Yes to the Cancel question runs the same save. It shows the same path message, and since
    // that save failed, no close is requested.
    form->Step1CancelButtonClick(form->Step1CancelButton);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Save current project?", expected}));
    EXPECT_EQ(form->CloseRequests, 0) << "the maker stays with the project in its window";
    EXPECT_EQ(ReadAll(file), saved);

    // The earlier project opens with both paths whole.
    fileDialogs.ChooseFiles({file});
    dialogs.Answer(vcl::mrNo);  // unsaved changes: not saved
    form->mOpenItemClick(form->mOpenItem);
    // Both 80-character paths, plain and accented, come back whole.
    ASSERT_EQ(form->ResourcesListBox->Items().Count(), 2);
    EXPECT_EQ(form->ResourcesListBox->Items()[0], fits);
    EXPECT_EQ(form->ResourcesListBox->Items()[1], fitsAccented);
    RemoveProject(title);
}

TEST_F(ProjectTest, NewAsksWhenChangedAndResets)
{
    const std::string title = UniqueTitle("New");
    RemoveProject(title);
    FillProject(title);
    // Cancel: nothing happens.
    dialogs.Clear();
    // Cancel to the question leaves every control as it was.
    dialogs.Answer(vcl::mrCancel);
    form->mNewItemClick(form->mNewItem);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Save changes to project " + title + "?"}));
    EXPECT_EQ(form->EDTitle->Text(), title);

    // Yes: saved without the validity test, the wizard keeps its values.
    dialogs.Clear();
    dialogs.Answer(vcl::mrYes);
    // Yes saves at once, with no check for a title or pictures, and leaves the controls filled.
    form->mNewItemClick(form->mNewItem);
    EXPECT_TRUE(rtl::FileExists(maker::ProjectFilePath(title)));
    EXPECT_EQ(form->EDTitle->Text(), title);
    EXPECT_EQ(form->ResourcesListBox->Items().Count(), 3);
    EXPECT_FALSE(form->State.ProjectChanged);

    // Unchanged: New resets at once, and the reset marks the project changed
    // because the title changed.
    dialogs.Clear();
    // Set so the reset can be seen to clear it.
    form->State.ProjectOpened = true;
    form->mNewItemClick(form->mNewItem);
    EXPECT_TRUE(dialogs.Shown().empty());
    // The defaults a reset brings back: placeholder title, no pictures or sound, every transition
    // ticked, Original size, 5 as the interval, Normalize, black, and the untitled result path.
    EXPECT_EQ(form->EDTitle->Text(), "Enter your screen saver title here !");
    EXPECT_EQ(form->ResourcesListBox->Items().Count(), 0);
    EXPECT_EQ(form->EDSoundName->Text(), "");
    for (vcl::TCheckBox* box : options->TransitionsInFileOrder())
        EXPECT_TRUE(box->Checked());
    EXPECT_EQ(form->ImageSizeComboBox->Text(), "Original");
    EXPECT_EQ(form->SpIntervals->Value(), 5);
    EXPECT_TRUE(form->rbNormalize->Checked());
    EXPECT_EQ(form->ShBackgroundColor->Brush().Color(), vcl::clBlack);
    EXPECT_EQ(options->EDCompanyName->Text(), "Orwen & Associates");
    EXPECT_EQ(options->EDCopyright->Text(), "Orwen & Associates");
    EXPECT_EQ(form->EDResultFile->Text(), "C:\\Lumora\\Result\\Untitled.exe");
    EXPECT_FALSE(form->State.ProjectOpened);
    EXPECT_TRUE(form->State.ProjectChanged);

    // No: a beep and the reset.
    form->EDTitle->SetText("Something");
    dialogs.Clear();
    // No skips the save and resets as well.
    dialogs.Answer(vcl::mrNo);
    form->mNewItemClick(form->mNewItem);
    EXPECT_EQ(form->EDTitle->Text(), "Enter your screen saver title here !");
    RemoveProject(title);
}

TEST_F(ProjectTest, CancelButtonsOfferToSaveAndThenEnd)
{
    // Unchanged: the maker ends without a question.
    form->Step1CancelButtonClick(form->Step1CancelButton);
    EXPECT_EQ(form->CloseRequests, 1);
    EXPECT_TRUE(dialogs.Shown().empty());

    // Yes with an invalid project: the validity message, and the maker stays.
    form->EDTitle->SetText("");
    dialogs.Answer(vcl::mrYes);
    // Click() goes through the button's event, reaching the same Cancel handling as Step 1.
    form->Step3CancelButton->Click();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Save current project?", "You don't key in Title !!!"}));
    EXPECT_EQ(form->CloseRequests, 1);

    // Yes with a valid project: saved, then the end.
    const std::string title = UniqueTitle("Cancel");
    RemoveProject(title);
    FillProject(title);
    dialogs.Clear();
    dialogs.Answer(vcl::mrYes);
    // A valid project is saved, and then the second close is requested.
    form->Step2CancelButton->Click();
    EXPECT_TRUE(rtl::FileExists(maker::ProjectFilePath(title)));
    EXPECT_EQ(form->CloseRequests, 2);

    // Yes, then No to the overwrite: nothing written, the maker still ends.
    form->State.ProjectChanged = true;
    dialogs.Clear();
    dialogs.Answer(vcl::mrYes);
    dialogs.Answer(vcl::mrNo);
    form->Step1CancelButtonClick(form->Step1CancelButton);
    EXPECT_EQ(form->CloseRequests, 3);
    RemoveProject(title);
}

TEST_F(ProjectTest, OpenAsksAboutUnsavedChangesAndReplacesThePictures)
{
    const std::string title = UniqueTitle("Opened");
    RemoveProject(title);
    // The project is written straight through the project library, without the form.
    ASSERT_TRUE(rtl::ForceDirectories(maker::ProjectFolder(title)));
    project::ProjectData data;
    data.title = title;
    data.pictures = {"C:\\one.jpg"};
    project::WriteProjectFile(maker::ProjectFilePath(title), data);

    fileDialogs.ChooseFiles({DataPath("img_quad.jpg"), DataPath("img_gray.jpg")});
    form->AddResourcesButtonClick(form->AddResourcesButton);
    ASSERT_TRUE(form->State.ProjectChanged);
    // Cancel to the unsaved-changes question stops Open, so the two added pictures stay.
    dialogs.Answer(vcl::mrCancel);
    fileDialogs.ChooseFiles({maker::ProjectFilePath(title)});
    form->mOpenItemClick(form->mOpenItem);
    EXPECT_EQ(form->ResourcesListBox->Items().Count(), 2);

    // No discards the changes, and the file's one picture replaces the two.
    dialogs.Answer(vcl::mrNo);
    form->mOpenItemClick(form->mOpenItem);
    ASSERT_EQ(form->ResourcesListBox->Items().Count(), 1);
    EXPECT_EQ(form->ResourcesListBox->Items()[0], "C:\\one.jpg");
    // After Open there is no preview picture, even though one picture is listed.
    EXPECT_FALSE(form->PreviewAdvImage->HasPicture());
    RemoveProject(title);
}

// A project names its sound as it was chosen. When it is opened, a sound
// that is there but that the screensaver could not play (chosen with an
// older maker, or changed since) is named with its reason and left out, and
// the project counts as changed; a sound that is gone stays named, for
// Create to ask about.
TEST_F(ProjectTest, ASoundTheShowCannotPlayIsLeftOutWhenTheProjectIsOpened)
{
    const std::string folder = FreshFolder("project-sounds");
    // Writes a crafted sound file into the folder and returns its path as UTF-8.
    auto write = [&](const testsupport::OddFile& odd) {
        return rtl::PathToUtf8(testsupport::WriteOddFile(rtl::Utf8Path(folder), odd));
    };
    struct Case {
        const char* what;
        std::string sound;
        const char* why;  // a word of the refusal; nothing when the sound is kept
    };
    // Four sounds are refused for a reason the message names. The GSM WAV, the missing file and
    // the playable MP3 are kept as named.
    const Case cases[] = {
        {"Layer II", write({"radio.mp3", testsupport::LayerTwoFrames(40), ""}), "Layer II, which Windows cannot play"},
        {"Layer I", write({"old.mp3", testsupport::LayerOneFrames(40), ""}), "Layer I, which Windows cannot play"},
        {"cut WAV", write({"cut.wav", testsupport::Cut(testsupport::ReadTestData("pv_tone.wav"), 100), ""}),
         "cut short"},
        {"Layer II in a WAV", write({"radio.wav", testsupport::LayerTwoInWave(), ""}),
         "Layer II, which Windows cannot play"},
        {"WAV in GSM 6.10", DataPath("wav_gsm610.wav"), nullptr},
        {"gone", folder + "\\gone.mp3", nullptr},
        {"playable", DataPath("mp3_tone.mp3"), nullptr},
    };
    const std::string file = folder + "\\sounds.spr";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        project::ProjectData data;
        data.title = "Sounds";
        data.pictures = {DataPath("img_quad.jpg")};
        data.soundPath = c.sound;
        project::WriteProjectFile(file, data);
        // A different sound is set first, so a kept sound is seen to replace it and a refused one
        // to empty the field.
        form->EDSoundName->SetText(DataPath("pv_tone.wav"));
        // Cleared so any change mark can come only from Open.
        form->State.ProjectChanged = false;
        dialogs.Clear();
        fileDialogs.ChooseFiles({file});
        form->mOpenItemClick(form->mOpenItem);
        EXPECT_EQ(form->EDTitle->Text(), "Sounds");
        EXPECT_EQ(form->ResourcesListBox->Items().Count(), 1);
        if (!c.why) {
            EXPECT_EQ(form->EDSoundName->Text(), c.sound);
            EXPECT_TRUE(dialogs.Shown().empty());
            EXPECT_FALSE(form->State.ProjectChanged);
            continue;
        }
        EXPECT_EQ(form->EDSoundName->Text(), "");
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].Kind, vcl::mtError);
        const std::string& text = dialogs.Shown()[0].Text;
        // rfind at position 0 returning 0 tests that the text starts with this prefix.
        EXPECT_EQ(text.rfind("The sound \"" + c.sound + "\" cannot be used: ", 0), 0u) << text;
        EXPECT_NE(text.find(c.why), std::string::npos) << text;
        EXPECT_NE(text.find("opened without a sound"), std::string::npos) << text;
        EXPECT_TRUE(form->State.ProjectChanged) << "the file still names the sound";
        // The sound is dropped from the gathered project too, not just from the edit box.
        EXPECT_EQ(form->CurrentProject().soundPath, "");
    }
    std::filesystem::remove_all(rtl::Utf8Path(folder));
}

// ----------------------------------------------------------------- gather, reset and load

TEST_F(ProjectTest, GatherWriteAndLoadGiveTheSameProjectBack)
{
    const std::string title = UniqueTitle("Round");
    RemoveProject(title);
    FillProject(title);
    // A snapshot of every control's value, taken before anything is written.
    const project::ProjectData filled = form->GatherProject();
    // The folder must exist before WriteProjectFile can create the file in it.
    ASSERT_TRUE(rtl::ForceDirectories(maker::ProjectFolder(title)));
    form->WriteProjectFile(maker::ProjectFilePath(title));

    form->ResetProject();
    // A reset must give exactly the new-project values.
    EXPECT_EQ(form->CurrentProject(), form->NewProject());
    EXPECT_EQ(form->NewProject().resultPath, "C:\\Lumora\\Result\\Untitled.exe");
    form->LoadProject(maker::ProjectFilePath(title));
    // LoadProject brings every field back, including the stored result path that Open would
    // replace.
    EXPECT_EQ(form->CurrentProject(), filled);
    RemoveProject(title);
}

// Where New (reset), LoadProject and Open differ, from the same wizard.
TEST_F(ProjectTest, ResetLoadAndOpenDifferAsTheyShould)
{
    const std::string gray = DataPath("img_gray.jpg"), quad = DataPath("img_quad.jpg");
    const std::string folder = FreshFolder("differences");
    project::ProjectData stored;
    stored.title = "Stored";
    stored.pictures = {quad};
    stored.resultPath = "E:\\stored.exe";
    // The two files differ only in the distribution flag.
    stored.internetDistribution = false;
    project::WriteProjectFile(folder + "\\zero.spr", stored);
    stored.internetDistribution = true;
    project::WriteProjectFile(folder + "\\one.spr", stored);

    struct Seen {
        bool previewTicked, internet, opened;
        std::string resultPath, shown;
        // The defaulted equality lets EXPECT_EQ compare all five observed values at once.
        bool operator==(const Seen&) const = default;
    };
    auto see = [&] {
        return Seen{form->PreviewImageCheckBox->Checked(), form->rbInternet->Checked(), form->State.ProjectOpened,
                    form->EDResultFile->Text(), form->PreviewAdvImage->FileName()};
    };
    struct Case {
        const char* how;
        std::function<void()> run;
        Seen after;
    };
    const Case cases[] = {
        // New: the preview box ticked, the single distribution selected, the
        // result path of an untitled saver, the preview picture left alone.
        {"reset", [&] { form->ResetProject(); }, {true, true, false, "C:\\Lumora\\Result\\Untitled.exe", gray}},
        // A file: the preview box left alone, the distribution selected only
        // by a 1, the stored result path, its first picture shown.
        {"load 0", [&] { form->LoadProject(folder + "\\zero.spr"); }, {false, false, true, "E:\\stored.exe", quad}},
        {"load 1", [&] { form->LoadProject(folder + "\\one.spr"); }, {false, true, true, "E:\\stored.exe", quad}},
        // Open replaces the stored result path with the title's.
        {"open",
         [&] {
             fileDialogs.ChooseFiles({folder + "\\zero.spr"});
             form->mOpenItemClick(form->mOpenItem);
         },
         {false, false, true, "C:\\Lumora\\Result\\Stored.exe", quad}},
    };
    for (const Case& c : cases) {
        // Every case starts from the same state. The opened flag starts opposite to the expected
        // one, so it must change.
        form->PreviewImageCheckBox->SetChecked(false);
        form->rbInternet->SetChecked(false);
        form->State.ProjectOpened = !c.after.opened;
        form->State.ProjectChanged = false;
        form->EDResultFile->SetText("D:\\before.exe");
        form->PreviewAdvImage->LoadFromFile(gray);
        c.run();
        // `how` labels a failing case.
        EXPECT_EQ(see(), c.after) << c.how;
    }
    // A file that says 0 leaves a selected distribution selected.
    form->rbInternet->SetChecked(true);
    form->LoadProject(folder + "\\zero.spr");
    EXPECT_TRUE(form->rbInternet->Checked());
    EXPECT_TRUE(dialogs.Shown().empty());
}

// Each control set from code raises its own event: which changes a reset or
// a load undoes marks the project changed, and Open clears the mark after
// all the controls are set.
TEST_F(ProjectTest, WhatMarksTheProjectChangedWhenTheControlsAreSet)
{
    // The file holds the new-project values, so a load sets each control as a reset would, apart
    // from what a load leaves alone.
    const std::string file = FreshFolder("marks") + "\\new.spr";
    project::WriteProjectFile(file, form->NewProject());
    struct Case {
        const char* control;
        std::function<void()> change;
        bool reset, load;  // marked by ResetProject, by LoadProject; never by Open
    };
    const Case cases[] = {
        {"nothing", [] {}, false, false},
        {"title", [&] { form->EDTitle->SetText("Other"); }, true, true},
        {"preview box", [&] { form->PreviewImageCheckBox->SetChecked(false); }, true, false},
        {"interval", [&] { form->SpIntervals->SetValue(9); }, true, true},
        {"web address", [&] { options->EDUrl->SetText("http://other.example.net/"); }, true, true},
        {"company", [&] { options->EDCompanyName->SetText("Other"); }, true, true},
        {"copyright", [&] { options->EDCopyright->SetText("Other"); }, true, true},
        {"sound", [&] { form->EDSoundName->SetText("C:\\sounds\\a.wav"); }, false, false},
        {"image size", [&] { form->ImageSizeComboBox->SetText("Fit to screen"); }, false, false},
        {"sequence", [&] { form->rbRandomize->SetChecked(true); }, false, false},
        {"colour", [&] { form->ShBackgroundColor->Brush().SetColor(0x00123456); }, false, false},
        {"transition", [&] { options->ZoomOut->SetChecked(false); }, false, false},
        {"distribution", [&] { form->rbInternet->SetChecked(false); }, false, false},
        {"result path", [&] { form->EDResultFile->SetText("D:\\x.exe"); }, false, false},
        {"pictures", [&] { form->ResourcesListBox->Items().Add(DataPath("img_quad.jpg")); }, false, false},
    };
    enum class How { Reset, Load, Open };
    for (const Case& c : cases) {
        for (How how : {How::Reset, How::Load, How::Open}) {
            // Each pass resets, changes one control, clears the mark, then sets the controls again
            // one of three ways. The mark shows whether bringing that control back raised it.
            form->ResetProject();
            c.change();
            form->State.ProjectChanged = false;
            switch (how) {
            case How::Reset:
                form->ResetProject();
                break;
            case How::Load:
                form->LoadProject(file);
                break;
            case How::Open:
                fileDialogs.ChooseFiles({file});
                form->mOpenItemClick(form->mOpenItem);
                break;
            }
            // Open clears the mark after setting the controls, so it is never expected.
            const bool marked = how == How::Reset ? c.reset : how == How::Load ? c.load : false;
            // The cast prints 0 for Reset, 1 for Load and 2 for Open.
            EXPECT_EQ(form->State.ProjectChanged, marked) << c.control << " " << static_cast<int>(how);
        }
    }
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(ProjectTest, AShortProjectFileOpensWithZeroValues)
{
    const std::string folder = FreshFolder("short");
    const std::string file = folder + "\\short.spr";
    {
        // 300 zero bytes: far shorter than the 1352-byte fixed part of a saved file.
        std::ofstream out(rtl::Utf8Path(file), std::ios::binary);
        out << std::string(300, '\0');
    }
    // A picture added first, to show Open replaces the list with the file's empty one.
    form->ResourcesListBox->Items().Add(DataPath("img_quad.jpg"));
    fileDialogs.ChooseFiles({file});
    form->mOpenItemClick(form->mOpenItem);
    // The all-zero bytes give an empty title, no pictures, an interval of 0, Randomize, Fit to
    // screen and no transitions.
    EXPECT_EQ(form->EDTitle->Text(), "");
    EXPECT_EQ(form->ResourcesListBox->Items().Count(), 0);
    EXPECT_EQ(form->SpIntervals->Value(), 0);
    EXPECT_TRUE(form->rbRandomize->Checked());
    EXPECT_EQ(form->ImageSizeComboBox->Text(), "Fit to screen");
    for (vcl::TCheckBox* box : options->TransitionsInFileOrder())
        EXPECT_FALSE(box->Checked());
    // The result path follows the empty title, leaving only ".exe" after the folder.
    EXPECT_EQ(form->EDResultFile->Text(), "C:\\Lumora\\Result\\.exe");
    EXPECT_FALSE(form->State.ProjectChanged);
}

}  // namespace
}  // namespace makertest
