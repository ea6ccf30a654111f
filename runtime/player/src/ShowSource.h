// ShowSource.h - the media file a screensaver shows.
//   MediaPathOf  : the media file beside the running screensaver
//   LoadedShow   : the file's plan, or the reason there is nothing to show
//   LoadShow     : reads a media file defensively
//   ReadBody     : one body's bytes, read afresh from the file
#pragma once

#include <player/ShowPlan.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace player {

// What the window shows when the media file is missing, and when none of its
// pictures can be read.
inline constexpr const char* kMissingText = "The pictures of this screen saver cannot be found.";
inline constexpr const char* kDamagedText = "The pictures of this screen saver cannot be read.";

// The running program's long path with ".smf" for its extension (UTF-8).
// The system may start the screensaver by a short alias; the media file
// beside it is named after the long name.
std::string MediaPathOf();

struct LoadedShow {
    std::optional<media::MediaIndex> index;  // none: the file is missing or is no media file
    ShowPlan plan;
    // Shown in place of the pictures when there are none to show; empty otherwise.
    std::string problem;
};

// Reads the index and the first bytes of every body. Never throws: a missing
// or damaged file gives a problem text instead.
LoadedShow LoadShow(const std::string& mediaPath);

// The body's bytes, or nothing when they are not there to be read: the file
// ends before the body does, or the file is gone. Throws when the file is
// there but cannot be opened or read now. Any thread may call it: each call
// opens the file anew.
std::optional<std::vector<std::uint8_t>> ReadBody(const std::string& mediaPath, const media::MediaBody& body);

}  // namespace player
