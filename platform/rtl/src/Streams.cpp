// TStream, TFileStream and TMemoryStream.
#include "rtl/Streams.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

#include "rtl/Exception.h"
#include "rtl/Unicode.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace rtl {

// --- TStream ---------------------------------------------------------------

std::int64_t TStream::Size()
{
    // The generic size is found by seeking to the end and reading the position Seek returns, then
    // restoring the original position.
    std::int64_t pos = Seek(0, TSeekOrigin::soCurrent);
    std::int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(pos, TSeekOrigin::soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, std::size_t count)
{
    auto* p = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // Read may return fewer bytes than asked, so it is retried. A return of 0 is treated as
        // end of data or failure and raises EReadError. Bytes read before that stay in the buffer,
        // and the stream has advanced past them.
        std::size_t n = Read(p + done, count - done);
        if (n == 0)
            throw EReadError("Stream read error (%u of %u bytes)", {done, count});
        done += n;
    }
}

void TStream::WriteBuffer(const void* buffer, std::size_t count)
{
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // Short writes are retried. A write that makes no progress raises EWriteError, with the
        // bytes already written left in place.
        std::size_t n = Write(p + done, count - done);
        if (n == 0)
            throw EWriteError("Stream write error (%u of %u bytes)", {done, count});
        done += n;
    }
}

std::vector<std::uint8_t> TStream::ReadBytes(std::size_t count)
{
    std::vector<std::uint8_t> bytes;
    // Grow as data arrives so a forged huge count cannot exhaust memory first.
    constexpr std::size_t kChunk = 1 << 20;
    while (bytes.size() < count) {
        // The vector grows by at most 1 MiB ahead of data actually received. If a read fails,
        // ReadBuffer throws and the partly filled vector is discarded.
        std::size_t n = std::min(kChunk, count - bytes.size());
        std::size_t old = bytes.size();
        bytes.resize(old + n);
        ReadBuffer(bytes.data() + old, n);
    }
    return bytes;
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count)
{
    if (count < 0)
        throw EReadError("Stream read error (negative count)");
    // A count of 0 means the whole source: it is rewound and its full size is copied. An empty
    // source therefore copies nothing.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    // The copy buffer is capped at 64 KiB, or the count if smaller, however large the request.
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(std::min<std::int64_t>(count, 1 << 16)));
    std::int64_t left = count;
    while (left > 0) {
        std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buf.size())));
        source.ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        left -= static_cast<std::int64_t>(n);
    }
    return count;
}

namespace {
template <typename U>
U ReadLE(TStream& s)
{
    std::uint8_t b[sizeof(U)];
    s.ReadBuffer(b, sizeof b);
    U v = 0;
    // Byte i is shifted left by 8*i, so bytes 34 12 give 0x1234 on any host byte order.
    for (std::size_t i = 0; i < sizeof(U); ++i)
        v |= static_cast<U>(static_cast<U>(b[i]) << (8 * i));
    return v;
}
template <typename U>
void WriteLE(TStream& s, U v)
{
    std::uint8_t b[sizeof(U)];
    for (std::size_t i = 0; i < sizeof(U); ++i)
        b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    s.WriteBuffer(b, sizeof b);
}
}  // namespace

std::uint8_t TStream::ReadUInt8() { return ReadLE<std::uint8_t>(*this); }
// Signed values are read as their unsigned pattern and then cast, so FF reads as -1.
std::int8_t TStream::ReadInt8() { return static_cast<std::int8_t>(ReadLE<std::uint8_t>(*this)); }
std::uint16_t TStream::ReadUInt16() { return ReadLE<std::uint16_t>(*this); }
std::int16_t TStream::ReadInt16() { return static_cast<std::int16_t>(ReadLE<std::uint16_t>(*this)); }
std::uint32_t TStream::ReadUInt32() { return ReadLE<std::uint32_t>(*this); }
std::int32_t TStream::ReadInt32() { return static_cast<std::int32_t>(ReadLE<std::uint32_t>(*this)); }
std::uint64_t TStream::ReadUInt64() { return ReadLE<std::uint64_t>(*this); }
std::int64_t TStream::ReadInt64() { return static_cast<std::int64_t>(ReadLE<std::uint64_t>(*this)); }
// The exact IEEE bit pattern of the double is moved through the 64-bit integer path.
double TStream::ReadFloat64() { return std::bit_cast<double>(ReadLE<std::uint64_t>(*this)); }

