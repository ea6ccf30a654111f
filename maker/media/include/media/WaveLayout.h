// WaveLayout.h - where a RIFF WAVE file holds its sound format and its sound
// data, as the maker's sound check and the installed screensaver both read it.
//   kLengthUnknown  the chunk size a recorder writes while it cannot know it
//   WaveFault       why no sound data can be found
//   WaveLayout      the chunks found, or the fault
//   ReadWaveLayout  reads the chunk headers of a whole file
//   WithTrueSizes   the same file with the real sizes in place of kLengthUnknown
//
// A recorder that streams its sound (to a pipe, or while it records) writes
// kLengthUnknown as the sizes of the RIFF chunk and of the "data" chunk: its
// sound runs to the end of the file. The system's players read a WAV file
// through Windows' RIFF routines, which take the stated sizes at their word
// (a chunk's end is its start plus its size, in 32 bits): a file handed to
// them gets the real sizes first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace media {

inline constexpr std::uint32_t kLengthUnknown = 0xFFFFFFFF;

enum class WaveFault {
    None,
    NotWave,             // no "RIFF" ... "WAVE" head
    FormatCutShort,      // a "fmt " chunk smaller than the 16 bytes of the common fields
    NoFormatBeforeData,  // the "data" chunk comes before any "fmt " chunk
    EmptyData,           // the "data" chunk holds nothing
    DataCutShort,        // the "data" chunk states more bytes than the file holds after it
    NoData,              // the file ends (or its chunks stop) before a "data" chunk
};

struct WaveLayout {
    WaveFault fault = WaveFault::NotWave;
    // The last "fmt " chunk before the data: its bytes (at least 16 when
    // found; those the file holds when its stated size runs past the end).
    std::size_t formatAt = 0;
    std::size_t formatSize = 0;
    // The sound data: where it starts and how many bytes it holds (to the
    // end of the file when its size was kLengthUnknown).
    std::size_t dataAt = 0;
    std::size_t dataSize = 0;
    // The "data" chunk's size was kLengthUnknown.
    bool lengthUnknown = false;
};

// The layout of the whole file `bytes`. The format is set once a "fmt "
// chunk was read (also with a fault that comes after it), the data only
// without a fault. A data size that is neither kLengthUnknown nor within the
// file is DataCutShort.
WaveLayout ReadWaveLayout(std::span<const std::uint8_t> bytes);

// `bytes` (a whole RIFF WAVE file) with the sizes of its RIFF chunk and of
// its "data" chunk set to what the file holds when the data chunk's size is
// kLengthUnknown; else `bytes` as they are.
std::vector<std::uint8_t> WithTrueSizes(std::vector<std::uint8_t> bytes);

}  // namespace media
