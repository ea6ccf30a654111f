#include "LoaderArchive.h"

#include <zlib.h>

namespace loader {

namespace {

// Large buffers on both sides: each write to the output file costs a system
// call, and with 4 KB blocks those calls take longer than inflating.
constexpr DWORD InputBufferSize = 65536;
constexpr DWORD OutputBufferSize = 65536;

// Owns the two buffers and the zlib state of one inflation.
struct Inflation {
    z_stream z{};
    bool started = false;
    unsigned char* input = static_cast<unsigned char*>(HeapGet(InputBufferSize));
    unsigned char* output = static_cast<unsigned char*>(HeapGet(OutputBufferSize));

    ~Inflation()
    {
        if (started)
            inflateEnd(&z);
        HeapPut(input);
        HeapPut(output);
    }
};

bool IsDeviceName(const wchar_t* name, std::size_t length)
{
    // Windows maps these names to devices in any folder and with any extension.
    std::size_t base = 0;
    while (base < length && name[base] != L'.')
        ++base;
    while (base > 0 && name[base - 1] == L' ')
        --base;
    // The names one after another, each with its end: one text, no table of
    // addresses (each of which the stub would have to relocate).
    static constexpr char fixed[] = "con\0prn\0aux\0nul\0conin$\0conout$";
    for (const char* word = fixed; word < fixed + sizeof fixed;) {
        if (AsciiEqualNoCase(name, base, word))
            return true;
        while (*word++) {
        }
    }
    if (base == 4 && (AsciiEqualNoCase(name, 3, "com") || AsciiEqualNoCase(name, 3, "lpt"))) {
        wchar_t d = name[3];
        return (d >= L'0' && d <= L'9') || d == 0x00B9 || d == 0x00B2 || d == 0x00B3;
    }
    return false;
}

}  // namespace

HANDLE OpenForReading(const wchar_t* path)
{
    return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE CreateForWriting(const wchar_t* path)
{
    return CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool WriteAll(HANDLE file, const void* data, DWORD size)
{
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

bool ReadAt(HANDLE file, long long position, void* buffer, DWORD length, DWORD& got)
{
    got = 0;
    LARGE_INTEGER to;
    to.QuadPart = position;
    if (!SetFilePointerEx(file, to, nullptr, FILE_BEGIN))
        return false;
    return ReadFile(file, buffer, length, &got, nullptr) != FALSE;
}

double GetFloat64(const unsigned char* p)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    double value;
    __builtin_memcpy(&value, &bits, sizeof value);
    return value;
}

bool Trailer::SignatureValid() const { return kit::selfextract::SignatureMatches(bytes); }

const char* Trailer::Title(std::size_t& length) const
{
    const unsigned char* field = bytes + kit::selfextract::SaverTitleOffset;
    length = field[0] > 80 ? 80 : field[0];
    while (length > 0 && field[length] <= 32)
        --length;
    return reinterpret_cast<const char*>(field + 1);
}

bool ReadTrailer(HANDLE file, Trailer& trailer, long long& fileSize)
{
    __builtin_memset(trailer.bytes, 0, Trailer::Size);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size))
        return false;
    fileSize = size.QuadPart;
    DWORD got = 0;
    if (fileSize >= Trailer::Size && ReadAt(file, fileSize - Trailer::Size, trailer.bytes, Trailer::Size, got) &&
        got == Trailer::Size)
        return true;
    __builtin_memset(trailer.bytes, 0, Trailer::Size);
    return true;
}

bool TitleUsable(const char* title, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(title[i]);
        if (c < 32 || c == '\\' || c == '/' || c == ':')
            return false;
    }
    return true;
}

void DecodeEntryRow(const unsigned char* header, EntryRow& row)
{
    row.FileDate = GetFloat64(header + 4);
    row.LastByte = GetInt32(header + 16);
    __builtin_memcpy(row.SourcePath, header + 20, sizeof row.SourcePath);
    if (row.SourcePath[0] > 100)
        row.SourcePath[0] = 100;
    row.NextHeader = GetInt32(header + 124);
    row.OriginalSize = GetInt32(header + 128);
    row.FirstByte = GetInt32(header + 132);
}

