#include "vcl/MPlayer.h"

#include "Utf16Text.h"

#include <rtl/CallbackGuard.h>

#include <mmsystem.h>

namespace vcl {

namespace {

constexpr wchar_t kNotifyClass[] = L"LumoraMediaPlayerNotify";

TWaveOutDeviceCountFunc& DeviceCountFunc()
{
    static TWaveOutDeviceCountFunc func = nullptr;
    return func;
}

const wchar_t* DeviceTypeName(TMPDeviceTypes type)
{
    switch (type) {
    case TMPDeviceTypes::dtWaveAudio:
        return L"waveaudio";
    case TMPDeviceTypes::dtSequencer:
        return L"sequencer";
    case TMPDeviceTypes::dtAutoSelect:
        break;
    }
    return nullptr;
}

}  // namespace

// A message-only window that receives MM_MCINOTIFY for one player.
class TMediaPlayer::NotifyWindow {
public:
    explicit NotifyWindow(TMediaPlayer& player) : player_(player)
    {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW wc{};
        if (!GetClassInfoW(instance, kNotifyClass, &wc)) {
            wc.lpfnWndProc = &NotifyWindow::Proc;
            wc.hInstance = instance;
            wc.lpszClassName = kNotifyClass;
            RegisterClassW(&wc);
        }
        hwnd_ = CreateWindowExW(0, kNotifyClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
        if (!hwnd_)
            throw EMCIDeviceError("Cannot create the media player's notification window");
    }
    ~NotifyWindow()
    {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    NotifyWindow(const NotifyWindow&) = delete;
    NotifyWindow& operator=(const NotifyWindow&) = delete;

    HWND Handle() const { return hwnd_; }

private:
    // An exception from the player's OnNotify goes to the application's
    // handler, with the player as sender.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<NotifyWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        return rtl::GuardCallback(self ? &self->player_ : nullptr, LRESULT{0}, [&] {
            if (msg == WM_NCCREATE) {
                auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
                SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
            } else if (msg == MM_MCINOTIFY) {
                if (self)
                    self->player_.Notified(wParam);
                return LRESULT{0};
            }
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        });
    }

    TMediaPlayer& player_;
    HWND hwnd_ = nullptr;
};

TMediaPlayer::TMediaPlayer(rtl::TComponent* owner)
    : rtl::TComponent(owner), window_(std::make_unique<NotifyWindow>(*this))
{}

TMediaPlayer::~TMediaPlayer()
{
    if (deviceId_) {
        mciSendCommandW(deviceId_, MCI_CLOSE, MCI_WAIT, 0);
        deviceId_ = 0;
    }
}

DWORD TMediaPlayer::NotifyFlags()
{
    DWORD flags = 0;
    if (Notify)
        flags |= MCI_NOTIFY;
    if (Wait)
        flags |= MCI_WAIT;
    return flags;
}

void TMediaPlayer::Check(unsigned long result)
{
    error_ = result;
    if (result != 0)
        throw EMCIDeviceError(ErrorMessage());
}

void TMediaPlayer::Open()
{
    if (deviceId_)
        Close();
    std::wstring element = utf16::Widen(FileName);
    MCI_OPEN_PARMSW params{};
    params.dwCallback = reinterpret_cast<DWORD_PTR>(window_->Handle());
    params.lpstrElementName = element.c_str();
    DWORD flags = NotifyFlags() | MCI_OPEN_ELEMENT | MCI_OPEN_SHAREABLE;
    if (const wchar_t* type = DeviceTypeName(DeviceType)) {
        params.lpstrDeviceType = type;
        flags |= MCI_OPEN_TYPE;
    }
    MCIERROR result = mciSendCommandW(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&params));
    if (result != 0 && (flags & MCI_OPEN_SHAREABLE)) {
        // Simple devices (wave audio) refuse to be shared; open them plainly.
        flags &= ~static_cast<DWORD>(MCI_OPEN_SHAREABLE);
        result = mciSendCommandW(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&params));
    }
    Check(result);
    deviceId_ = params.wDeviceID;
    MCI_SET_PARMS set{};
    set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
    mciSendCommandW(deviceId_, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&set));
}

