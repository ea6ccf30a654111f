// Extraction from a hostile archive: whatever the bytes, the compressor ends
// with its own error or with files inside its extraction folder, and never
// reads or writes out of bounds.
#include "kit/archive/TrvlCompress.h"

#include "rtl/Exception.h"
#include "rtl/FileUtils.h"
#include "rtl/Streams.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

const std::string& WorkFolder()
{
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("lumora-fuzz-extract-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string archive = WorkFolder() + "/input.1";
    const std::string out = WorkFolder() + "/out";
    {
        rtl::TFileStream file(archive, rtl::fmCreate);
        file.WriteBuffer(data, size);
    }
    kit::TTrvlCompress compressor(nullptr);
    compressor.SetCompressedFile(archive);
    compressor.SetExtractDirectory(out);
    try {
        const int count = compressor.Count();
        for (int i = 0; i < count && i < 8; ++i) {
            const kit::TlzhFileStats stats = compressor.GetStats(i);
            // Entries that claim more than a megabyte only cost time.
            if (stats.OriginalSize > (1 << 20))
                continue;
            compressor.FilesToProcess().Add(stats.EntryName);
            if (i % 2 == 1)
                compressor.SetDestFileName(stats.EntryName + ".copy");
            try {
                compressor.ExtractFiles();
            } catch (const rtl::Exception&) {}
        }
    } catch (const rtl::Exception&) {}
    std::error_code ec;
    std::filesystem::remove_all(out, ec);
    return 0;
}
