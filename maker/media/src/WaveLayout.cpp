#include "media/WaveLayout.h"

#include "ByteFields.h"

namespace media {
namespace {

using bytefields::HasText;
using bytefields::Le32;

constexpr std::size_t kHeadSize = 12;  // "RIFF", its size, "WAVE"
constexpr std::size_t kChunkHead = 8;  // a chunk's name and size
constexpr std::size_t kCommonFormat = 16;

void PutLe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

WaveLayout ReadWaveLayout(std::span<const std::uint8_t> bytes)
{
    WaveLayout layout;
    if (!HasText(bytes, 0, "RIFF") || !HasText(bytes, 8, "WAVE"))
        return layout;
    bool format = false;
    for (std::size_t at = kHeadSize; bytes.size() - at >= kChunkHead;) {
        const std::uint32_t size = Le32(bytes, at + 4);
        const std::size_t left = bytes.size() - at - kChunkHead;
        if (HasText(bytes, at, "fmt ")) {
            if (size < kCommonFormat || left < kCommonFormat) {
                layout.fault = WaveFault::FormatCutShort;
                return layout;
            }
            layout.formatAt = at + kChunkHead;
            layout.formatSize = std::min<std::size_t>(size, left);
            format = true;
        } else if (HasText(bytes, at, "data")) {
            layout.lengthUnknown = size == kLengthUnknown;
            const std::size_t held = layout.lengthUnknown ? left : size;
            layout.fault = !format       ? WaveFault::NoFormatBeforeData
                           : held == 0   ? WaveFault::EmptyData
                           : held > left ? WaveFault::DataCutShort
                                         : WaveFault::None;
            if (layout.fault == WaveFault::None) {
                layout.dataAt = at + kChunkHead;
                layout.dataSize = held;
            }
            return layout;
        }
        if (size > left)
            break;
        at += kChunkHead + size + (size & 1);
        if (at > bytes.size())
            break;
    }
    layout.fault = WaveFault::NoData;
    return layout;
}

std::vector<std::uint8_t> WithTrueSizes(std::vector<std::uint8_t> bytes)
{
    const WaveLayout layout = ReadWaveLayout(bytes);
    // A file of 4 GiB or more has no true size to state.
    if (layout.fault != WaveFault::None || !layout.lengthUnknown || bytes.size() - kChunkHead >= kLengthUnknown)
        return bytes;
    PutLe32(bytes, 4, static_cast<std::uint32_t>(bytes.size() - kChunkHead));
    PutLe32(bytes, layout.dataAt - 4, static_cast<std::uint32_t>(layout.dataSize));
    return bytes;
}

}  // namespace media
