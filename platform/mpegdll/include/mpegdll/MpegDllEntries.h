// mpegdll.dll as a host binds it: by export name, at run time.
//   MpegDllEntries   one pointer per export, in binding order
//   BindEntries      binds them all from a loaded module
#pragma once

#include "mpegdll/MpegDllApi.h"

#include <windows.h>

#include <string>
#include <type_traits>

namespace mpegdll {

struct MpegDllEntries {
    MpegInitFn init{};
    MpegDeinitFn deinit{};
    MpegOpenFn open{};
    MpegPauseFn pause{};
    MpegRestartFn restart{};
    MpegStopFn stop{};
    MpegSetPriorityFn setPriority{};
    MpegSetOutputDeviceFn setOutputDevice{};
    MpegPlayFn play{};
    MpegCloseFn close{};
    MpegGetFrequencyFn getFrequency{};
    MpegGetBitrateFn getBitrate{};
    MpegGetLayerFn getLayer{};
    MpegGetPlayerModeFn getPlayerMode{};
    MpegGetCurrentPosFn getCurrentPos{};
    MpegGetLengthFn getLength{};
    MpegResetPlayerModeFn resetPlayerMode{};
    MpegSeekFn seek{};
    MpegLastErrorFn lastError{};
};

// Binds every entry point of `module`; returns the names of the exports it
// lacks, separated by spaces (empty when all 19 are bound).
inline std::string BindEntries(HMODULE module, MpegDllEntries& e)
{
    std::string missing;
    auto bind = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(
            reinterpret_cast<void*>(GetProcAddress(module, name)));
        if (fn)
            return;
        if (!missing.empty())
            missing += ' ';
        missing += name;
    };
    bind(e.init, "init");
    bind(e.deinit, "deinit");
    bind(e.open, "Open");
    bind(e.pause, "Pause");
    bind(e.restart, "Restart");
    bind(e.stop, "Stop");
    bind(e.setPriority, "SetPriority");
    bind(e.setOutputDevice, "SetOutputDevice");
    bind(e.play, "Play");
    bind(e.close, "Close");
    bind(e.getFrequency, "GetFrequency");
    bind(e.getBitrate, "GetBitrate");
    bind(e.getLayer, "GetLayer");
    bind(e.getPlayerMode, "GetPlayerMode");
    bind(e.getCurrentPos, "GetCurrentPos");
    bind(e.getLength, "GetLength");
    bind(e.resetPlayerMode, "ResetPlayerMode");
    bind(e.seek, "Seek");
    bind(e.lastError, "LastError");
    return missing;
}

}  // namespace mpegdll
