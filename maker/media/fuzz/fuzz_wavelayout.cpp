// Fuzz target: any bytes read as a WAV file, as the maker's sound check and
// the screensaver player read one. The sound data found lies inside the
// bytes, and the copy with the true sizes reads the same.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "media/SoundCheck.h"
#include "media/WaveLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const media::WaveLayout layout = media::ReadWaveLayout(bytes);
    if (layout.formatAt > size || layout.formatSize > size - layout.formatAt)
        __builtin_trap();
    if (layout.fault == media::WaveFault::None &&
        (layout.dataSize == 0 || layout.dataAt > size || layout.dataSize > size - layout.dataAt))
        __builtin_trap();
    const std::vector<std::uint8_t> copy = media::WithTrueSizes({bytes.begin(), bytes.end()});
    const media::WaveLayout again = media::ReadWaveLayout(copy);
    if (copy.size() != size || again.fault != layout.fault || again.dataAt != layout.dataAt ||
        again.dataSize != layout.dataSize)
        __builtin_trap();
    (void)media::SoundProblem(bytes, "a.wav");
    return 0;
}
