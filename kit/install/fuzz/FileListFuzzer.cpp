// Feeds arbitrary bytes to the filelist.lst reader, then writes back what it
// accepted: every record it reads must encode to the same 72 bytes' meaning.
#include "kit/FileListRecord.h"

#include "kit/exceptions_Tarvel.h"

#include "rtl/Exception.h"
#include "rtl/Streams.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    rtl::TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
    std::vector<kit::FileListRecord> records;
    try {
        records = kit::ReadFileListRecords(stream);
    } catch (const kit::EFileListFormat&) {
        return 0;
    }
    // What the reader accepts, the writer writes again (a name or version cut
    // at a zero never holds one), and reading that gives the same records.
    rtl::TMemoryStream copy;
    kit::WriteFileListRecords(copy, records);
    copy.SetPosition(0);
    const auto again = kit::ReadFileListRecords(copy);
    if (again.size() != records.size())
        std::abort();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& a = records[i];
        const auto& b = again[i];
        if (a.FileSize != b.FileSize || a.FileDate != b.FileDate || a.Name != b.Name || a.FileVersion != b.FileVersion)
            std::abort();
    }
    return 0;
}
