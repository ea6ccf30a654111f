// Checking a downloaded net archive (or the list of net files) before it is
// used: the build ships a digest list with the setup program, naming every
// file a net installation downloads with its size and SHA-256.
//
//   DigestListFileName   the list's name beside the setup program
//   VerifyNetDownload    compare a download with its entry
//
// Windows only (the digest comes from the system's cryptography API).
#pragma once

#include <string>
#include <string_view>

namespace kit {

inline constexpr const char* DigestListFileName = "netfiles.sha";

// Compares the size and SHA-256 of DownloadedPath with the entry named
// FileName (case-insensitive) in the digest list in ListFolder, the running
// program's folder when ListFolder is empty. A missing list, a missing entry
// or a mismatch deletes the download and raises IEFileRelated.
void VerifyNetDownload(const std::string& DownloadedPath, std::string_view FileName,
                       const std::string& ListFolder = {});

}  // namespace kit
