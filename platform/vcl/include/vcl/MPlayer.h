// The media player: plays sound files through the system's MCI devices.
//   TMediaPlayer      open, play (with a completion notice), stop, close
//   EMCIDeviceError   raised when an MCI command fails
//   WaveOutDeviceCount / SetWaveOutDeviceCountFunc   the sound-device count seam
//
// Completion notices arrive as window messages on the thread that created the
// player; the OnNotify event runs there, from the message loop.
#pragma once

#include <rtl/Component.h>
#include <rtl/Event.h>
#include <rtl/Exception.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

namespace vcl {

// Which MCI device plays the file; dtAutoSelect lets MCI pick by extension.
enum class TMPDeviceTypes { dtAutoSelect, dtWaveAudio, dtSequencer };

enum class TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

// How the command whose completion was requested ended.
enum class TMPNotifyValues { nvSuccessful, nvSuperseded, nvAborted, nvFailure };

class EMCIDeviceError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

class TMediaPlayer : public rtl::TComponent {
public:
    explicit TMediaPlayer(rtl::TComponent* owner = nullptr);
    ~TMediaPlayer() override;

    // --- settings, read by Open
    std::string FileName;
    TMPDeviceTypes DeviceType = TMPDeviceTypes::dtAutoSelect;
    // When set, the next commands ask MCI for a completion notice (OnNotify).
    bool Notify = true;
    // When set, commands return only once MCI has finished them.
    bool Wait = false;
    // When set, Play at the end of the medium starts again from the beginning.
    bool AutoRewind = true;

    // --- operations; each raises EMCIDeviceError when MCI refuses it
    void Open();
    void Play();
    void Stop();
    void Close();

    // --- state
    bool IsOpen() const { return deviceId_ != 0; }
    TMPModes Mode() const;
    // Length and position in the device's time format (milliseconds for wave audio).
    unsigned long Length() const;
    unsigned long Position() const;
    // The MCI error code of the last command (0 when it succeeded) and its text.
    unsigned long Error() const { return error_; }
    std::string ErrorMessage() const;
    // How the last notified command ended.
    TMPNotifyValues NotifyValue() const { return notifyValue_; }

    // Runs when a completion notice arrives (sender: the player); NotifyValue
    // tells how the command ended.
    rtl::TNotifyEvent OnNotify;

private:
    class NotifyWindow;

    DWORD NotifyFlags();
    void Check(unsigned long result);
    void Notified(WPARAM code);

    std::unique_ptr<NotifyWindow> window_;
    UINT deviceId_ = 0;
    unsigned long error_ = 0;
    TMPNotifyValues notifyValue_ = TMPNotifyValues::nvSuccessful;
};

// The number of wave output devices (waveOutGetNumDevs), through a seam that
// tests replace to act as a machine without a sound card.
using TWaveOutDeviceCountFunc = unsigned (*)();
unsigned WaveOutDeviceCount();
// Replaces the count's source (nullptr restores the system's); returns the old one.
TWaveOutDeviceCountFunc SetWaveOutDeviceCountFunc(TWaveOutDeviceCountFunc func);

}  // namespace vcl
