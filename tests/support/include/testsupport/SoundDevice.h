// What reaches the sound device of a program a test starts, under Wine.
//   SoundCapture  while it lives, a program started in its folder plays to a
//                 device that keeps every sample in a file; HeardSound reads it
//
// The test prefixes have a silent ALSA device, and a program whose working
// folder holds "lumora-sound-device.conf" plays to the device that file
// describes instead (scripts/wine-prefix): here ALSA's file device, which
// passes the samples on to the silent one and keeps them, in the format the
// sound driver chose, in a file in the same folder.
#pragma once

#include <filesystem>

namespace testsupport {

class SoundCapture {
public:
    // Writes the device's description into `folder`, which must be the
    // working folder of the programs to be heard, started after this.
    explicit SoundCapture(const std::filesystem::path& folder);
    // Removes the description and what was captured.
    ~SoundCapture();
    SoundCapture(const SoundCapture&) = delete;
    SoundCapture& operator=(const SoundCapture&) = delete;

    // True once the device was given sound: samples that are not silence.
    bool HeardSound() const;

private:
    std::filesystem::path config_;
    std::filesystem::path samples_;
};

}  // namespace testsupport
