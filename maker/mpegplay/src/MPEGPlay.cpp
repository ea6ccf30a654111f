/*
 * Drives a decoder library loaded at run time. LoadDLL binds its entry points and runs init. Open
 * hands the library either a file name or six stream callbacks. Play sends the priority and the
 * output device before play. A poll timer then reads the position and the end flag that the
 * library's thread sets. The flags opened_, playing_, paused_ and playedXTimes_ decide which
 * library call each operation makes: Play opens a closed stream, resumes a paused one and restarts
 * after the first pass. Most library calls are followed by CheckError, which turns the library's
 * last error into a TMPEGError.
 */
#include "mpegplay/MPEGPlay.h"

#include <rtl/CallbackGuard.h>
#include <rtl/ScopeExit.h>
#include <rtl/Streams.h>
#include <rtl/Unicode.h>
#include <vcl/Timer.h>

#include <mpegdll/MpegDllEntries.h>

#include <windows.h>

#include <cstring>
#include <vector>

namespace mpegplay {
namespace {

// Error codes handed to Raise, each indexing the message table in TMPEGError::TextOf;
// kNotLoadedCode also reports a library that failed to load or bind.
constexpr std::uint8_t kNotLoadedCode = 0;
constexpr std::uint8_t kModeCode = 2;
constexpr std::uint8_t kInputCode = 3;
constexpr std::uint8_t kOutputCode = 5;

static_assert(sizeof(std::atomic<std::uint8_t>) == 1 && std::atomic<std::uint8_t>::is_always_lock_free,
              "the library writes EndFlag as a plain byte");

[[noreturn]] void Raise(int code) { throw TMPEGError(TMPEGError::TextOf(code), static_cast<std::uint8_t>(code)); }

[[noreturn]] void RaiseNotLoaded() { Raise(kNotLoadedCode); }

// A zero-terminated copy of `text` in a buffer of exactly `size` bytes, as the
// library expects; text that does not fit was refused before.
std::vector<char> FixedBuffer(const std::string& text, std::size_t size)
{
    // The buffer is zero-filled, so the terminator is already in place; text.size() must stay
    // below size or memcpy writes past the end.
    std::vector<char> buffer(size, '\0');
    std::memcpy(buffer.data(), text.data(), text.size());
    return buffer;
}

// Pairs each priority choice with the Windows thread priority value the library receives; both
// lookups scan this table.
struct PriorityMap {
    TPlayPriority priority;
    std::int32_t value;
};
constexpr PriorityMap kPriorities[] = {
    {TPlayPriority::Idle, THREAD_PRIORITY_IDLE},
    {TPlayPriority::Lowest, THREAD_PRIORITY_LOWEST},
    {TPlayPriority::BelowNormal, THREAD_PRIORITY_BELOW_NORMAL},
    {TPlayPriority::Normal, THREAD_PRIORITY_NORMAL},
    {TPlayPriority::AboveNormal, THREAD_PRIORITY_ABOVE_NORMAL},
    {TPlayPriority::Highest, THREAD_PRIORITY_HIGHEST},
    {TPlayPriority::TimeCritical, THREAD_PRIORITY_TIME_CRITICAL},
};

// The user pointer is the `this` that Open passes in stream mode, so each callback reaches the
// player that opened the stream.
TMPEGPlayer& PlayerOf(void* user) { return *static_cast<TMPEGPlayer*>(user); }

// The six procedures the library calls in stream mode, also on its playing
// thread. Each forwards to the player's event, or answers as for an absent
// source when none is assigned. An error the event raises is the source's
// failure: the library is told so through the answer, reports it, and the
// player raises its own error, so it is not reported twice. Each runs
// through rtl::GuardCallback, so nothing else crosses into the library either.
void MPEGDLL_CALL DecoderOpenProc(void* user, std::uint8_t* nonseekable, void** context)
{
    TMPEGPlayer& p = PlayerOf(user);
    bool ns = false;
    void* ctx = nullptr;
    rtl::GuardCallback(&p, [&] {
        try {
            p.OnOpenStream(&p, ns, ctx);
        } catch (const std::exception&) {
            // A failed open reports no context, even if the event set one before throwing.
            ctx = nullptr;
        }
    });
    *nonseekable = ns ? 1 : 0;
    *context = ctx;
}

void MPEGDLL_CALL DecoderCloseProc(void* user, void* context)
{
    TMPEGPlayer& p = PlayerOf(user);
    rtl::GuardCallback(&p, [&] {
        try {
            p.OnCloseStream(&p, context);
        } catch (const std::exception&) {
            // A source that cannot close is gone all the same.
        }
    });
}

void MPEGDLL_CALL DecoderRestartProc(void* user, void* context, std::uint8_t* res)
{
    TMPEGPlayer& p = PlayerOf(user);
    bool ok = false;
    rtl::GuardCallback(&p, [&] {
        try {
            p.OnRestartStream(&p, context, ok);
        } catch (const std::exception&) {
            ok = false;
        }
    });
    *res = ok ? 1 : 0;
}

void MPEGDLL_CALL DecoderReadProc(void* user, void* context, void* buffer, std::int32_t count, std::int32_t* bytesRead,
                                  std::uint8_t* res)
{
    TMPEGPlayer& p = PlayerOf(user);
    bool ok = false;
    int read = 0;
    rtl::GuardCallback(&p, [&] {
        try {
            p.OnReadStream(&p, context, buffer, count, read, ok);
        } catch (const std::exception&) {
            ok = false;
        }
    });
    *bytesRead = read;
    *res = ok ? 1 : 0;
}

void MPEGDLL_CALL DecoderSeekProc(void* user, void* context, std::int32_t distance, std::int32_t moveMethod,
                                  std::int32_t* res)
{
    TMPEGPlayer& p = PlayerOf(user);
    int pos = -1;
    rtl::GuardCallback(&p, [&] {
        try {
            p.OnSeekStream(&p, context, distance, moveMethod, pos);
        } catch (const std::exception&) {
            pos = -1;
        }
    });
    *res = pos;
}

void MPEGDLL_CALL DecoderSizeProc(void* user, void* context, std::int32_t* res)
{
    TMPEGPlayer& p = PlayerOf(user);
    int size = -1;
    rtl::GuardCallback(&p, [&] {
        try {
            p.OnGetStreamSize(&p, context, size);
        } catch (const std::exception&) {
            size = -1;
        }
    });
    *res = size;
}

}  // namespace

std::string TMPEGError::TextOf(int code)
{
    // Codes inside the table get its text; any other code, negative included, gets a generic text,
    // e.g. 9 gives "MPEG decoder error 9".
    if (code >= 0 && code < static_cast<int>(std::size(kMPEGErrorTexts)))
        return kMPEGErrorTexts[code];
    return "MPEG decoder error " + std::to_string(code);
}

// The loaded library: its module and the 19 entry points.
struct TMPEGPlayer::Library : mpegdll::MpegDllEntries {
    HMODULE module = nullptr;

