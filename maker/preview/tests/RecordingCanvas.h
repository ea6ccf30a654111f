// Test canvases: a recording canvas whose back buffer pixels encode their own
// coordinates, and a pacer that records pauses and can stop after a number of them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "preview/CanvasTarget.h"
#include "preview/Pacer.h"

namespace preview::testing {

inline constexpr std::uint32_t kSentinel = 0xFFFFFFFFu;  // a window pixel never drawn
inline constexpr std::uint32_t kOutside = 0xFFFFFFFEu;   // drawn from outside the back buffer

inline std::uint32_t Encode(int x, int y)
{
    return (static_cast<std::uint32_t>(y) << 16) | static_cast<std::uint32_t>(x);
}

// Records the block copies; a window pixel is what the last copy covering it
// brought from the back buffer, whose pixel (x, y) holds Encode(x, y).
class RecordingCanvas : public ICanvasTarget {
public:
    explicit RecordingCanvas(Size area) : area_(area) {}

    void FillWindow(const Rect&, std::uint32_t) override {}
    std::optional<Size> LoadPicture(const std::string&) override { return std::nullopt; }
    void ComposeBackBuffer(Size, std::uint32_t, const std::optional<Rect>&) override {}
    void CopyFromBackBuffer(const BlockCopy& copy) override { copies.push_back(copy); }
    void EndFrame() override {}

    std::uint32_t WindowPixel(int x, int y) const
    {
        for (auto it = copies.rbegin(); it != copies.rend(); ++it) {
            if (!it->dest.Contains(x, y))
                continue;
            const int sx = it->source.x + (x - it->dest.left);
            const int sy = it->source.y + (y - it->dest.top);
            if (sx < 0 || sy < 0 || sx >= area_.width || sy >= area_.height)
                return kOutside;
            return Encode(sx, sy);
        }
        return kSentinel;
    }

    std::vector<BlockCopy> copies;

private:
    Size area_;
};

// Records every pause in milliseconds on a clock of its own, which only the
// pauses (and a test) move on; after stopAfter pauses, or once a pause has
// brought the clock to stopAtUs, every later call reports a stop.
class RecordingPacer : public IPacer {
public:
    explicit RecordingPacer(int stopAfter = -1) : stopAfter_(stopAfter) {}

    bool Pause(std::int64_t ms) override { return PauseUntil(nowUs + std::max<std::int64_t>(ms, 0) * 1000); }
    std::int64_t NowUs() const override { return nowUs; }
    bool PauseUntil(std::int64_t dueUs) override
    {
        if (stopped_)
            return false;
        const std::int64_t waitUs = dueUs - nowUs;
        pauses.push_back(waitUs / 1000);
        waitsUs.push_back(waitUs);
        if (waitUs > 0)
            nowUs = dueUs + oversleepUs;
        if ((stopAfter_ >= 0 && static_cast<int>(pauses.size()) >= stopAfter_) || nowUs >= stopAtUs)
            stopped_ = true;
        return !stopped_;
    }
    bool StopRequested() const override { return stopped_; }
    void RequestStop() override { stopped_ = true; }

    std::vector<std::int64_t> pauses;   // whole milliseconds asked for
    std::vector<std::int64_t> waitsUs;  // microseconds asked for (negative: already late)
    std::int64_t nowUs = 0;
    std::int64_t oversleepUs = 0;  // every pause ends this much after its deadline
    // A pause that brings the clock here or later reports a stop.
    std::int64_t stopAtUs = std::numeric_limits<std::int64_t>::max();

private:
    int stopAfter_;
    bool stopped_ = false;
};

}  // namespace preview::testing
