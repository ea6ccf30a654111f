// What the markers of a JPEG file tell without decoding it: its frame header,
// and the faults that libjpeg names before it decodes a pixel.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vcl::jpeg {

struct MarkerFacts {
    // libjpeg's words for a fault of the file's structure: it does not start
    // with SOI, it ends before EOI, or its frame has no size. Empty if none.
    std::string fault;
    // From the first frame header (SOFn).
    unsigned width = 0;
    unsigned height = 0;
    int components = 0;
    bool progressive = false;
    // Arithmetic entropy coding (SOF9-SOF11, SOF13-SOF15), which libjpeg
    // decodes but Windows' own decoder does not.
    bool arithmetic = false;
};

// Walks the segments and scans from SOI to EOI, skipping stray bytes between
// markers as libjpeg does. Damage inside a segment is left to the decoder.
MarkerFacts ReadMarkers(std::span<const std::uint8_t> bytes);

}  // namespace vcl::jpeg
