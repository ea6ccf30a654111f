/*
 * Reads MPEG audio frames from a ByteSource through a buffer that grows as needed. Fill keeps the
 * unread bytes between pos_ and end_, moving them to the front and advancing base_ so that base_ +
 * pos_ stays the source offset. SkipId3v2Tags steps over tags by their stated sizes. Next searches
 * byte by byte for an accepted header, and the frame it returns points into the buffer, so the
 * next Fill may move those bytes. inStep_ records whether the position is where the last frame
 * ended.
 */
#include "mp3core/FrameReader.h"

#include <algorithm>
#include <cstring>

namespace mp3core {
namespace {

constexpr std::size_t kReadChunk = 16 * 1024;

}  // namespace

// atFrame marks the offset as a frame start, so the first Next with a stream takes a frame there
// without checking the header after it.
FrameReader::FrameReader(ByteSource& source, std::int64_t offset, bool atFrame)
    : source_(source), base_(offset), inStep_(atFrame)
{}

// Makes `want` bytes from pos_ on available if the source has them: the
// number available.
std::size_t FrameReader::Fill(std::size_t want)
{
    // Once the source has ended, fewer than `want` bytes may be returned.
    if (end_ - pos_ >= want || atEnd_)
        return end_ - pos_;
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        base_ += static_cast<std::int64_t>(pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    // The buffer grows to `want` plus a 16 KB chunk, so reads fetch ahead.
    if (buffer_.size() < want + kReadChunk)
        buffer_.resize(want + kReadChunk);
    while (end_ < want && !atEnd_) {
        // A read of zero or less ends the source for good.
        const long got = source_.Read(buffer_.data() + end_, buffer_.size() - end_);
        if (got <= 0)
            atEnd_ = true;
        else
            end_ += static_cast<std::size_t>(got);
    }
    return end_ - pos_;
}

void FrameReader::SkipId3v2Tags()
{
    for (;;) {
        const std::size_t have = Fill(10);
        std::size_t size = Id3v2Size(std::span(buffer_.data() + pos_, have));
        // A size of 0 means no tag starts here; the loop skips tag after tag.
        if (size == 0)
            return;
        while (size > 0) {
            // Steps through only what is buffered, so a large tag is never held whole; it stops if
            // the source ends inside the tag.
            const std::size_t step = std::min(size, Fill(1));
            if (step == 0)
                return;
            pos_ += step;
            size -= step;
        }
    }
}

bool FrameReader::AtEnd() { return Fill(1) == 0; }

std::optional<FrameReader::Frame> FrameReader::Next(const FrameHeader* stream)
{
    gaveUp_ = false;
    // Positions 0 through kSearchLimit are tried, one more than the limit.
    for (std::size_t searched = 0; searched <= kSearchLimit; ++searched) {
        const std::size_t have = Fill(4);
        if (have < 4)
            return std::nullopt;
        const auto header = ParseFrameHeader(std::span(buffer_.data() + pos_, 4));
        bool take = header && (!stream || stream->SameStream(*header));
        if (take) {
            const auto length = static_cast<std::size_t>(header->bytes);
            // Asks for 4 bytes beyond the frame so the header after it can be checked.
            const std::size_t full = Fill(length + 4);
            if (full < length) {
                take = false;  // cut short by the end
            } else if (!inStep_ || !stream) {
                // Not where the last frame ended: the frame after it must
                // agree, or the stream must end with it.
                const auto after =
                    full >= length + 4 ? ParseFrameHeader(std::span(buffer_.data() + pos_ + length, 4)) : std::nullopt;
                // Taken when fewer than 4 bytes follow at the end of the source, or when the next
                // header parses and matches.
                take = (atEnd_ && full < length + 4) || (after && header->SameStream(*after));
            }
        }
        if (take) {
            Frame frame{*header, std::span(buffer_.data() + pos_, static_cast<std::size_t>(header->bytes)),
                        base_ + static_cast<std::int64_t>(pos_)};
            pos_ += static_cast<std::size_t>(header->bytes);
            inStep_ = true;
            return frame;
        }
        // A rejected position breaks the step, so the next candidate must be confirmed.
        inStep_ = false;
        ++pos_;
    }
    // Distinguishes giving up at the search limit from running out of bytes.
    gaveUp_ = true;
    return std::nullopt;
}

}  // namespace mp3core
