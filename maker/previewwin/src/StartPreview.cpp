#include "previewwin/StartPreview.h"

#include <utility>

namespace previewwin {

TPreviewForm* StartPreview(rtl::TComponent* owner, preview::PreviewSettings settings, PreviewSound sound)
{
    TPreviewForm* form = vcl::MakeForm<TPreviewForm>(owner, std::move(settings));
    form->SetVisible(true);
    // Set before the sound starts, so that a player that opened and then
    // failed to play is closed with the preview too.
    form->SetSoundStop([sound] {
        if (sound.onStop)
            sound.onStop();
        else
            StopPreviewSound(sound);
    });
    StartPreviewSound(sound);
    return form;
}

}  // namespace previewwin
