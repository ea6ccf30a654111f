// Feeds arbitrary bytes to the netfiles.sha reader. What it accepts must be
// the canonical text of its entries: writing them again gives the same bytes,
// so no two texts mean the same list and nothing is lost on the way.
#include "kit/DigestList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<kit::DigestEntry> entries;
    try {
        entries = kit::DecodeDigestList(text);
    } catch (const kit::EDigestListFormat&) {
        return 0;
    }
    if (kit::EncodeDigestList(entries) != text)
        std::abort();
    for (const auto& entry : entries)
        if (kit::FindDigestEntry(entries, entry.Name) != &entry)
            std::abort();
    return 0;
}
