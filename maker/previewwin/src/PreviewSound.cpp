#include "previewwin/PreviewSound.h"

#include <mpegplay/MPEGPlay.h>

#include <rtl/FileUtils.h>
#include <rtl/StrUtils.h>

#include <vcl/MPlayer.h>

namespace previewwin {

bool IsMp3SoundFile(std::string_view fileName) { return rtl::UpperCase(rtl::ExtractFileExt(fileName)) == ".MP3"; }

bool StartPreviewSound(const PreviewSound& sound)
{
    if (sound.fileName.empty() || !rtl::FileExists(sound.fileName))
        return false;
    if (IsMp3SoundFile(sound.fileName)) {
        if (!sound.mpegPlayer)
            return false;
        mpegplay::TMPEGPlayer& player = *sound.mpegPlayer;
        if (player.StreamName() != sound.fileName)
            player.SetStreamName(sound.fileName);
        player.StartPos = 0;
        // The end is this sound's own length, known once it is open (before,
        // the player still holds the length of the stream it opened last).
        player.Open();
        player.EndPos = player.StreamLength();
        player.Play();
    } else {
        if (!sound.mediaPlayer)
            return false;
        if (sound.mediaPlayer->FileName != sound.fileName)
            sound.mediaPlayer->FileName = sound.fileName;
        sound.mediaPlayer->Open();
        sound.mediaPlayer->Play();
    }
    if (sound.onStarted)
        sound.onStarted();
    return true;
}

void StopPreviewSound(const PreviewSound& sound)
{
    if (IsMp3SoundFile(sound.fileName)) {
        if (sound.mpegPlayer && sound.mpegPlayer->Opened())
            sound.mpegPlayer->Close();
        return;
    }
    if (sound.mediaPlayer && sound.mediaPlayer->IsOpen()) {
        sound.mediaPlayer->Stop();
        sound.mediaPlayer->Close();
    }
}

}  // namespace previewwin
