/*
 * Streams an entry's zlib data through a fixed 64 KiB output buffer into a TStream, counting every
 * byte so that the header's OriginalSize is never exceeded. The Zlib struct behind the unique_ptr
 * owns the z_stream and the buffer; the constructor starts the inflater and the struct's
 * destructor ends it. Callers call Feed with successive chunks until it returns true or their
 * input runs out, then call Finish. InflateSingleFileEntry runs that loop over one byte range of a
 * single stream.
 */
#include "kit/archive/EntryInflater.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace kit {

namespace {

// This size is used both for the output buffer and for the read blocks of InflateSingleFileEntry.
constexpr std::size_t BlockSize = 65536;

}  // namespace

struct EntryInflater::Zlib {
    z_stream z{};
    // This is set only after inflateInit succeeds, so a failed start is never handed to inflateEnd
    // when the constructor's throw destroys the struct.
    bool started = false;
    std::vector<std::uint8_t> output = std::vector<std::uint8_t>(BlockSize);

    ~Zlib()
    {
        if (started)
            inflateEnd(&z);
    }
};

EntryInflater::EntryInflater(std::int64_t originalSize, std::string name)
    : zlib_(std::make_unique<Zlib>()), originalSize_(originalSize), name_(std::move(name))
{
    // Value-initialising z leaves zalloc, zfree and opaque null, so zlib uses its default
    // allocators.
    if (inflateInit(&zlib_->z) != Z_OK)
        throw EArchiveFormat("Cannot start unpacking %s", {name_});
    zlib_->started = true;
}

EntryInflater::~EntryInflater() = default;

bool EntryInflater::Feed(std::span<const std::uint8_t> input, rtl::TStream& out)
{
    if (ended_)
        return true;
    z_stream& z = zlib_->z;
    // zlib's API declares next_in as non-const, but inflate only reads from it.
    z.next_in = const_cast<Bytef*>(input.data());
    std::size_t left = input.size();
    do {
        // zlib counts in 32 bits: hand the input over in slices.
        uInt slice = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
        z.avail_in = slice;
        do {
            z.next_out = zlib_->output.data();
            z.avail_out = static_cast<uInt>(zlib_->output.size());
            // Z_BUF_ERROR only means that no progress was possible with what was given. More input
            // can arrive in the next Feed, so it is not treated as damage.
            int rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                throw EArchiveFormat("The packed data of %s is damaged", {name_});
            const std::size_t got = zlib_->output.size() - z.avail_out;
            // The check comes before the write, so out never receives a byte past the limit: with
            // originalSize 100 and 90 produced, a block of 20 throws and nothing of it is written.
            if (static_cast<std::int64_t>(got) > originalSize_ - produced_)
                throw EArchiveFormat("%s unpacks to more than its %d bytes", {name_, originalSize_});
            if (got)
                out.WriteBuffer(zlib_->output.data(), got);
            // The count is raised only after the write, so a throwing WriteBuffer leaves produced_
            // without that block.
            produced_ += static_cast<std::int64_t>(got);
            if (rc == Z_STREAM_END) {
                ended_ = true;
                return true;
            }
            if (rc == Z_BUF_ERROR)
                break;  // nothing more to do with this input
        } while (z.avail_in > 0 || z.avail_out == 0);
        // zlib has already moved next_in forward, so only the count of bytes left needs to drop by
        // the part of the slice it consumed.
        left -= slice - z.avail_in;
        // Input left over here means Z_BUF_ERROR stopped the inner loop, so the remaining slices
        // would not progress either.
        if (z.avail_in > 0)
            break;
    } while (left > 0);
    return false;
}

void EntryInflater::Finish() const
{
    // A stream that has not ended means the data was cut short, whatever the byte count.
    if (!ended_)
        throw EArchiveFormat("The packed data of %s ends early", {name_});
    if (produced_ != originalSize_)
        throw EArchiveFormat("%s unpacks to %d bytes instead of %d", {name_, produced_, originalSize_});
}

void InflateSingleFileEntry(rtl::TStream& archive, std::int64_t offset, const FileHeaderRecord& header,
                            rtl::TStream& out)
{
    // Header positions are relative to the archive, so the archive's offset in the stream is
    // added.
    const std::int64_t first = offset + header.FirstByte;
    const std::int64_t last = offset + header.LastByte;
    // last == first - 1 is allowed as an empty range. The loop then reads nothing, and Finish
    // reports an early end.
    if (offset < 0 || header.FirstByte < 0 || last < first - 1 || last >= archive.Size())
        throw EArchiveFormat("The data of %s lies outside the archive", {header.SourcePath});
    EntryInflater inflater(header.OriginalSize, header.SourcePath);
    std::vector<std::uint8_t> block(BlockSize);
    archive.SetPosition(first);
    // The loop stops once the stream ends, so bytes that follow the end of the zlib data inside
    // the range are never read.
    for (std::int64_t position = first; position <= last && !inflater.Ended();) {
        // A range of 100000 bytes is read as 65536 bytes and then 34464.
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(BlockSize, last - position + 1));
        const std::size_t got = archive.Read(block.data(), want);
        // If the stream is shorter than the header says, the read returns 0 and Finish reports the
        // early end.
        if (got == 0)
            break;
        inflater.Feed(std::span<const std::uint8_t>(block.data(), got), out);
        position += static_cast<std::int64_t>(got);
    }
    inflater.Finish();
}

}  // namespace kit
