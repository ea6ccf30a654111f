// A screensaver setup as the maker builds it, written byte by byte: the
// maker's loader, setup.1 with the engine, files.1 with the screensaver, its
// media file and the uninstaller under the maker's build paths (unique ids
// 1, 0 and 5), and the trailer with the saver's title.
#pragma once

#include <string>
#include <vector>

#include "SetupFileBuilder.h"

namespace enginetest {

using loadertest::Bytes;

// The folder the maker packs its three files from.
inline constexpr const char* MakerWorkFolder = "C:\\Lumora\\Work\\";

struct TSaverFiles {
    Bytes Saver;        // "<title>.scr"
    Bytes Media;        // "<title>.smf"
    Bytes Uninstaller;  // "uninstall.exe"
};

// The files.1 part.
Bytes BuildSaverFiles(const std::string& Title, const TSaverFiles& Files);

// The whole self-extracting setup: Loader, setup.1 holding Engine, files.1
// and the trailer naming Title.
Bytes BuildSaverSetup(const Bytes& Loader, const Bytes& Engine, const std::string& Title, const TSaverFiles& Files);

}  // namespace enginetest
