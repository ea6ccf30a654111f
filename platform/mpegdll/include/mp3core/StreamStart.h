// Where the sound of an MPEG audio stream begins.
//   StreamStart      what the start of a stream holds: its first frame of
//                    sound, or why none was found
//   FindStreamStart  reads a stream up to that frame
//
// The one reading of a stream's start: the maker's check of a chosen sound
// and the screensaver's own decoder both use it, so the check accepts exactly
// the sounds the decoder finds. The ID3v2 tags in a row at the start are
// stepped over by the sizes they state, however large (a cover picture of
// megabytes is never searched); anything else before the first frame (an APE
// tag, a tag with a damaged header, other data) is searched for the frame
// sync through at most FrameReader::kSearchLimit bytes.
#pragma once

#include "mp3core/FrameReader.h"
#include "mp3core/MpegFrames.h"

#include <cstdint>
#include <optional>

namespace mp3core {

enum class StartProblem {
    None,
    NothingAfterTags,  // the tags run to the end of the bytes
    NoFrames,          // no frame of sound to the end of the bytes
    TooFarIn,          // more than FrameReader::kSearchLimit bytes that are no frame after the tags
};

struct StreamStart {
    StartProblem problem = StartProblem::None;
    // The first frame of sound (any layer): after the Xing/Info frame when
    // the stream starts with one. Its bytes are valid until the reader reads on.
    std::optional<FrameReader::Frame> first;
    InfoTag info;                // of that Xing/Info frame; the defaults without one
    std::int64_t soundFrom = 0;  // the source offset after the tags, where the search began
};

// Reads from the reader's position (the start of the stream) up to the first
// frame of sound.
StreamStart FindStreamStart(FrameReader& reader);

}  // namespace mp3core
