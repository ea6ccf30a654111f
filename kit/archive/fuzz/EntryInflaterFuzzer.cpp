// Feeds arbitrary bytes, in arbitrary chunks, to the entry inflater: it must
// never write more than the promised size, crash or hang.
#include "kit/archive/EntryInflater.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    // The first two bytes give the promised size (up to 64 KB), the third the chunk size.
    const std::int64_t promised = data[0] | data[1] << 8;
    const std::size_t chunk = data[2] + 1u;
    std::span<const std::uint8_t> stream(data + 3, size - 3);
    rtl::TMemoryStream out;
    try {
        kit::EntryInflater inflater(promised, "fuzz");
        for (std::size_t i = 0; i < stream.size() && !inflater.Ended(); i += chunk)
            inflater.Feed(stream.subspan(i, std::min(chunk, stream.size() - i)), out);
        inflater.Finish();
    } catch (const rtl::Exception&) {}
    if (out.Size() > promised)
        std::abort();
    return 0;
}
