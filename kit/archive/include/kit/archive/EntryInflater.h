// Unpacking one entry's zlib stream with the checks every reader needs: the
// stream must end, and it must give exactly the header's `OriginalSize`
// bytes; no byte beyond that size is ever written, so a damaged or hostile
// archive cannot fill the disk.
//   EntryInflater            fed with the entry's bytes in chunks (from one disk file or several)
//   InflateSingleFileEntry   a whole entry of a single-file archive
#pragma once

#include "kit/archive/ArchiveFormat.h"

#include "rtl/Streams.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kit {

class EntryInflater {
public:
    // `name` only labels the error messages (the entry's source path, say).
    EntryInflater(std::int64_t originalSize, std::string name);
    ~EntryInflater();
    EntryInflater(const EntryInflater&) = delete;
    EntryInflater& operator=(const EntryInflater&) = delete;

    // Inflates `input` and writes the result to `out`. Returns true once the
    // stream has ended (later input is ignored). Throws EArchiveFormat when
    // the data is not a valid zlib stream or would unpack to more than
    // `originalSize` bytes; write errors of `out` pass through.
    bool Feed(std::span<const std::uint8_t> input, rtl::TStream& out);
    // Throws EArchiveFormat unless the stream ended with exactly
    // `originalSize` bytes.
    void Finish() const;

    bool Ended() const { return ended_; }
    std::int64_t Produced() const { return produced_; }

private:
    struct Zlib;
    std::unique_ptr<Zlib> zlib_;
    std::int64_t originalSize_;
    std::int64_t produced_ = 0;
    bool ended_ = false;
    std::string name_;
};

// Unpacks the entry `header` of the single-file archive that starts at
// `offset` in `archive` into `out`: reads from `FirstByte` to `LastByte` and
// no further, then checks as EntryInflater does. EArchiveFormat also when the
// entry's bytes lie outside the stream.
void InflateSingleFileEntry(rtl::TStream& archive, std::int64_t offset, const FileHeaderRecord& header,
                            rtl::TStream& out);

}  // namespace kit