void TMediaPlayer::Play()
{
    if (!deviceId_)
        Check(MCIERR_INVALID_DEVICE_ID);
    if (AutoRewind && Length() > 0 && Position() >= Length()) {
        MCI_SEEK_PARMS seek{};
        Check(mciSendCommandW(deviceId_, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek)));
    }
    MCI_PLAY_PARMS params{};
    params.dwCallback = reinterpret_cast<DWORD_PTR>(window_->Handle());
    Check(mciSendCommandW(deviceId_, MCI_PLAY, NotifyFlags(), reinterpret_cast<DWORD_PTR>(&params)));
}

void TMediaPlayer::Stop()
{
    if (!deviceId_)
        Check(MCIERR_INVALID_DEVICE_ID);
    MCI_GENERIC_PARMS params{};
    params.dwCallback = reinterpret_cast<DWORD_PTR>(window_->Handle());
    Check(mciSendCommandW(deviceId_, MCI_STOP, NotifyFlags(), reinterpret_cast<DWORD_PTR>(&params)));
}

void TMediaPlayer::Close()
{
    if (!deviceId_) {
        error_ = 0;
        return;
    }
    MCI_GENERIC_PARMS params{};
    params.dwCallback = reinterpret_cast<DWORD_PTR>(window_->Handle());
    MCIERROR result = mciSendCommandW(deviceId_, MCI_CLOSE, NotifyFlags(), reinterpret_cast<DWORD_PTR>(&params));
    // The device is gone either way: a failed close must not keep a stale id.
    deviceId_ = 0;
    Check(result);
}

TMPModes TMediaPlayer::Mode() const
{
    if (!deviceId_)
        return TMPModes::mpNotReady;
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_STATUS_MODE;
    if (mciSendCommandW(deviceId_, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&status)) != 0)
        return TMPModes::mpNotReady;
    switch (status.dwReturn) {
    case MCI_MODE_STOP:
        return TMPModes::mpStopped;
    case MCI_MODE_PLAY:
        return TMPModes::mpPlaying;
    case MCI_MODE_RECORD:
        return TMPModes::mpRecording;
    case MCI_MODE_SEEK:
        return TMPModes::mpSeeking;
    case MCI_MODE_PAUSE:
        return TMPModes::mpPaused;
    case MCI_MODE_OPEN:
        return TMPModes::mpOpen;
    default:
        return TMPModes::mpNotReady;
    }
}

unsigned long TMediaPlayer::Length() const
{
    if (!deviceId_)
        return 0;
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_STATUS_LENGTH;
    if (mciSendCommandW(deviceId_, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&status)) != 0)
        return 0;
    return static_cast<unsigned long>(status.dwReturn);
}

unsigned long TMediaPlayer::Position() const
{
    if (!deviceId_)
        return 0;
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_STATUS_POSITION;
    if (mciSendCommandW(deviceId_, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&status)) != 0)
        return 0;
    return static_cast<unsigned long>(status.dwReturn);
}

std::string TMediaPlayer::ErrorMessage() const
{
    if (error_ == 0)
        return {};
    wchar_t text[MAXERRORLENGTH] = {};
    if (!mciGetErrorStringW(error_, text, MAXERRORLENGTH))
        return "MCI error " + std::to_string(error_);
    return rtl::WideToUtf8(text);
}

void TMediaPlayer::Notified(WPARAM code)
{
    switch (code) {
    case MCI_NOTIFY_SUCCESSFUL:
        notifyValue_ = TMPNotifyValues::nvSuccessful;
        break;
    case MCI_NOTIFY_SUPERSEDED:
        notifyValue_ = TMPNotifyValues::nvSuperseded;
        break;
    case MCI_NOTIFY_ABORTED:
        notifyValue_ = TMPNotifyValues::nvAborted;
        break;
    default:
        notifyValue_ = TMPNotifyValues::nvFailure;
        break;
    }
    OnNotify(this);
}

unsigned WaveOutDeviceCount()
{
    TWaveOutDeviceCountFunc func = DeviceCountFunc();
    return func ? func() : waveOutGetNumDevs();
}

TWaveOutDeviceCountFunc SetWaveOutDeviceCountFunc(TWaveOutDeviceCountFunc func)
{
    TWaveOutDeviceCountFunc old = DeviceCountFunc();
    DeviceCountFunc() = func;
    return old;
}

}  // namespace vcl
