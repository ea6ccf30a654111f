/*
 * Builds the byte images a loader test feeds in: a packed archive and a separate 136-byte trailer,
 * plus calendar date values and whole-file read and write helpers. BuildArchive starts with a
 * 5-byte head whose first four bytes hold the entry count. Each entry follows as a 172-byte header
 * and then its zlib stream. Per-entry options can corrupt, shorten or misstate these fields. All
 * integers are written least significant byte first.
 */
#include "SetupFileBuilder.h"

#include <windows.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace loadertest {

namespace {

void PutInt32(Bytes& b, std::size_t at, std::int32_t v)
{
    // The cast to unsigned keeps the shifts defined for negative values, so -1 becomes FF FF FF
    // FF.
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(u >> (8 * i));
}

void PutShortString(Bytes& b, std::size_t at, const std::string& text, std::size_t capacity)
{
    // Writes a length byte, then the text cut to capacity, with no terminator.
    std::size_t n = text.size() < capacity ? text.size() : capacity;
    b[at] = static_cast<unsigned char>(n);
    std::memcpy(&b[at + 1], text.data(), n);
}

Bytes Deflate(const Bytes& data)
{
    // compressBound gives the worst-case size; the resize below trims the buffer to what compress2
    // actually produced.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

}  // namespace

Bytes BuildArchive(const std::vector<PackedEntry>& entries, std::optional<std::int32_t> countOverride)
{
    Bytes archive(5, 0);
    PutInt32(archive, 0, countOverride.value_or(static_cast<std::int32_t>(entries.size())));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PackedEntry& e = entries[i];
        Bytes stream = Deflate(e.content);
        if (e.flipStreamByte)
            stream[stream.size() / 2] ^= 0xFF;
        // Drops trailing bytes to make a truncated stream.
        stream.resize(stream.size() - e.cutStreamBy);
        std::size_t headerAt = archive.size();
        Bytes header(172, 0);
        // Offsets are positions in the whole archive. The first header sits at 5, so its stream
        // starts at 177; a 10-byte stream ends at 186, and the field at 124 holds 187.
        auto first = static_cast<std::int32_t>(headerAt + 172);
        auto last = static_cast<std::int32_t>(first + stream.size() - 1);
        PutInt32(header, 0, static_cast<std::int32_t>(i + 1));
        // Copies fileDate's eight bytes as they lie in memory.
        std::memcpy(&header[4], &e.fileDate, 8);
        PutInt32(header, 16, e.lastByteOverride.value_or(last));
        PutShortString(header, 20, e.sourcePath, 100);
        PutInt32(header, 124, last + 1);
        PutInt32(header, 128, e.originalSizeOverride.value_or(static_cast<std::int32_t>(e.content.size())));
        PutInt32(header, 132, first);
        PutInt32(header, 136, static_cast<std::int32_t>(stream.size()));
        PutInt32(header, 144, static_cast<std::int32_t>(i));
        archive.insert(archive.end(), header.begin(), header.end());
        archive.insert(archive.end(), stream.begin(), stream.end());
    }
    return archive;
}

Bytes BuildTrailer(std::int32_t setupFirst, std::int32_t setupLast, std::int32_t filesFirst, std::int32_t filesLast,
                   const std::string& title)
{
    Bytes t(136, 0);
    t[0] = 14;
    std::memcpy(&t[1], "SELFEXTRACTING", 14);
    PutInt32(t, 16, setupFirst);
    PutInt32(t, 20, setupLast);
    PutInt32(t, 24, filesFirst);
    PutInt32(t, 28, filesLast);
    if (!title.empty())
        PutShortString(t, 53, title, 80);
    return t;
}

double DateTimeValue(int year, int month, int day, int hour, int minute, int second)
{
    // Days from 1899-12-30 counted through the calendar, month by month.
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    // Example: DateTimeValue(1900,1,1,12,0,0) skips both loops and gives 2 + 0.5 = 2.5.
    long days = 2;  // 1899-12-30 to 1900-01-01
    for (int y = 1900; y < year; ++y)
        days += leap(y) ? 366 : 365;
    for (int m = 1; m < month; ++m)
        days += monthDays[m - 1] + (m == 2 && leap(year) ? 1 : 0);
    days += day - 1;
    return days + (hour * 3600 + minute * 60 + second) / 86400.0;
}

Bytes ReadWholeFile(const std::wstring& path)
{
    // The sharing flags allow reading a file that another handle still has open for writing.
    HANDLE f =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open file for reading (error " + std::to_string(GetLastError()) + ")");
    LARGE_INTEGER size;
    GetFileSizeEx(f, &size);
    Bytes b(static_cast<std::size_t>(size.QuadPart));
    DWORD got = 0;
    if (!b.empty())
        ReadFile(f, b.data(), static_cast<DWORD>(b.size()), &got, nullptr);
    CloseHandle(f);
    // Trims the buffer to the bytes actually read.
    b.resize(got);
    return b;
}

void WriteWholeFile(const std::wstring& path, const Bytes& bytes)
{
    // CREATE_ALWAYS replaces any existing file.
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create file");
    DWORD written = 0;
    if (!bytes.empty())
        WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
}

}  // namespace loadertest
