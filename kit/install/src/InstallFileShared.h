// What the install file's source files share: the blank-path messages and
// the choice of compressor for an archive.
#pragma once

#include <memory>
#include <string>

#include "kit/archive/TrvlCompress.h"

namespace kit::installfile {

[[noreturn]] void RaiseBlankArchive(const std::string& FileName);
[[noreturn]] void RaiseBlankDestination(const std::string& Name);

// The kit-wide compressor when Archive is the driver's own (it knows where
// the archive starts inside a self-extracting setup), else a new private one
// kept in Private.
TTrvlCompress& CompressorFor(const std::string& Archive, std::unique_ptr<TTrvlCompress>& Private);

}  // namespace kit::installfile
