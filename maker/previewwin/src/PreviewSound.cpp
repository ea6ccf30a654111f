#include "previewwin/PreviewSound.h"

#include <mpegplay/MPEGPlay.h>

#include <rtl/FileUtils.h>
#include <rtl/StrUtils.h>

#include <vcl/MPlayer.h>

namespace previewwin {

bool IsMp3SoundFile(std::string_view fileName) { return rtl::UpperCase(rtl::ExtractFileExt(fileName)) == ".MP3"; }

bool StartPreviewSound(const PreviewSound& sound) {
    if (sound.fileName.empty() || !rtl::FileExists(sound.fileName)) return false;
    if (IsMp3SoundFile(sound.fileName)) {
        if (!sound.mpegPlayer) return false;
        mpegplay::TMPEGPlayer& player = *sound.mpegPlayer;
        player.StartPos = 0;
        player.EndPos = player.StreamLength();
        player.Open();
        player.Play();
    } else {
        if (!sound.mediaPlayer) return false;
        sound.mediaPlayer->Open();
        sound.mediaPlayer->Play();
    }
    if (sound.onStarted) sound.onStarted();
    return true;
}

void StopPreviewSound(const PreviewSound& sound) {
    if (IsMp3SoundFile(sound.fileName)) {
        if (sound.mpegPlayer && sound.mpegPlayer->Opened()) sound.mpegPlayer->Close();
        return;
    }
    if (sound.mediaPlayer && sound.mediaPlayer->IsOpen()) {
        sound.mediaPlayer->Stop();
        sound.mediaPlayer->Close();
    }
}

}  // namespace previewwin
