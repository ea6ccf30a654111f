// MediaFile.h - writing and reading whole media files.
//   FillMediaSettings : the settings record from a project
//   WriteMediaFile    : a media file from the settings and the source files
//   EMediaFileError   : bytes that are no media file at all
//   MediaBody         : where one picture or the sound lies in a file
//   MediaIndex        : what a file holds that can be shown
//   ReadMediaIndex    : the settings and the usable bodies of a file
//   ReadMediaBody     : one body's bytes
//
// The reader takes outside bytes (a file installed on another machine, maybe
// damaged): counts are kept within the bytes present, and every body is
// checked against the file's size before it is used.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/MediaRecord.h"
#include "project/ProjectRecord.h"
#include "rtl/Exception.h"

namespace rtl {
class TStream;
}

namespace media {

// The settings a project's show is written with, under the screensaver name
// `saverName`. The no-sound flag says whether a sound name is given at all;
// WriteMediaFile sets it again from the sound entry it writes.
MediaSettings FillMediaSettings(const project::ProjectData& project, std::string_view saverName);

// Writes (creates or replaces) the media file at `path`: the settings, the
// counts, an entry per picture and, when `soundPath` names a file that
// exists, one for the sound, then the bodies. The settings' no-sound flag is
// written as 1 exactly when there is no sound entry, whatever `settings` says,
// so a player that trusts either finds the same. Each body is exactly the size
// recorded in its entry: a source that cannot be opened, or that changed
// size between the two, fails. Bodies ending beyond 2^31 - 1 bytes are
// refused before anything is written. On any failure the partly written file
// is removed and the error passed on.
void WriteMediaFile(std::string_view path, const MediaSettings& settings, const std::vector<std::string>& pictures,
                    std::string_view soundPath);

class EMediaFileError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

struct MediaBody {
    std::int64_t offset = 0;
    std::int64_t size = 0;
    std::string sourcePath;  // as the entry names it (UTF-8); it tells the type when the bytes do not
    friend bool operator==(const MediaBody&, const MediaBody&) = default;
};

struct MediaIndex {
    MediaSettings settings;
    std::int32_t declaredPictures = 0;  // the counts as the file states them
    std::int32_t declaredSounds = 0;
    std::vector<MediaBody> pictures;  // the pictures whose bodies lie inside the file, in list order
    std::optional<MediaBody> sound;   // the sound, when stated and inside the file
    // True when every stated entry was present and every body lay inside the file.
    bool complete = false;
};

// Reads the settings, the counts and the entries from the start of `file`.
// Entries are taken by position: the first n are pictures, the next one the
// sound when the sound count is above zero. An entry whose body does not lie
// inside the file is left out. Throws EMediaFileError when the file is too
// short to hold the settings and the counts.
MediaIndex ReadMediaIndex(rtl::TStream& file);

// The bytes of `body`; rtl::EReadError when the file ends before them.
std::vector<std::uint8_t> ReadMediaBody(rtl::TStream& file, const MediaBody& body);

}  // namespace media
