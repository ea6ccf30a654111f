// Where the install files lie inside a self-extracting setup.
//
//   ReadExtractionInfo      the checked trailer at the end of a file
//   ReadSelfExtractOffset   points the kit's archive compressor at files.1
//
// The trailer comes from a file named on the command line (-e), so it is
// checked before any position in it is used: the signature must be there, and
// the positions must describe this file (the loader first, setup.1 behind it,
// files.1 directly behind setup.1 or no files.1 at all, and both before the
// trailer). Anything else is the "Could not read the extraction info..."
// error; the archive reader never starts at a position the trailer does not
// vouch for.
//
// Portable.
#pragma once

#include <string_view>

#include "kit/archive/SelfExtractTrailer.h"

namespace kit {

// IEInstall "Could not read the extraction info from the archive file %s when
// trying to find the correct offset into the self extracting file" when the
// file does not open, is shorter than a trailer, or its trailer fails the
// checks above.
SelfExtractTrailer ReadExtractionInfo(std::string_view FileName);

// Sets ArchiveCompressor's Offset to the first byte of files.1 in the
// self-extracting setup at ArchivePath (0 when the setup carries no files.1).
void ReadSelfExtractOffset(std::string_view ArchivePath);

}  // namespace kit
