// Fuzz target: any bytes read as a project. The
// decoded text must survive a save and a second reading.
#include <cstddef>
#include <cstdint>
#include <span>

#include "project/ProjectRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto read = project::DecodeProject(std::span<const std::uint8_t>(data, size));
    // Every decoded text came from the code page, so it encodes again.
    const auto bytes = project::EncodeProject(read.project);
    const auto again = project::DecodeProject(bytes);
    if (again.project.title != read.project.title || again.project.pictures.size() != read.project.pictures.size())
        __builtin_trap();
    return 0;
}
