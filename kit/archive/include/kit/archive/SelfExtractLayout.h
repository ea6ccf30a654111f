// The fixed layout of the 136 bytes at the end of a self-extracting setup,
// and the checks every reader makes before it trusts a position in them.
// Header-only and free of any library, exceptions and allocation, so that the
// loader stub (which carries no C++ run-time library) and the kit's codec
// (SelfExtractTrailer.h) read the same bytes by the same rules.
//
//   TrailerSize, the field offsets, SignatureBytes
//   SignatureMatches   the length byte 14 and "SELFEXTRACTING"
//   LoadInt32          a little-endian field
//   SetupFits          setup.1 lies between the loader and the trailer
//   PositionsFit       setup.1 and files.1 (or no files.1) both do, in order
//   SourceFolderName   where the loader keeps its copy of the setup file
#pragma once

#include <cstdint>

namespace kit::selfextract {

inline constexpr std::uint32_t TrailerSize = 136;
inline constexpr std::uint32_t SignatureOffset = 0;  // string[15]: 16 bytes
inline constexpr std::uint32_t SetupFirstOffset = 16;
inline constexpr std::uint32_t SetupLastOffset = 20;
inline constexpr std::uint32_t FilesFirstOffset = 24;
inline constexpr std::uint32_t FilesLastOffset = 28;
inline constexpr std::uint32_t SaverTitleOffset = 53;  // string[80]: 81 bytes
inline constexpr std::uint32_t SaverTitleCapacity = 80;

// The loader copies the setup file the setup program installs from (the
// self-extracting file itself, or the files.1 beside a plain loader) into
// this folder inside the fresh folder it unpacks into, and passes it as the
// setup program's source folder (-s): the program reads only that copy,
// which lies where only administrators can change it (the loader has their
// rights whenever it installs), never the download. The program's cleanup
// removes the folder with the copy.
inline constexpr char SourceFolderName[] = "source";

inline constexpr unsigned char SignatureBytes[15] = {14,  'S', 'E', 'L', 'F', 'E', 'X', 'T',
                                                     'R', 'A', 'C', 'T', 'I', 'N', 'G'};

// The trailer's first 15 bytes are the signature.
constexpr bool SignatureMatches(const unsigned char* trailer) noexcept
{
    for (int i = 0; i < 15; ++i)
        if (trailer[SignatureOffset + i] != SignatureBytes[i])
            return false;
    return true;
}

constexpr std::int32_t LoadInt32(const unsigned char* p) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

// The loader's bytes come first, and setup.1 ends before the trailer of a
// file of fileSize bytes.
constexpr bool SetupFits(std::int64_t setupFirst, std::int64_t setupLast, std::int64_t fileSize) noexcept
{
    return setupFirst > 0 && setupLast >= setupFirst && setupLast < fileSize - TrailerSize;
}

// SetupFits, and files.1 follows setup.1 directly and ends before the
// trailer; or there is no files.1 (both of its positions 0).
constexpr bool PositionsFit(std::int64_t setupFirst, std::int64_t setupLast, std::int64_t filesFirst,
                            std::int64_t filesLast, std::int64_t fileSize) noexcept
{
    if (!SetupFits(setupFirst, setupLast, fileSize))
        return false;
    if (filesFirst == 0)
        return filesLast == 0;
    return filesFirst == setupLast + 1 && filesLast >= filesFirst && filesLast < fileSize - TrailerSize;
}

}  // namespace kit::selfextract
