// The call interface of mpegdll.dll, shared by the library and by the code
// that binds it at run time.
//   Mpeg*Fn            pointer types of the 19 exports, in binding order
//   MpegStream*Proc    the six stream callbacks a stream-mode Open receives
//   MpegErr*           the codes LastError returns
//   MpegDevice*        the output devices of SetOutputDevice
//   MpegMode*          the values of GetPlayerMode
//
// Every entry uses the platform's standard calling convention (__stdcall; the
// same as the default on x64) and is exported under its bare name.
// Integers are 32 bits wide; pointers are the platform's.
//
// Positions and lengths (Play's start and end, GetCurrentPos, GetLength,
// Seek) are in milliseconds from the start of the stream. An end of 0, or one
// beyond the stream's length, plays to the end.
//
// Text arguments (the file name of Open, the output file of SetOutputDevice)
// are zero-terminated UTF-8; a name that is not valid UTF-8 is read in the
// Windows ANSI code page.
//
// Every call except LastError and the Get* queries sets the code LastError
// reports: 0 after success, above 0 after a failure.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define MPEGDLL_CALL __stdcall
#else
#define MPEGDLL_CALL
#endif

extern "C" {

// Stream mode: the source of the compressed bytes is the caller's. Each
// callback receives the user pointer given to Open first. The library calls
// them on the caller's thread during Open, Restart, Seek and Close, and on its
// playing thread while it plays; never two at the same time.
using MpegStreamOpenProc = void(MPEGDLL_CALL*)(void* user, std::uint8_t* nonseekable, void** context);
using MpegStreamCloseProc = void(MPEGDLL_CALL*)(void* user, void* context);
using MpegStreamRestartProc = void(MPEGDLL_CALL*)(void* user, void* context, std::uint8_t* res);
using MpegStreamReadProc = void(MPEGDLL_CALL*)(void* user, void* context, void* buffer, std::int32_t count,
                                               std::int32_t* bytesRead, std::uint8_t* res);
using MpegStreamSeekProc = void(MPEGDLL_CALL*)(void* user, void* context, std::int32_t distance,
                                               std::int32_t moveMethod, std::int32_t* res);
using MpegStreamSizeProc = void(MPEGDLL_CALL*)(void* user, void* context, std::int32_t* res);

using MpegInitFn = std::int32_t(MPEGDLL_CALL*)();
using MpegDeinitFn = void(MPEGDLL_CALL*)();
using MpegOpenFn = void(MPEGDLL_CALL*)(const char* name, std::int32_t mode, MpegStreamOpenProc, MpegStreamCloseProc,
                                       MpegStreamRestartProc, MpegStreamReadProc, MpegStreamSeekProc,
                                       MpegStreamSizeProc, void* user);
using MpegPauseFn = void(MPEGDLL_CALL*)(std::int32_t resume);
using MpegRestartFn = void(MPEGDLL_CALL*)();
using MpegStopFn = void(MPEGDLL_CALL*)();
using MpegSetPriorityFn = void(MPEGDLL_CALL*)(std::int32_t threadPriority);
using MpegSetOutputDeviceFn = void(MPEGDLL_CALL*)(std::int32_t device, const char* outFile);
using MpegPlayFn = std::int32_t(MPEGDLL_CALL*)(std::int32_t startMs, std::int32_t endMs, std::uint8_t* endFlag);
using MpegCloseFn = void(MPEGDLL_CALL*)();
using MpegGetFrequencyFn = std::int32_t(MPEGDLL_CALL*)();
using MpegGetBitrateFn = std::int32_t(MPEGDLL_CALL*)();
using MpegGetLayerFn = std::int32_t(MPEGDLL_CALL*)();
using MpegGetPlayerModeFn = std::int32_t(MPEGDLL_CALL*)();
using MpegGetCurrentPosFn = std::int32_t(MPEGDLL_CALL*)();
using MpegGetLengthFn = std::int32_t(MPEGDLL_CALL*)();
using MpegResetPlayerModeFn = void(MPEGDLL_CALL*)();
using MpegSeekFn = void(MPEGDLL_CALL*)(std::int32_t positionMs);
using MpegLastErrorFn = std::int32_t(MPEGDLL_CALL*)();

}  // extern "C"

namespace mpegdll {

// Open's mode argument.
inline constexpr std::int32_t kModeFile = 0;
inline constexpr std::int32_t kModeStream = 1;

// SetOutputDevice's device argument.
inline constexpr std::int32_t kDeviceWaveMapper = 0;
inline constexpr std::int32_t kDevicePcmFile = 2;

// LastError codes.
inline constexpr std::int32_t kErrNone = 0;
inline constexpr std::int32_t kErrInternal = 1;     // the decoder itself failed
inline constexpr std::int32_t kErrMode = 2;         // the call does not fit the player's state
inline constexpr std::int32_t kErrInput = 3;        // the stream cannot be opened or read, or is no MPEG audio
inline constexpr std::int32_t kErrNonSeekable = 4;  // a seek on a stream that cannot seek
inline constexpr std::int32_t kErrOutput = 5;       // the output device cannot be opened or written

// GetPlayerMode values.
inline constexpr std::int32_t kPlayerClosed = 0;   // no stream open
inline constexpr std::int32_t kPlayerStopped = 1;  // a stream is open, nothing plays
inline constexpr std::int32_t kPlayerPlaying = 2;
inline constexpr std::int32_t kPlayerPaused = 3;
inline constexpr std::int32_t kPlayerEnded = 4;  // the pass reached its end; Restart plays it again

}  // namespace mpegdll