void TStream::WriteUInt8(std::uint8_t v) { WriteLE(*this, v); }
void TStream::WriteInt8(std::int8_t v) { WriteLE(*this, static_cast<std::uint8_t>(v)); }
void TStream::WriteUInt16(std::uint16_t v) { WriteLE(*this, v); }
void TStream::WriteInt16(std::int16_t v) { WriteLE(*this, static_cast<std::uint16_t>(v)); }
void TStream::WriteUInt32(std::uint32_t v) { WriteLE(*this, v); }
void TStream::WriteInt32(std::int32_t v) { WriteLE(*this, static_cast<std::uint32_t>(v)); }
void TStream::WriteUInt64(std::uint64_t v) { WriteLE(*this, v); }
void TStream::WriteInt64(std::int64_t v) { WriteLE(*this, static_cast<std::uint64_t>(v)); }
void TStream::WriteFloat64(double v) { WriteLE(*this, std::bit_cast<std::uint64_t>(v)); }

// --- FileHandle ------------------------------------------------------------

FileHandle& FileHandle::operator=(FileHandle&& o) noexcept
{
    // The self-move guard matters: without it, Reset would close the very file about to be taken
    // over.
    if (this != &o) {
        Reset();
        file_ = o.file_;
        o.file_ = nullptr;
    }
    return *this;
}

// Returns false when fclose fails. The handle is null afterwards in either case.
bool FileHandle::Reset() noexcept
{
    bool ok = true;
    if (file_)
        ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
}

std::FILE* OpenFileUtf8(std::string_view fileName, const char* mode)
{
#ifdef _WIN32
    std::wstring wname;
    try {
        // On Windows the UTF-8 name is widened for _wfopen. Invalid UTF-8 reports failure as
        // nullptr with errno set to EINVAL, so callers can use the same strerror path as for a
        // failed open.
        wname = Utf8ToWide(fileName);
    } catch (const EConvertError&) {
        errno = EINVAL;
        return nullptr;
    }
    // The mode string is widened byte by byte, which only holds for ASCII mode characters.
    std::wstring wmode(mode, mode + std::strlen(mode));
    return ::_wfopen(wname.c_str(), wmode.c_str());
#else
    return std::fopen(std::string(fileName).c_str(), mode);
#endif
}

// --- TFileStream -----------------------------------------------------------

namespace {

int SeekFile(std::FILE* f, std::int64_t offset, int whence)
{
#ifdef _WIN32
    return ::_fseeki64(f, offset, whence);
#else
    static_assert(sizeof(off_t) == 8, "64-bit file offsets needed");
    return ::fseeko(f, static_cast<off_t>(offset), whence);
#endif
}

std::int64_t TellFile(std::FILE* f)
{
#ifdef _WIN32
    return ::_ftelli64(f);
#else
    return static_cast<std::int64_t>(::ftello(f));
#endif
}

}  // namespace

TFileStream::TFileStream(std::string_view fileName, std::uint32_t mode) : fileName_(fileName)
{
    // Only bits 8-15, compared against fmCreate, and bits 0-1, the access mode, choose the fopen
    // mode. Other flags, such as share bits, leave it unchanged. "w+b" truncates an existing file,
    // and anything other than fmOpenRead opens it for update with "r+b".
    const bool create = (mode & 0xFF00) == fmCreate;
    const char* cmode = create ? "w+b" : ((mode & 3) == fmOpenRead ? "rb" : "r+b");
    file_ = FileHandle(OpenFileUtf8(fileName, cmode));
    if (!file_) {
        // errno is captured straight away, before building the exception can overwrite it.
        std::string reason = std::strerror(errno);
        if (create)
            throw EFCreateError("Cannot create file \"%s\". %s", {fileName, reason});
        throw EFOpenError("Cannot open file \"%s\". %s", {fileName, reason});
    }
}

TFileStream::~TFileStream() = default;

// The C runtime needs a flush or seek between reading and writing.
void TFileStream::Switch(LastOp next)
{
    // A zero-offset seek is issued only when the direction actually changes. Consecutive reads or
    // writes skip it.
    if (lastOp_ != LastOp::None && lastOp_ != next)
        SeekFile(file_.get(), 0, SEEK_CUR);
    lastOp_ = next;
}

std::size_t TFileStream::Read(void* buffer, std::size_t count)
{
    // Zero-length calls return before touching lastOp_, so they never force a seek.
    if (count == 0)
        return 0;
    Switch(LastOp::Read);
    // A short fread at end of file returns fewer bytes, and eventually 0, which ReadBuffer turns
    // into EReadError.
    return std::fread(buffer, 1, count, file_.get());
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count)
{
    if (count == 0)
        return 0;
    Switch(LastOp::Write);
    return std::fwrite(buffer, 1, count, file_.get());
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    int whence =
        origin == TSeekOrigin::soBeginning ? SEEK_SET : (origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END);
    // Asking for the position needs no seek (a seek would flush the buffer).
    if (origin == TSeekOrigin::soCurrent && offset == 0)
        return TellFile(file_.get());
    if (SeekFile(file_.get(), offset, whence) != 0)
        throw EStreamError("Cannot seek in file \"%s\"", {fileName_});
    // A real seek already meets the stdio rule on switching direction, so the next read or write
    // needs no extra seek.
    lastOp_ = LastOp::None;
    return TellFile(file_.get());
}

