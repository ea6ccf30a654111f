// ShowSound.h - the show's sound, played while the show runs.
//   ShowSound       : a playing sound; it stops when it goes
//   StartShowSound  : plays a media file's sound the way its kind needs
//
// MP3 goes through the decoder library in the system folder when it is
// there, and otherwise through the decoder built into this program, so a
// machine that never had the maker still hears the show. Other sounds go
// through MCI, from a temporary file removed when the sound stops; a WAV
// file whose recorder could not state its length gets the real one there
// (media::WithTrueSizes), so that MCI plays it to its end.
#pragma once

#include <player/ShowPlan.h>

#include <memory>
#include <string>

namespace player {

class ShowSound {
public:
    virtual ~ShowSound() = default;
    // Which player plays it, for what the program reports: "library", "built-in" or "MCI".
    virtual const char* Player() const = 0;
};

// Plays the plan's sound over and over until the result goes; nothing when
// the show is silent or the sound cannot be played (the show then runs
// without it). Runs on the window's thread, whose message loop drives the
// players. When the environment names a PCM file in LUMORA_PLAYER_PCM_FILE,
// an MP3 is decoded into that file once instead of to the sound device.
std::unique_ptr<ShowSound> StartShowSound(const std::string& mediaPath, const ShowPlan& plan);

}  // namespace player
