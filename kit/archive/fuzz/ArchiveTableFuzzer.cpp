// Feeds arbitrary bytes to the archive table reader: it must either read a
// table or refuse it with an exception of the run-time layer, never crash,
// hang or allocate without bound.
#include "kit/archive/ArchiveTable.h"

#include "rtl/Streams.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses where the archive starts, as inside a setup file.
    std::int64_t offset = data[0] % 8;
    rtl::TMemoryStream stream(std::vector<std::uint8_t>(data + 1, data + size));
    try {
        kit::ArchiveTable table = kit::ReadArchiveTable(stream, offset);
        for (const auto& entry : table.Entries) {
            (void)table.IndexOf(entry.SourcePath);
            (void)kit::SafeBareFileName(entry.SourcePath);
        }
    } catch (const rtl::Exception&) {}
    return 0;
}
