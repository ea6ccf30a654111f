// The loader's own reader of the self-extracting layout and of setup.1:
//   OpenForReading, CreateForWriting, ReadAt, WriteAll   the file calls
//   Trailer        the 136 bytes at the end of the loader's file
//   EntryRow       the fields the loader takes from an entry's header
//   ArchiveSource  an archive inside a file; every read stays inside it
//   BareFileName   the safe output name of an entry
//   InflateEntry   one entry's zlib stream into an open output file
// This is deliberately separate from the kit's archive library: the stub
// stays small and carries no C++ run-time library. The trailer's layout and
// its checks are the kit's own header-only ones (SelfExtractLayout.h).
#pragma once

#include "LoaderText.h"
#include "kit/archive/SelfExtractLayout.h"

#include <cstdint>

namespace loader {

// Opens an existing file for reading. While the handle is open others may
// read the file but not write, rename or delete it: everything the loader
// reads from one handle, and copies for the setup program, comes from the
// same bytes, whatever another program of the user's tries meanwhile.
HANDLE OpenForReading(const wchar_t* path);

// Creates the file `path` for writing, replacing one of that name; nobody
// else may open it while the handle is open.
HANDLE CreateForWriting(const wchar_t* path);

// Writes all `size` bytes of `data`; false when the system writes fewer.
bool WriteAll(HANDLE file, const void* data, DWORD size);

// Reads up to `length` bytes at `position`; `got` tells how many came. False
// only when the system reports a read error.
bool ReadAt(HANDLE file, long long position, void* buffer, DWORD length, DWORD& got);

inline std::int32_t GetInt32(const unsigned char* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

double GetFloat64(const unsigned char* p);

// The trailer's bytes; all zero when the file is too short to hold one.
struct Trailer {
    static constexpr DWORD Size = kit::selfextract::TrailerSize;
    unsigned char bytes[Size];

    // Its first 15 bytes are the length 14 and "SELFEXTRACTING".
    bool SignatureValid() const;
    std::int32_t SetupFirst() const { return GetInt32(bytes + kit::selfextract::SetupFirstOffset); }
    std::int32_t SetupLast() const { return GetInt32(bytes + kit::selfextract::SetupLastOffset); }
    // `SaverTitle` with its trailing characters of code 32 or below removed;
    // `length` receives its length in bytes (ANSI code page).
    const char* Title(std::size_t& length) const;
};

// Reads the last 136 bytes of `file`; a short read leaves them all zero.
// `fileSize` receives the file's size.
bool ReadTrailer(HANDLE file, Trailer& trailer, long long& fileSize);

// True when a title can stand as part of a file name: no path separators
// ("\", "/", ":") and no control characters.
bool TitleUsable(const char* title, std::size_t length);

// The header fields the loader uses, from the first 164 bytes of a header.
struct EntryRow {
    static constexpr DWORD ReadSize = 164;
    double FileDate;
    std::int32_t LastByte;
    std::int32_t NextHeader;
    std::int32_t OriginalSize;
    std::int32_t FirstByte;
    unsigned char SourcePath[101];  // length byte, then up to 100 ANSI characters
};

void DecodeEntryRow(const unsigned char* header, EntryRow& row);

// An archive that starts at `start` in `file` and ends before `end` (the
// first byte that no longer belongs to it). Reads are clipped at `end`, so a
// position in a header can never make the loader read the trailer or past
// the file.
struct ArchiveSource {
    HANDLE file = INVALID_HANDLE_VALUE;
    long long start = 0;
    long long end = 0;

    bool Read(long long offset, void* buffer, DWORD length, DWORD& got) const;
    // The entry's data lies inside the archive and its size is not negative.
    bool EntryInside(const EntryRow& row) const;
};

// The output name of an entry: the part of its `SourcePath` behind the last
// "\", "/" or ":". False (and nothing in `name`) when that part is empty,
// "." or "..", holds a control character or is a device name such as CON,
// NUL or COM1 with or without an extension: such a name could write outside
// the fresh folder or into a device.
bool BareFileName(const EntryRow& row, WideText& name);

// How unpacking (or copying) a file ended; CreateFailed: its output file
// could not be made.
enum class InflateResult { Ok, CreateFailed, ReadFailed, WriteFailed, ZlibFailed, Damaged };

using ProgressFn = void (*)(void* context, DWORD bytesWritten);

// Inflates the entry's stream into `out`. The stream must end within the
// entry's bytes and give exactly `OriginalSize` bytes; no byte beyond that
// size is ever written.
InflateResult InflateEntry(const ArchiveSource& archive, const EntryRow& row, HANDLE out, ProgressFn progress,
                           void* context);

// Sets the file's last-write time from a date-time value (days since
// 1899-12-30, local time). Dates outside the years 1980 to 2099 have no file
// date form and leave the file's time as it is.
void SetFileDateFrom(HANDLE file, double dateTime);

}  // namespace loader
