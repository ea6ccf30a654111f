// SoundCheck.h - whether a sound file's bytes can be played.
//   SoundProblem : why the bytes hold no sound of the kind their name says
//
// The show plays an MP3 through an MPEG audio decoder and the other sounds
// through the system's media player, which names the device by the file's
// extension: a file is judged as what its extension names.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace media {

// Nothing for bytes that hold a sound of the kind the extension of
// `fileName` names and that the installed screensaver plays: ".mp3" MPEG
// audio whose first frame of sound the screensaver's decoder finds
// (mp3core::FindStreamStart: past the ID3v2 tags, within the search limit)
// and whose layer is III, the only one Windows decodes; ".wav" a RIFF WAVE
// file with all of its sound data (media::ReadWaveLayout: a streaming
// recorder's unknown length runs to the end of the file) in a format
// Windows plays (PCM, IEEE float, extensible with either, Microsoft and IMA
// ADPCM, GSM 6.10, A-law, mu-law, MPEG Layer-3); ".mid" a standard MIDI file, ".rmi" a RIFF MIDI file; any
// other extension one of those by its content. Otherwise why not, as a clause
// for a message ("the file is empty", "it holds no MP3 sound"; no full stop).
std::optional<std::string> SoundProblem(std::span<const std::uint8_t> bytes, std::string_view fileName);

}  // namespace media
