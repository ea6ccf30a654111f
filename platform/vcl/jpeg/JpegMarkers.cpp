#include "JpegMarkers.h"

#include <cstdio>

namespace vcl::jpeg {

namespace {

constexpr std::uint8_t kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kTem = 0x01;

bool IsRestart(std::uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }

// SOF0..SOF15 less DHT (C4), JPG (C8) and DAC (CC).
bool IsFrameHeader(std::uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsProgressive(std::uint8_t marker) { return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE; }

bool IsArithmetic(std::uint8_t marker) { return marker >= 0xC9 && marker <= 0xCF && marker != 0xCC; }

}  // namespace

MarkerFacts ReadMarkers(std::span<const std::uint8_t> b)
{
    MarkerFacts facts;
    const std::size_t n = b.size();
    const char* const kPrematureEnd = "Premature end of JPEG file";
    if (n < 2) {
        facts.fault = kPrematureEnd;
        return facts;
    }
    if (b[0] != 0xFF || b[1] != kSoi) {
        char text[64];
        std::snprintf(text, sizeof text, "Not a JPEG file: starts with 0x%02x 0x%02x", b[0], b[1]);
        facts.fault = text;
        return facts;
    }
    bool sawFrame = false;
    bool sawScan = false;
    std::size_t at = 2;
    for (;;) {
        // The next marker: stray bytes, then any number of 0xFF fill bytes.
        while (at < n && b[at] != 0xFF)
            ++at;
        while (at < n && b[at] == 0xFF)
            ++at;
        if (at >= n)
            break;
        const std::uint8_t marker = b[at++];
        if (marker == kEoi) {
            if (!sawScan)
                facts.fault = "JPEG datastream contains no image";
            return facts;
        }
        if (marker == 0 || marker == kTem || IsRestart(marker) || marker == kSoi)
            continue;  // no length; libjpeg reports a second SOI itself
        if (n - at < 2)
            break;
        const std::size_t length = (std::size_t{b[at]} << 8) | b[at + 1];
        if (length < 2)
            return facts;  // libjpeg names this fault itself
        if (n - at < length)
            break;
        if (IsFrameHeader(marker) && !sawFrame && length >= 8) {
            sawFrame = true;
            facts.height = (unsigned{b[at + 3]} << 8) | b[at + 4];
            facts.width = (unsigned{b[at + 5]} << 8) | b[at + 6];
            facts.components = b[at + 7];
            facts.progressive = IsProgressive(marker);
            facts.arithmetic = IsArithmetic(marker);
            if (facts.width == 0 || facts.height == 0 || facts.components == 0) {
                facts.fault = "Empty JPEG image (DNL not supported)";
                return facts;
            }
        }
        at += length;
        if (marker != kSos)
            continue;
        if (!sawFrame) {
            facts.fault = "Invalid JPEG file structure: SOS before SOF";
            return facts;
        }
        sawScan = true;
        // The scan's coded data runs to the first marker other than a
        // restart: 0xFF 0x00 is a coded 0xFF, 0xFF 0xFF a fill byte.
        for (; at + 1 < n; ++at) {
            const std::uint8_t next = b[at + 1];
            if (b[at] == 0xFF && next != 0 && next != 0xFF && !IsRestart(next))
                break;
        }
        if (at + 1 >= n)
            break;
    }
    facts.fault = kPrematureEnd;
    return facts;
}

}  // namespace vcl::jpeg
