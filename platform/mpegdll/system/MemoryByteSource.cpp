/*
 * Reads and seeks over an in-memory byte vector with a single position; Seek takes origin 0, 1 or
 * 2 and returns the new position, or -1.
 */
#include "mp3core/ByteSource.h"

#include <cstring>

namespace mp3core {

long MemoryByteSource::Read(void* buffer, std::size_t count)
{
    const std::size_t left = bytes_.size() - pos_;
    // At the end n is 0 and Read returns 0.
    const std::size_t n = count < left ? count : left;
    if (n > 0)
        std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
}

long MemoryByteSource::Seek(long offset, int whence)
{
    long long base = 0;
    if (whence == 1)
        base = static_cast<long long>(pos_);
    else if (whence == 2)
        base = static_cast<long long>(bytes_.size());
    else if (whence != 0)
        return -1;
    const long long target = base + offset;
    // A target before the start or beyond the size fails and leaves pos_ unchanged; with 100
    // bytes, Seek(-10, 2) gives 90.
    if (target < 0 || target > static_cast<long long>(bytes_.size()))
        return -1;
    pos_ = static_cast<std::size_t>(target);
    return static_cast<long>(target);
}

}  // namespace mp3core
