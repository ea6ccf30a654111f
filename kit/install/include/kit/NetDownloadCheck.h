// Checking a downloaded net archive (or the list of net files) before it is
// used: the build ships a digest list with the setup program, naming every
// file a net installation downloads with its size and SHA-256.
//
//   DigestListFileName   the list's name beside the setup program
//   WriteDigestList      the build's side: the list of the files a build made
//   VerifyNetDownload    compare a download with its entry
//
// Windows only (the digest comes from the system's cryptography API).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kit {

inline constexpr const char* DigestListFileName = "netfiles.sha";

// Writes DigestListFileName in BuildFolder, listing each of FileNames (files
// in BuildFolder) with its size and SHA-256, in the order given. The list is
// written to a temporary file first and then put in place, so a failed build
// never leaves half a list. A missing or unreadable file, a name the list
// cannot hold (a path, a name twice) or a failed write raises IEInstall, and
// an earlier list stays as it was.
void WriteDigestList(const std::string& BuildFolder, std::span<const std::string> FileNames);

// A file of a net distribution: the name the installer asks for, and where
// the build wrote it.
struct TDigestSource {
    std::string Name;
    std::string Path;
};

// The same for files anywhere, each listed under its Name; gives the path of
// the list written.
std::string WriteDigestList(const std::string& BuildFolder, std::span<const TDigestSource> Files);

// Compares the size and SHA-256 of DownloadedPath with the entry named
// FileName (case-insensitive) in the digest list in ListFolder, the running
// program's folder when ListFolder is empty. A missing list, a list that is
// not well formed, a missing entry, an unreadable download or a mismatch
// deletes the download and raises IEFileRelated naming FileName.
void VerifyNetDownload(const std::string& DownloadedPath, std::string_view FileName,
                       const std::string& ListFolder = {});

}  // namespace kit
