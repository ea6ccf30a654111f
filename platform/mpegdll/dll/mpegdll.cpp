// mpegdll.dll: the exports of MpegDllApi.h over one mp3core::Playback.
// The library plays one stream at a time for the whole process, as its call
// interface has no handle. No exception leaves an export: a failure becomes
// a LastError code.
#include "CallbackByteSource.h"
#include "mp3core/Playback.h"
#include "mpegdll/MpegDllApi.h"
#include "rtl/CallbackGuard.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

using namespace mpegdll;

std::atomic<std::int32_t> g_lastError{0};

// Never destroyed: its destructor would wait for the playing thread, which
// must not happen while the loader unloads the library. The host ends
// playback with Close or deinit before it frees the library.
mp3core::Playback& Engine()
{
    static auto* engine = new mp3core::Playback();
    return *engine;
}

void SetError(std::int32_t code) { g_lastError.store(code); }

// Runs `body` (which returns a LastError code) and records the result. The
// host calls the exports as C functions: an exception stops at the guard and
// becomes kErrInternal (the library has no application to report it to).
template <class F>
void Guarded(F body) noexcept
{
    SetError(rtl::GuardCallback(nullptr, kErrInternal, body));
}

// UTF-8, or the ANSI code page for bytes that are not UTF-8.
std::wstring ToWide(const char* text)
{
    if (!text || !*text)
        return {};
    const int len = static_cast<int>(std::strlen(text));
    UINT cp = CP_UTF8;
    int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, text, len, nullptr, 0);
    if (n <= 0) {
        cp = CP_ACP;
        n = MultiByteToWideChar(cp, 0, text, len, nullptr, 0);
        if (n <= 0)
            return {};
    }
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(cp, cp == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0, text, len, wide.data(), n);
    return wide;
}

}  // namespace

extern "C" {

std::int32_t MPEGDLL_CALL init()
{
    SetError(kErrNone);
    return 1;
}

void MPEGDLL_CALL deinit()
{
    Guarded([] {
        Engine().Close();
        return kErrNone;
    });
}

void MPEGDLL_CALL Open(const char* name, std::int32_t mode, MpegStreamOpenProc openProc, MpegStreamCloseProc closeProc,
                       MpegStreamRestartProc restartProc, MpegStreamReadProc readProc, MpegStreamSeekProc seekProc,
                       MpegStreamSizeProc sizeProc, void* user)
{
    Guarded([&] {
        Engine().Close();
        std::unique_ptr<mp3core::ByteSource> source;
        if (mode == kModeFile) {
            const std::wstring path = ToWide(name);
            if (path.empty())
                return kErrInput;
            source = mp3core::OpenFileSource(path);
        } else if (mode == kModeStream) {
            source = OpenCallbackSource({openProc, closeProc, restartProc, readProc, seekProc, sizeProc, user});
        } else {
            return kErrMode;
        }
        if (!source)
            return kErrInput;
        return Engine().Open(std::move(source));
    });
}

void MPEGDLL_CALL Pause(std::int32_t resume)
{
    Guarded([&] { return Engine().Pause(resume == 0); });
}

void MPEGDLL_CALL Restart()
{
    Guarded([] { return Engine().Restart(); });
}

void MPEGDLL_CALL Stop()
{
    Guarded([] { return Engine().Stop(); });
}

void MPEGDLL_CALL SetPriority(std::int32_t priority)
{
    Guarded([&] { return Engine().SetPriority(priority); });
}

void MPEGDLL_CALL SetOutputDevice(std::int32_t device, const char* outFile)
{
    Guarded([&] { return Engine().SetOutput(device, ToWide(outFile)); });
}

std::int32_t MPEGDLL_CALL Play(std::int32_t startMs, std::int32_t endMs, std::uint8_t* endFlag)
{
    std::int32_t code = kErrInternal;
    Guarded([&] { return code = Engine().Play(startMs, endMs, endFlag); });
    return code == kErrNone ? 0 : 1;
}

void MPEGDLL_CALL Close()
{
    Guarded([] {
        Engine().Close();
        return kErrNone;
    });
}

std::int32_t MPEGDLL_CALL GetFrequency() { return Engine().Frequency(); }
std::int32_t MPEGDLL_CALL GetBitrate() { return Engine().BitrateKbps(); }
std::int32_t MPEGDLL_CALL GetLayer() { return Engine().Layer(); }
std::int32_t MPEGDLL_CALL GetPlayerMode() { return Engine().Mode(); }

std::int32_t MPEGDLL_CALL GetCurrentPos()
{
    SetError(kErrNone);
    return Engine().PositionMs();
}

std::int32_t MPEGDLL_CALL GetLength()
{
    SetError(kErrNone);
    return Engine().LengthMs();
}

// Returns an ended pass to "stopped" (the output closes) and clears the error.
void MPEGDLL_CALL ResetPlayerMode()
{
    Guarded([] {
        if (Engine().Mode() == kPlayerEnded)
            Engine().Stop();
        return kErrNone;
    });
}

void MPEGDLL_CALL Seek(std::int32_t positionMs)
{
    Guarded([&] { return Engine().Seek(positionMs); });
}

std::int32_t MPEGDLL_CALL LastError() { return g_lastError.load(); }

}  // extern "C"

// The exports must match the types the host binds them with.
static_assert(std::is_same_v<decltype(&init), MpegInitFn>);
static_assert(std::is_same_v<decltype(&deinit), MpegDeinitFn>);
static_assert(std::is_same_v<decltype(&Open), MpegOpenFn>);
static_assert(std::is_same_v<decltype(&Pause), MpegPauseFn>);
static_assert(std::is_same_v<decltype(&Restart), MpegRestartFn>);
static_assert(std::is_same_v<decltype(&Stop), MpegStopFn>);
static_assert(std::is_same_v<decltype(&SetPriority), MpegSetPriorityFn>);
static_assert(std::is_same_v<decltype(&SetOutputDevice), MpegSetOutputDeviceFn>);
static_assert(std::is_same_v<decltype(&Play), MpegPlayFn>);
static_assert(std::is_same_v<decltype(&Close), MpegCloseFn>);
static_assert(std::is_same_v<decltype(&GetFrequency), MpegGetFrequencyFn>);
static_assert(std::is_same_v<decltype(&GetBitrate), MpegGetBitrateFn>);
static_assert(std::is_same_v<decltype(&GetLayer), MpegGetLayerFn>);
static_assert(std::is_same_v<decltype(&GetPlayerMode), MpegGetPlayerModeFn>);
static_assert(std::is_same_v<decltype(&GetCurrentPos), MpegGetCurrentPosFn>);
static_assert(std::is_same_v<decltype(&GetLength), MpegGetLengthFn>);
static_assert(std::is_same_v<decltype(&ResetPlayerMode), MpegResetPlayerModeFn>);
static_assert(std::is_same_v<decltype(&Seek), MpegSeekFn>);
static_assert(std::is_same_v<decltype(&LastError), MpegLastErrorFn>);