bool ArchiveSource::Read(long long offset, void* buffer, DWORD length, DWORD& got) const
{
    got = 0;
    long long position = start + offset;
    if (offset < 0 || position >= end)
        return true;
    if (static_cast<long long>(length) > end - position)
        length = static_cast<DWORD>(end - position);
    return ReadAt(file, position, buffer, length, got);
}

bool ArchiveSource::EntryInside(const EntryRow& row) const
{
    return row.OriginalSize >= 0 && row.FirstByte >= 0 && row.LastByte >= row.FirstByte && start + row.LastByte < end;
}

bool BareFileName(const EntryRow& row, WideText& name)
{
    // Split after conversion, so that a trail byte of a double-byte code page
    // is never taken for a backslash.
    WideText path;
    AppendAnsi(path, reinterpret_cast<const char*>(row.SourcePath + 1), row.SourcePath[0]);
    const wchar_t* text = path.Data();
    std::size_t begin = 0;
    for (std::size_t i = 0; i < path.Size(); ++i)
        if (text[i] == L'\\' || text[i] == L'/' || text[i] == L':')
            begin = i + 1;
    const wchar_t* bare = text + begin;
    std::size_t length = path.Size() - begin;
    name.Clear();
    if (length == 0 || (length == 1 && bare[0] == L'.') || (length == 2 && bare[0] == L'.' && bare[1] == L'.'))
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (bare[i] < 32 || bare[i] == 127)
            return false;
    if (IsDeviceName(bare, length))
        return false;
    name.Append(bare, length);
    return true;
}

InflateResult InflateEntry(const ArchiveSource& archive, const EntryRow& row, HANDLE out, ProgressFn progress,
                           void* context)
{
    Inflation inf;
    // zlib allocates with its default functions, which the stub defines
    // (InflateSupport.cpp).
    // The stream version the archives were first written with; zlib checks
    // only its major number.
    if (inflateInit_(&inf.z, "1.0.4", static_cast<int>(sizeof inf.z)) != Z_OK)
        return InflateResult::ZlibFailed;
    inf.started = true;

    long long position = row.FirstByte;
    const long long last = row.LastByte;
    long long remaining = row.OriginalSize;
    for (;;) {
        bool inputLeft = position <= last;
        if (inf.z.avail_in == 0 && inputLeft) {
            long long want = last - position + 1;
            DWORD got = 0;
            if (!archive.Read(position, inf.input, want < InputBufferSize ? static_cast<DWORD>(want) : InputBufferSize,
                              got))
                return InflateResult::ReadFailed;
            if (got == 0)
                return InflateResult::Damaged;  // the file ends inside the entry
            position += got;
            inf.z.next_in = inf.input;
            inf.z.avail_in = got;
        }
        inf.z.next_out = inf.output;
        inf.z.avail_out = OutputBufferSize;
        int rc = inflate(&inf.z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            return InflateResult::ZlibFailed;
        DWORD produced = OutputBufferSize - inf.z.avail_out;
        if (produced > remaining)
            return InflateResult::Damaged;  // more data than the header promised
        if (produced) {
            if (!WriteAll(out, inf.output, produced))
                return InflateResult::WriteFailed;
            remaining -= produced;
            if (progress)
                progress(context, produced);
        }
        if (rc == Z_STREAM_END)
            return remaining == 0 ? InflateResult::Ok : InflateResult::Damaged;
        if (produced == 0 && inf.z.avail_in == 0 && position > last)
            return InflateResult::Damaged;  // the entry's bytes end before its stream does
    }
}

void SetFileDateFrom(HANDLE file, double dateTime)
{
    // Days 29221 and 73051 are 1980-01-01 and 2100-01-01; outside them a date
    // has no file date form. Whole seconds are enough: the form counts in two.
    if (!(dateTime >= 29221.0 && dateTime < 73051.0))
        return;
    int days = static_cast<int>(dateTime);
    int seconds = static_cast<int>((dateTime - days) * 86400.0 + 0.0005);
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    if (days >= 73051)
        return;
    // The local time as a file time: 100-nanosecond steps since 1601-01-01,
    // which is day -109205 of the count, in the even seconds the file date
    // form holds.
    const unsigned long long steps =
        (static_cast<unsigned long long>(days + 109205) * 86400 + (seconds & ~1)) * 10000000;
    FILETIME local{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
    FILETIME utc;
    if (LocalFileTimeToFileTime(&local, &utc))
        SetFileTime(file, nullptr, nullptr, &utc);
}

}  // namespace loader
