// Unit MPEGPlay: plays MP3 sounds through our decoder library mpegdll.dll,
// bound by name at run time.
//   TMPEGError      every failure of the player or the library (text + code)
//   TPlayPriority   the priority of the decoder's playing thread
//   TOutputDevice   wave mapper or PCM file
//   T*StreamEvent   the stream-mode events (the caller supplies the bytes)
//   TMPEGPlayer     the component: LoadDLL, Open, Play, Pause, Restart, Close,
//                   Unload, a poll timer that reports the position and the end
//   AssignFileStreamEvents   stream events that read the file StreamName names
//
// Threads: every operation, the poll timer and OnPosUpdate/OnPlayEnd run on
// the thread that uses the player (the GUI thread). The library plays on a
// thread of its own and sets one byte, EndFlag, when a pass has played to
// its end; the timer reads it afresh on each tick. In stream mode the six
// stream events are called by the library: during Open, Restart and Close on
// the caller's thread, while playing on the library's thread (never two at
// once); their handlers must not call the player.
//
// Positions and lengths are the library's: milliseconds.
#pragma once

#include <rtl/Component.h>
#include <rtl/Event.h>
#include <rtl/Exception.h>

#include <mpegdll/MpegDllApi.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace vcl {
class TTimer;
}

namespace mpegplay {

class TMPEGError : public rtl::Exception {
public:
    TMPEGError(std::string message, std::uint8_t code) : rtl::Exception(std::move(message)), code_(code) {}
    std::uint8_t ErrorCode() const noexcept { return code_; }

    // The text of a library code: the table below, or for a code beyond it
    // "MPEG decoder error <code>".
    static std::string TextOf(int code);

    static constexpr std::uint8_t kNotSpecifiedCode = 254;

private:
    std::uint8_t code_;
};

// Texts of the library's codes 0-5, and the two that stand outside.
inline constexpr const char* kMPEGErrorTexts[] = {
    "MPEG library not loaded", "Internal decoder error",       "Incorrect mode",
    "Input stream error",      "Input stream is non-seekable", "Output device failure",
};
inline constexpr const char* kCantLoadText = "Can't load MPEG library";
inline constexpr const char* kNotSpecifiedText = "Can't play non-specified stream";

enum class TPlayPriority { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest, TimeCritical };
enum class TOutputDevice { wavemapper, pcmfile };

// Sender first, as every event of the component layer.
using TPosUpdateEvent = rtl::Event<rtl::TObject*, int /*Pos*/, int /*Len*/>;
using TOpenStreamEvent = rtl::Event<rtl::TObject*, bool& /*Nonseekable*/, void*& /*Context*/>;
using TCloseStreamEvent = rtl::Event<rtl::TObject*, void* /*Context*/>;
using TRestartStreamEvent = rtl::Event<rtl::TObject*, void* /*Context*/, bool& /*res*/>;
using TReadStreamEvent = rtl::Event<rtl::TObject*, void* /*Context*/, void* /*read_buffer*/,
                                    int /*nNumberOfBytesToRead*/, int& /*nNumberOfBytesRead*/, bool& /*res*/>;
using TSeekStreamEvent =
    rtl::Event<rtl::TObject*, void* /*Context*/, int /*numbytes*/, int /*MoveMethod*/, int& /*res*/>;
using TGetStreamSizeEvent = rtl::Event<rtl::TObject*, void* /*Context*/, int& /*res*/>;

class TMPEGPlayer : public rtl::TComponent {
public:
    // The buffers the library's Open and SetOutputDevice receive: a name must
    // fit with its terminating zero (in UTF-8 bytes).
    static constexpr std::size_t kStreamNameBuffer = 512;
    static constexpr std::size_t kOutFilenameBuffer = 260;

    explicit TMPEGPlayer(rtl::TComponent* owner = nullptr);
    // Closes an open stream first, so the library's thread no longer writes
    // into this player. The library stays loaded: the owner calls Unload.
    ~TMPEGPlayer() override;

    // --- properties stored as they are set
    bool Seekable = true;     // stored only
    bool FromStream = false;  // Open reads through the six stream events
    bool UseTimer = true;     // poll position and end of play
    bool AutoPlay = false;    // Open starts playing at once
    std::string OutFilename;  // the pcmfile device's file
    std::string PathToDLL;    // the folder of mpegdll.dll
    int StartPos = 0;         // handed to the library's Play
    int EndPos = 0;

    // --- properties with setters
    TPlayPriority PlayerPriority() const;
    // Stores the priority and, while loaded, hands it to the library.
    void SetPlayerPriority(TPlayPriority value);
    int TimerFreq() const noexcept { return timerFreq_; }
    // 0 also clears UseTimer; a timer that exists keeps its interval.
    void SetTimerFreq(int value);
    const std::string& StreamName() const noexcept { return streamName_; }
    // Closes an open stream; the next Play opens the new name.
    void SetStreamName(std::string value);
    TOutputDevice OutputDevice() const noexcept;
    // pcmfile takes effect only when OutFilename is already set.
    void SetOutputDevice(TOutputDevice value);

    // --- state
    int PlayedXTimes() const noexcept { return playedXTimes_; }
    int StreamLength() const noexcept { return streamLength_; }
    int LastErrorCode() const noexcept { return lastErrorCode_; }
    bool IsLoaded() const noexcept { return lib_ != nullptr; }
    bool Opened() const noexcept { return opened_; }
    bool Playing() const noexcept { return playing_; }
    bool Paused() const noexcept { return paused_; }
    bool EndFlag() const noexcept { return endFlag_.load(std::memory_order_acquire) != 0; }

    // --- events
    TPosUpdateEvent OnPosUpdate;
    rtl::TNotifyEvent OnPlayEnd;
    TOpenStreamEvent OnOpenStream;
    TCloseStreamEvent OnCloseStream;
    TRestartStreamEvent OnRestartStream;
    TReadStreamEvent OnReadStream;
    TSeekStreamEvent OnSeekStream;
    TGetStreamSizeEvent OnGetStreamSize;

    // --- operations (all raise TMPEGError)
    void LoadDLL();
    // Closes the stream, calls deinit and frees the library; nothing loaded
    // is no error, so a program can always shut down.
    void Unload();
    void Open();
    void Play();
    // True pauses, False resumes.
    void Pause(bool value);
    void Restart();
    void Close();
    int GetCurrentPos();
    int GetLength();
    // The poll timer's handler: reports the position, ends playing at the end.
    virtual void TimerTick();

    // The library path LoadDLL uses for `folder`.
    static std::string LibraryPath(const std::string& folder);

private:
    struct Library;

    void RequireLoaded() const;
    void CheckError();
    void StartTimer();

    std::unique_ptr<Library> lib_;
    vcl::TTimer* pollTimer_ = nullptr;  // owned as a component
    bool opened_ = false;
    bool playing_ = false;
    bool paused_ = false;
    std::atomic<std::uint8_t> endFlag_{0};
    std::int32_t priorityValue_ = -2;
    std::int32_t deviceValue_ = 0;
    std::int32_t streamLength_ = 0;
    std::int32_t lastErrorCode_ = 0;
    bool inPlayEnd_ = false;  // OnPlayEnd is running
    int playedXTimes_ = 0;
    int timerFreq_ = 500;
    std::string streamName_;
};

// The stream events of the maker's main window: the context is an
// rtl::TFileStream on the player's StreamName, opened for reading with
// exclusive sharing; it is seekable.
void AssignFileStreamEvents(TMPEGPlayer& player);

}  // namespace mpegplay
