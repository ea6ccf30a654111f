// The SHA-256 of a file, from the system's cryptography service (BCrypt),
// read in blocks so a file of any size needs little memory.
//
//   FileDigest      a file's size and SHA-256, taken in one pass
//   DigestOfFile    computes it
//
// Windows only.
#pragma once

#include "kit/DigestList.h"

#include <cstdint>
#include <string>

namespace kit {

struct FileDigest {
    std::uint64_t Size = 0;  // the bytes that were hashed
    Sha256Digest Sha256{};
};

// Raises rtl::EFOpenError when the file cannot be opened, rtl::EReadError when
// reading it fails, and rtl::Exception when the system cannot hash.
FileDigest DigestOfFile(const std::string& Path);

}  // namespace kit
