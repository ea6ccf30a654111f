// Feeds arbitrary bytes to the trailer reader and its checks.
#include "kit/archive/SelfExtractTrailer.h"

#include "rtl/Exception.h"
#include "rtl/Streams.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The whole input becomes the stream, with no byte spent on an offset.
    rtl::TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
    try {
        // An empty result skips the checks. A read trailer is checked against the full stream
        // size, and any rtl::Exception counts as a refusal.
        if (auto trailer = kit::ReadSelfExtractTrailer(stream)) {
            (void)trailer->PositionsFit(stream.Size());
            (void)trailer->TrimmedTitle();
            (void)trailer->Encode();
        }
    } catch (const rtl::Exception&) {}
    return 0;
}
