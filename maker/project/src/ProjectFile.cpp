#include "project/ProjectFile.h"

#include <array>
#include <string>

#include "rtl/Exception.h"
#include "rtl/FileUtils.h"
#include "rtl/Streams.h"
#include "rtl/Unicode.h"

namespace project {
namespace {

// Reads up to buffer.size() bytes; fewer only at the end of the file.
std::size_t ReadUpTo(rtl::TStream& stream, std::span<std::uint8_t> buffer)
{
    std::size_t done = 0;
    while (done < buffer.size()) {
        const std::size_t n = stream.Read(buffer.data() + done, buffer.size() - done);
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

}  // namespace

ProjectReadResult ReadProjectFile(std::string_view fileName)
{
    rtl::TFileStream file(fileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
    std::array<std::uint8_t, kProjectHeaderSize> header{};
    const std::size_t got = ReadUpTo(file, header);
    ProjectReadResult r = DecodeProjectHeader(std::span<const std::uint8_t>(header.data(), got));
    if (got < kProjectHeaderSize)
        return r;
    // The stated count decides how many records are read, the end of the file
    // how many there are: the list grows only by records actually present.
    std::array<std::uint8_t, kProjectImageRecordSize> record{};
    for (std::int32_t i = 0; i < r.declaredPictures; ++i) {
        if (ReadUpTo(file, record) < record.size())
            break;
        r.project.pictures.push_back(DecodeImageRecord(record));
    }
    return r;
}

void WriteProjectFile(std::string_view fileName, const ProjectData& project)
{
    const std::vector<std::uint8_t> bytes = EncodeProject(project);
    ReplaceFileWithBytes(fileName, bytes);
}

void ReplaceFileWithBytes(std::string_view fileName, std::span<const std::uint8_t> bytes)
{
    const std::string temporary = rtl::TemporaryNameBeside(fileName);
    try {
        rtl::TFileStream file(temporary, rtl::fmCreate);
        file.WriteBuffer(bytes);
        file.Flush();
    } catch (...) {
        rtl::DeleteFile(temporary);
        throw;
    }
    // One step: the target is either the previous file or the complete new one.
    std::string reason;
    if (!rtl::MoveFileReplacing(temporary, fileName, &reason)) {
        rtl::DeleteFile(temporary);
        throw rtl::EFCreateError("Cannot create file \"%s\". %s", {std::string(fileName), reason});
    }
}

}  // namespace project
