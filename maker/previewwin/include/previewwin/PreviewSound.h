// PreviewSound.h - the project's sound during a preview.
//   PreviewSound       : the sound file and the main window's two players
//   IsMp3SoundFile     : ".MP3" in any case goes to the MPEG player
//   StartPreviewSound  : plays the sound as the preview's launch does
//   StopPreviewSound   : stops what StartPreviewSound started
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace mpegplay {
class TMPEGPlayer;
}
namespace vcl {
class TMediaPlayer;
}

namespace previewwin {

struct PreviewSound {
    std::string fileName;                         // the project's sound (UTF-8); empty: none
    mpegplay::TMPEGPlayer* mpegPlayer = nullptr;  // plays MP3 files (its stream name already set)
    vcl::TMediaPlayer* mediaPlayer = nullptr;     // plays every other sound (its file name already set)
    // Runs once the sound plays (the main window disables Test and Delete and
    // enables Stop).
    std::function<void()> onStarted;
    // Stops the sound when the preview closes, whichever way it closes (the
    // main window's Stop handling, which also resets its buttons). When empty,
    // the preview stops the player it started itself.
    std::function<void()> onStop;
};

bool IsMp3SoundFile(std::string_view fileName);

// Plays the sound when its file exists: an MP3 from its start to its end
// through the MPEG player, any other file through the media player (each
// given the file's name when it holds another). Returns
// true when a player was started (onStarted has then run). Errors of the
// players are passed on.
bool StartPreviewSound(const PreviewSound& sound);

// Closes the MP3 stream, or stops and closes the media player. Errors are
// passed on.
void StopPreviewSound(const PreviewSound& sound);

}  // namespace previewwin
