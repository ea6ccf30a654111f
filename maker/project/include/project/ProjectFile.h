// ProjectFile.h - reading and saving project files on disk.
//   ReadProjectFile       : a project from its file
//   WriteProjectFile      : saves a project, replacing the file only once the
//                           new content is completely written
//   ReplaceFileWithBytes  : the safe replacement itself, for any file
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "project/ProjectRecord.h"

namespace project {

// Reads the header and the picture records the header announces, up to the
// end of the file (see DecodeProject). A file that cannot be opened throws
// rtl::EFOpenError with the system's reason.
ProjectReadResult ReadProjectFile(std::string_view fileName);

// Encodes first (so a text the code page cannot hold stops the save before any
// file is touched), then replaces the file as ReplaceFileWithBytes does. The
// folder must exist.
void WriteProjectFile(std::string_view fileName, const ProjectData& project);

// Writes the bytes to a new temporary file in the target's folder and then
// puts it in the target's place (replacing an existing file in one step).
// When any step fails the temporary file is removed, the previous file stays
// as it was, and rtl::EFCreateError or rtl::EWriteError tells why.
void ReplaceFileWithBytes(std::string_view fileName, std::span<const std::uint8_t> bytes);

}  // namespace project
