// Where the compressed bytes of an MP3 stream come from.
//   ByteSource        the interface the decoder reads through
//   MemoryByteSource  bytes already in memory (seekable)
//   OpenFileSource    a file opened by its wide path (seekable; Windows only)
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace mp3core {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to `count` bytes: the number read, 0 at the end, -1 on an error.
    virtual long Read(void* buffer, std::size_t count) = 0;
    // Moves like lseek (whence 0 from the start, 1 from here, 2 from the end):
    // the new position, or -1 when the source cannot move there.
    virtual long Seek(long offset, int whence) = 0;
    // True when Seek can move backwards.
    virtual bool Seekable() const = 0;
    // Back to the first byte; a source that cannot seek may still rewind.
    virtual bool Rewind() { return Seek(0, 0) == 0; }
};

class MemoryByteSource final : public ByteSource {
public:
    // The bytes must outlive the source.
    explicit MemoryByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    long Read(void* buffer, std::size_t count) override;
    long Seek(long offset, int whence) override;
    bool Seekable() const override { return true; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// Opens `path` for reading (others may read it too); null when it cannot be
// opened or is larger than 2 GB.
std::unique_ptr<ByteSource> OpenFileSource(const std::wstring& path);

}  // namespace mp3core
