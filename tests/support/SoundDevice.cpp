#include "testsupport/SoundDevice.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace testsupport {
namespace {

// More than a driver could make of silence; a tone of a tenth of a second
// gives tens of thousands.
constexpr std::size_t kHeardBytes = 1000;

}  // namespace

SoundCapture::SoundCapture(const std::filesystem::path& folder)
    : config_(folder / "lumora-sound-device.conf"), samples_(folder / "lumora-sound-device.raw")
{
    std::filesystem::remove(samples_);
    // The file name is the program's own: ALSA opens it in its working folder.
    std::ofstream(config_, std::ios::trunc) << "pcm.!default {\n    type file\n    slave.pcm \"null\"\n"
                                               "    file \"lumora-sound-device.raw\"\n    format \"raw\"\n}\n";
}

SoundCapture::~SoundCapture()
{
    std::error_code ignored;
    std::filesystem::remove(config_, ignored);
    std::filesystem::remove(samples_, ignored);
}

bool SoundCapture::HeardSound() const
{
    std::ifstream in(samples_, std::ios::binary);
    std::size_t sounding = 0;
    for (std::istreambuf_iterator<char> it(in), end; it != end && sounding < kHeardBytes; ++it)
        if (*it != 0)
            ++sounding;
    return sounding >= kHeardBytes;
}

}  // namespace testsupport