std::int64_t TFileStream::Size()
{
    // Unlike the generic Size, this version works directly on the FILE and does not go through
    // Seek.
    std::int64_t pos = TellFile(file_.get());
    if (SeekFile(file_.get(), 0, SEEK_END) != 0)
        throw EStreamError("Cannot seek in file \"%s\"", {fileName_});
    std::int64_t size = TellFile(file_.get());
    SeekFile(file_.get(), pos, SEEK_SET);
    // The restoring seek has already met the switch rule, so no extra seek is needed before the
    // next read or write.
    lastOp_ = LastOp::None;
    return size;
}

void TFileStream::SetSize(std::int64_t newSize)
{
    // Buffered writes must reach the descriptor before its size changes, or they could land after
    // the truncation.
    Flush();
    std::int64_t pos = TellFile(file_.get());
    bool ok;
#ifdef _WIN32
    ok = ::_chsize_s(::_fileno(file_.get()), newSize) == 0;
#else
    ok = ::ftruncate(::fileno(file_.get()), static_cast<off_t>(newSize)) == 0;
#endif
    if (!ok)
        throw EWriteError("Cannot change the size of file \"%s\"", {fileName_});
    // The position is clamped to the new size: position 100 truncated to 40 moves to 40, and
    // position 10 stays 10.
    SeekFile(file_.get(), pos < newSize ? pos : newSize, SEEK_SET);
    lastOp_ = LastOp::None;
}

void TFileStream::Flush()
{
    if (std::fflush(file_.get()) != 0)
        throw EWriteError("Cannot write file \"%s\"", {fileName_});
}

// --- TMemoryStream ---------------------------------------------------------

std::size_t TMemoryStream::Read(void* buffer, std::size_t count)
{
    // Reading at or past the end returns 0, which ReadBuffer reports as EReadError.
    if (position_ >= data_.size() || count == 0)
        return 0;
    std::size_t n = std::min(count, data_.size() - position_);
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count)
{
    if (count == 0)
        return 0;
    // Rejecting a count that would push position_ + count past max_size avoids overflow. The 0
    // returned makes WriteBuffer throw.
    if (count > data_.max_size() - position_)
        return 0;
    std::size_t end = position_ + count;
    // Writing after a seek beyond the end zero-fills the gap. With 4 bytes stored and position 10,
    // a 2-byte write leaves 12 bytes, with bytes 4 to 9 zero.
    if (end > data_.size())
        data_.resize(end);  // amortised growth of std::vector
    std::memcpy(data_.data() + position_, buffer, count);
    position_ = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    std::int64_t base = origin == TSeekOrigin::soBeginning ? 0
                        : origin == TSeekOrigin::soCurrent ? static_cast<std::int64_t>(position_)
                                                           : static_cast<std::int64_t>(data_.size());
    // Both overflow and negative results are checked before adding. Positions past the current end
    // are allowed and are not clamped.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset))
        throw EStreamError("Invalid stream position");
    std::int64_t pos = base + offset;
    // This rejects positions that fit in int64 but not in size_t, which can happen where size_t is
    // 32 bits.
    if (static_cast<std::uint64_t>(pos) > std::numeric_limits<std::size_t>::max())
        throw EStreamError("Invalid stream position");
    position_ = static_cast<std::size_t>(pos);
    return pos;
}

void TMemoryStream::SetSize(std::int64_t newSize)
{
    if (newSize < 0 || static_cast<std::uint64_t>(newSize) > data_.max_size())
        throw EStreamError("Invalid stream size");
    // Growing zero-fills the new bytes. The position is then clamped so it never lies beyond the
    // new end.
    data_.resize(static_cast<std::size_t>(newSize));
    if (position_ > data_.size())
        position_ = data_.size();
}

void TMemoryStream::Clear()
{
    data_.clear();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source)
{
    // The source is always read from its start, whatever its current position.
    source.SetPosition(0);
    std::int64_t n = source.Size();
    if (n < 0 || static_cast<std::uint64_t>(n) > data_.max_size())
        throw EReadError("Stream too large");
    // The data is read into a temporary buffer and only then moved in, so a failed read leaves the
    // existing content unchanged.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
    source.ReadBuffer(bytes.data(), bytes.size());
    data_ = std::move(bytes);
    position_ = 0;
}

void TMemoryStream::LoadFromFile(std::string_view fileName)
{
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(f);
}

// The whole buffer is written, regardless of position_.
void TMemoryStream::SaveToStream(TStream& dest) const { dest.WriteBuffer(data_.data(), data_.size()); }

void TMemoryStream::SaveToFile(std::string_view fileName) const
{
    TFileStream f(fileName, fmCreate);
    SaveToStream(f);
    // Flushing here makes buffered write errors raise EWriteError now rather than at close.
    f.Flush();
}

}  // namespace rtl
