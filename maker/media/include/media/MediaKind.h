// MediaKind.h - what kind of picture or sound a body holds.
//   MediaKind       : the kinds the show can play
//   SniffMediaKind  : the kind from the first bytes, else from the source name
//   ExtensionOf     : the file name extension that names a kind
//
// A stored source path may be cut short (its field holds 80 characters), so
// the bytes themselves decide where they can.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace media {

enum class MediaKind { Unknown, Jpeg, Bitmap, Mp3, Wave, Midi, Rmi };

// JPEG, BMP, RIFF WAVE, RIFF RMID, standard MIDI and MPEG audio (with or
// without an ID3 tag) by their signatures; bytes without one by the
// extension of `sourcePath` (any case); Unknown otherwise.
MediaKind SniffMediaKind(std::span<const std::uint8_t> head, std::string_view sourcePath);

// ".jpg", ".bmp", ".mp3", ".wav", ".mid", ".rmi"; "" for Unknown.
std::string_view ExtensionOf(MediaKind kind);

}  // namespace media
