// A ByteSource over the six stream callbacks of a stream-mode Open.
#pragma once

#include "mp3core/ByteSource.h"
#include "mpegdll/MpegDllApi.h"

#include <memory>

namespace mpegdll {

struct StreamCallbacks {
    MpegStreamOpenProc open = nullptr;
    MpegStreamCloseProc close = nullptr;
    MpegStreamRestartProc restart = nullptr;
    MpegStreamReadProc read = nullptr;
    MpegStreamSeekProc seek = nullptr;
    MpegStreamSizeProc size = nullptr;
    void* user = nullptr;
};

// Calls the open callback; null when a callback is missing. The source calls
// the close callback when it is destroyed.
std::unique_ptr<mp3core::ByteSource> OpenCallbackSource(const StreamCallbacks& callbacks);

}  // namespace mpegdll
