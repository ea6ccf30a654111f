// TMainForm: the full-screen preview of the show the wizard describes, with
// its sound.
#include <maker/MainForm.h>

#include <preview/PreviewSettings.h>
#include <previewwin/StartPreview.h>

#include <utility>

namespace maker {

namespace {

// The show of a project as the renderer takes it.
preview::PreviewSettings PreviewSettingsOf(const project::ProjectData& p)
{
    preview::PreviewSettings s;
    s.Pictures = p.pictures;
    s.InOrder = p.inOrder;
    s.OriginalSize = p.originalSize;
    s.BackgroundColor = p.backgroundColor;
    s.IntervalSeconds = p.intervalSeconds;
    s.Transitions = preview::PreviewSettings::TransitionsFromFlagOrder(p.transitions);
    return s;
}

}  // namespace

void TMainForm::StartPreview()
{
    previewwin::PreviewSound sound;
    sound.fileName = EDSoundName->Text();
    sound.mpegPlayer = Mpeg3Player;
    sound.mediaPlayer = SaverMediaPlayer;
    sound.onStarted = [this] { SoundStarted(); };
    sound.onStop = [this] {
        if (State.SoundPlaying)
            SoundsStopButtonClick(this);
    };
    // The preview belongs to the main window: closing the maker during a
    // preview ends the preview's renderer before the window goes.
    previewwin::StartPreview(this, PreviewSettingsOf(CurrentProject()), std::move(sound));
}

}  // namespace maker
