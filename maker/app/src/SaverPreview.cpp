// The Preview button: the project's check, then the full-screen preview of
// the show the wizard describes, with its sound.
#include <maker/SaverPreview.h>

#include <maker/LumComm.h>
#include <maker/MainForm.h>
#include <maker/SubForm.h>

#include <preview/Placement.h>
#include <preview/PreviewSettings.h>
#include <preview/Transition.h>
#include <previewwin/StartPreview.h>

#include <cstdint>
#include <utility>

namespace maker {

namespace {

// The settings of the show as the controls hold them now.
preview::PreviewSettings GatherPreviewSettings(TMainForm& form)
{
    preview::PreviewSettings s;
    const auto& items = form.ResourcesListBox->Items();
    for (int i = 0; i < items.Count(); ++i)
        s.pictures.push_back(items[i]);
    s.inOrder = form.rbNormalize->Checked();
    s.originalSize = form.ImageSizeComboBox->Text() == preview::kOriginalSizeText;
    s.backgroundColor = static_cast<std::uint32_t>(form.ShBackgroundColor->Brush().Color());
    s.intervalSeconds = form.SpIntervals->Value();
    if (form.SubForm) {
        // Each transition by the name of its check box.
        for (vcl::TCheckBox* box : form.SubForm->TransitionsInFileOrder())
            for (int t = 0; t < preview::kTransitionCount; ++t)
                if (box->Name() == preview::TransitionName(static_cast<preview::Transition>(t)))
                    s.transitions[static_cast<std::size_t>(t)] = box->Checked();
    }
    return s;
}

}  // namespace

void ShowSaverPreview(TMainForm& form)
{
    const std::vector<std::string> refusals =
        previewwin::PreviewCheckMessages(form.Title(), form.ResourcesListBox->Items().Count());
    if (!refusals.empty()) {
        for (const std::string& message : refusals)
            ShowErrorMessage(message);
        return;
    }
    previewwin::PreviewSound sound;
    sound.fileName = form.EDSoundName->Text();
    sound.mpegPlayer = form.Mpeg3Player;
    sound.mediaPlayer = form.SaverMediaPlayer;
    sound.onStarted = [&form] {
        form.SoundsPlayButton->SetEnabled(false);
        form.SoundsStopButton->SetEnabled(true);
        form.SoundDeleteButton->SetEnabled(false);
        form.State.SoundPlaying = true;
    };
    sound.onStop = [&form] {
        if (form.SoundsStopButton->Enabled())
            form.SoundsStopButtonClick(&form);
    };
    // The preview belongs to the main window: closing the maker during a
    // preview ends the preview's renderer before the window goes.
    previewwin::StartPreview(&form, GatherPreviewSettings(form), std::move(sound));
}

}  // namespace maker