    explicit Library(HMODULE m) : module(m) {}
    ~Library()
    {
        if (module)
            FreeLibrary(module);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Binds every entry point; false when any one is missing.
    bool Bind() { return mpegdll::BindEntries(module, *this).empty(); }
};

TMPEGPlayer::TMPEGPlayer(rtl::TComponent* owner) : rtl::TComponent(owner) {}

TMPEGPlayer::~TMPEGPlayer()
{
    // The timer is stopped and its handler dropped first, so no tick reaches the player while it
    // is torn down.
    if (pollTimer_) {
        pollTimer_->SetEnabled(false);
        pollTimer_->OnTimer.Clear();
    }
    // The library's thread holds the address of EndFlag while a stream is open.
    if (lib_ && opened_) {
        // Close errors are swallowed because a destructor must not throw.
        try {
            Close();
        } catch (...) {}
    }
    // The library itself stays loaded for the owner to unload; if nobody
    // will, leave it mapped rather than free code another thread may run.
    if (lib_)
        lib_->module = nullptr;
}

// --- properties ------------------------------------------------------------

TPlayPriority TMPEGPlayer::PlayerPriority() const
{
    // Reverse lookup by the stored Windows value; a value not in the table reads as Normal.
    for (const PriorityMap& m : kPriorities)
        if (m.value == priorityValue_)
            return m.priority;
    return TPlayPriority::Normal;
}

void TMPEGPlayer::SetPlayerPriority(TPlayPriority value)
{
    for (const PriorityMap& m : kPriorities)
        if (m.priority == value)
            priorityValue_ = m.value;
    // Without a library the value is only stored, and the next Play sends it.
    if (lib_) {
        lib_->setPriority(priorityValue_);
        CheckError();
    }
}

void TMPEGPlayer::SetTimerFreq(int value)
{
    timerFreq_ = value;
    // Zero also clears UseTimer, so StartTimer will not poll.
    if (value == 0)
        UseTimer = false;
}

void TMPEGPlayer::SetStreamName(std::string value)
{
    streamName_ = std::move(value);
    // The new name is stored before Close, so it is kept even if Close raises.
    if (opened_)
        Close();
}

TOutputDevice TMPEGPlayer::OutputDevice() const noexcept
{
    return deviceValue_ != 0 ? TOutputDevice::pcmfile : TOutputDevice::wavemapper;
}

void TMPEGPlayer::SetOutputDevice(TOutputDevice value)
{
    // pcmfile is taken only when OutFilename is already set, otherwise the wave mapper; a file
    // name set later needs the device set again.
    deviceValue_ =
        value == TOutputDevice::pcmfile && !OutFilename.empty() ? mpegdll::kDevicePcmFile : mpegdll::kDeviceWaveMapper;
}

// --- operations ------------------------------------------------------------

std::string TMPEGPlayer::LibraryPath(const std::string& folder)
{
    std::string path = folder;
    // A separator is added only after a folder ending in neither '\\' nor ':', so "C:" gives
    // "C:mpegdll.dll" and an empty folder the bare name.
    if (!path.empty() && path.back() != '\\' && path.back() != ':')
        path += '\\';
    return path + "mpegdll.dll";
}

void TMPEGPlayer::RequireLoaded() const
{
    if (!lib_)
        RaiseNotLoaded();
}

void TMPEGPlayer::CheckError()
{
    // Without a library or its lastError entry the code is 0. Only positive codes raise, keeping
    // their low byte: 0x105 raises code 5 while LastErrorCode holds 0x105.
    lastErrorCode_ = lib_ && lib_->lastError ? lib_->lastError() : 0;
    if (lastErrorCode_ > 0)
        Raise(lastErrorCode_ & 0xFF);
}

void TMPEGPlayer::LoadDLL()
{
    // Loading again replaces the library that is loaded.
    if (lib_)
        Unload();
    std::wstring path;
    try {
        // A path that cannot be converted is reported like a library that cannot be found.
        path = rtl::Utf8ToWide(LibraryPath(PathToDLL));
    } catch (const rtl::Exception&) {
        throw TMPEGError(kCantLoadText, kNotLoadedCode);
    }
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module)
        throw TMPEGError(kCantLoadText, kNotLoadedCode);
    auto lib = std::make_unique<Library>(module);
    if (!lib->Bind())
        RaiseNotLoaded();  // `lib` frees the module
    // init's code is kept in LastErrorCode; lib_ was emptied above, so the player stays unloaded.
    if (!lib->init()) {
        lastErrorCode_ = lib->lastError();
        // The library is released as well: the player forgets it.
        Raise(lastErrorCode_ & 0xFF);
    }
    lib_ = std::move(lib);
    // The poll timer is created once, owned by the player, and reused across loads.
    if (!pollTimer_) {
        pollTimer_ = new vcl::TTimer(this);
        pollTimer_->OnTimer = [this](rtl::TObject*) { TimerTick(); };
    }
    pollTimer_->SetEnabled(false);
    // The interval is fixed here: UseTimer off or a non-positive frequency gives 0, which
    // StartTimer treats as no polling; later changes wait for the next LoadDLL.
    pollTimer_->SetInterval(UseTimer ? static_cast<unsigned>(timerFreq_ > 0 ? timerFreq_ : 0) : 0);
    streamLength_ = 0;
}

void TMPEGPlayer::Unload()
{
    if (!lib_)
        return;
    // The open stream is closed before deinit.
    if (opened_)
        Close();
    lib_->deinit();
    lib_.reset();
}

void TMPEGPlayer::Open()
{
    RequireLoaded();
    if (opened_)
        Close();
    // Cleared before the library call, so an open that raises from CheckError leaves the player
    // closed.
    opened_ = false;
    if (FromStream) {
        lib_->open(nullptr, mpegdll::kModeStream, &DecoderOpenProc, &DecoderCloseProc, &DecoderRestartProc,
                   &DecoderReadProc, &DecoderSeekProc, &DecoderSizeProc, this);
    } else {
        if (streamName_.empty())
            throw TMPEGError(kNotSpecifiedText, TMPEGError::kNotSpecifiedCode);
        // The buffer must also hold the terminator, e.g. a 512-byte buffer takes 511 characters
        // and refuses 512.
        if (streamName_.size() >= kStreamNameBuffer)
            Raise(kInputCode);
        const std::vector<char> name = FixedBuffer(streamName_, kStreamNameBuffer);
        lib_->open(name.data(), mpegdll::kModeFile, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    CheckError();
    opened_ = true;
    // Open sets 1, the first Play makes it 2, and any Play with a count above 1 restarts instead.
    playedXTimes_ = 1;
    // The length is read once per open and reused by every poll.
    streamLength_ = GetLength();
    if (AutoPlay)
        Play();
}

void TMPEGPlayer::Play()
{
    RequireLoaded();
    // A paused player resumes, a playing one is left alone, a closed one opens first, and only a
    // fresh stream takes the full play path.
    if (paused_) {
        Pause(false);
        return;
    }
    if (playing_)
        return;
    if (!opened_)
        Open();
    if (!opened_)
        return;
    if (playedXTimes_ > 1) {
        Restart();
        return;
    }
    // A name that does not fit the library's buffer is refused before any call.
    if (deviceValue_ != 0 && OutFilename.size() >= kOutFilenameBuffer)
        Raise(kOutputCode);
    // Priority and device are sent before each first play, so changes made while closed take
    // effect here.
    lib_->setPriority(priorityValue_);
    CheckError();
    const std::vector<char> out = FixedBuffer(deviceValue_ != 0 ? OutFilename : std::string(), kOutFilenameBuffer);
    lib_->setOutputDevice(deviceValue_, out.data());
    CheckError();
    // The library keeps the address of endFlag_ and writes it from its own thread when playback
    // ends.
    const std::int32_t result = lib_->play(StartPos, EndPos, reinterpret_cast<std::uint8_t*>(&endFlag_));
    lastErrorCode_ = lib_->lastError();
    // A nonzero result also raises, leaving playing_ and playedXTimes_ unchanged.
    if (lastErrorCode_ > 0 || result != 0)
        Raise(lastErrorCode_ & 0xFF);
    playing_ = true;
    ++playedXTimes_;
    StartTimer();
}

void TMPEGPlayer::Pause(bool value)
{
    RequireLoaded();
    // When nothing plays or playback has ended, pausing is an incorrect mode while resuming does
    // nothing; paused_ is cleared either way.
    if (!playing_ || EndFlag()) {
        paused_ = false;
        if (value)
            Raise(kModeCode);
        return;
    }
    // The argument is inverted: pausing sends 0, resuming sends 1.
    lib_->pause(value ? 0 : 1);
    CheckError();
    paused_ = value;
}

void TMPEGPlayer::Restart()
{
    RequireLoaded();
    if (!opened_)
        Raise(kModeCode);
    // The old pass's end is cleared first, so the next poll does not take it for the new pass's
    // end.
    endFlag_.store(0, std::memory_order_release);
    lib_->restart();
    CheckError();
    playing_ = true;
    ++playedXTimes_;
    StartTimer();
}

void TMPEGPlayer::Close()
{
    RequireLoaded();
    // State is cleared before the library call, so a failing close still leaves the player closed.
    opened_ = paused_ = playing_ = false;
    playedXTimes_ = 0;
    lib_->close();
    CheckError();
}

int TMPEGPlayer::GetCurrentPos()
{
    RequireLoaded();
    const std::int32_t pos = lib_->getCurrentPos();
    CheckError();
    return pos;
}

int TMPEGPlayer::GetLength()
{
    RequireLoaded();
    const std::int32_t len = lib_->getLength();
    CheckError();
    return len;
}

void TMPEGPlayer::StartTimer()
{
    if (UseTimer && pollTimer_ && pollTimer_->Interval() != 0) {
        pollTimer_->SetEnabled(true);
        // A restart from inside OnPlayEnd leaves the first poll to the timer:
        // a pass that ends at once would otherwise nest restarts without bound.
        if (!inPlayEnd_)
            TimerTick();
    }
}

void TMPEGPlayer::TimerTick()
{
    // A tick with nothing playing stops the timer.
    if (!opened_ || !playing_) {
        if (pollTimer_)
            pollTimer_->SetEnabled(false);
        return;
    }
    int pos = GetCurrentPos();
    // A position beyond the length is reported as 0, e.g. 5000 with a length of 1000 gives 0.
    if (pos > streamLength_)
        pos = 0;
    OnPosUpdate(this, pos, streamLength_);
    if (EndFlag()) {
        if (pollTimer_)
            pollTimer_->SetEnabled(false);
        playing_ = false;
        // Without OnPlayEnd the flag stays set and a later Pause(true) raises; with it, the flag
        // is cleared first, so a Restart inside the event starts clean.
        if (OnPlayEnd) {
            endFlag_.store(0, std::memory_order_release);
            inPlayEnd_ = true;
            // inPlayEnd_ is reset even if OnPlayEnd throws.
            rtl::ScopeExit playEndOver([this]() noexcept { inPlayEnd_ = false; });
            OnPlayEnd(this);
        }
    }
}

// --- the maker's file stream -----------------------------------------------

void AssignFileStreamEvents(TMPEGPlayer& player)
{
    TMPEGPlayer* p = &player;
    // Each open creates a read-only, exclusive TFileStream on the current StreamName as the
    // context, and OnCloseStream deletes it; an open failure throws, giving no context.
    player.OnOpenStream = [p](rtl::TObject*, bool& nonseekable, void*& context) {
        context = new rtl::TFileStream(p->StreamName(), rtl::fmOpenRead | rtl::fmShareExclusive);
        nonseekable = false;
    };
    player.OnCloseStream = [](rtl::TObject*, void* context) { delete static_cast<rtl::TFileStream*>(context); };
    player.OnRestartStream = [](rtl::TObject*, void* context, bool& res) {
        // Restart succeeds only when the stream rewinds to position 0.
        res = context && static_cast<rtl::TFileStream*>(context)->Seek(0, rtl::TSeekOrigin::soBeginning) == 0;
    };
    player.OnReadStream = [](rtl::TObject*, void* context, void* buffer, int count, int& read, bool& res) {
        // End of file reads 0 bytes with success; no context or a non-positive count reads
        // nothing.
        read = context && count > 0 ? static_cast<int>(static_cast<rtl::TFileStream*>(context)->Read(
                                          buffer, static_cast<std::size_t>(count)))
                                    : 0;
        res = true;
    };
    player.OnSeekStream = [](rtl::TObject*, void* context, int numbytes, int moveMethod, int& res) {
        static const rtl::TSeekOrigin kOrigins[] = {rtl::TSeekOrigin::soBeginning, rtl::TSeekOrigin::soCurrent,
                                                    rtl::TSeekOrigin::soEnd};
        // moveMethod 0, 1 and 2 select beginning, current and end; any other value, or a seek that
        // throws, answers -1.
        if (!context || moveMethod < 0 || moveMethod > 2) {
            res = -1;
            return;
        }
        try {
            res = static_cast<int>(static_cast<rtl::TFileStream*>(context)->Seek(numbytes, kOrigins[moveMethod]));
        } catch (const rtl::Exception&) {
            res = -1;
        }
    };
    player.OnGetStreamSize = [](rtl::TObject*, void* context, int& res) {
        res = context ? static_cast<int>(static_cast<rtl::TFileStream*>(context)->Size()) : -1;
    };
}

}  // namespace mpegplay
