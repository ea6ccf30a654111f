// The checks of a picture or sound when it is chosen, on the files themselves.
//   PictureFileProblem   why the screensaver could not show the file as a picture
//   SoundFileProblem     why the screensaver could not play the file
//   PackedFileRefusals   the same checks on what Create packs, in the same words
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace maker {

// Nothing for a picture the project can hold and the screensaver can show:
// its path fits the formats, the file exists, fits a media file by its size
// (judged before it is read), is a BMP or JPEG by its name and decodes whole
// with the same decoders the screensaver uses. Otherwise the reason, as a
// clause for the message.
std::optional<std::string> PictureFileProblem(const std::string& path);

// The same for the sound: its path fits the formats, the file exists, fits a
// media file by its size and its bytes hold a sound of the kind its name says
// that Windows can play (media::SoundProblem).
std::optional<std::string> SoundFileProblem(const std::string& path);

// The messages refusing what a project would pack, as when each file was
// chosen (it may have changed since, or come back after the project was
// opened without it): one for the pictures the screensaver could not show
// (RefusedPicturesMessage), then one for a sound it could not play
// (RefusedSoundMessage); none when all are fine. Files that are gone are
// left to Create's own messages about them.
std::vector<std::string> PackedFileRefusals(const std::vector<std::string>& pictures, const std::string& sound);

}  // namespace maker
