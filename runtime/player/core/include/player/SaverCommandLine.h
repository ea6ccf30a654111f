// SaverCommandLine.h - what the system asks of a screensaver.
//   SaverMode              : show, preview in a window, settings, password
//   SaverCommand           : the mode and the window that goes with it
//   ParseSaverCommandLine  : the command line tail as the system writes it
#pragma once

#include <cstdint>
#include <string_view>

namespace player {

enum class SaverMode {
    Settings,  // "/c", "/c:<hwnd>" or nothing: the settings window
    Show,      // "/s": the show over every screen
    Preview,   // "/p <hwnd>": the show inside the display settings' little screen
    Password,  // "/a": change the password (nothing to do)
};

struct SaverCommand {
    SaverMode mode = SaverMode::Settings;
    std::uintptr_t window = 0;  // the parent (preview) or owner (settings) window; 0 when none
    friend bool operator==(const SaverCommand&, const SaverCommand&) = default;
};

// The switch is "/" or "-" and a letter in any case; a window handle may
// follow after ":" or blanks, in decimal. Blanks around it all are ignored.
// No switch, or one the system never sends, means the settings window. A
// handle that is not a number, or too large, is 0 (none).
SaverCommand ParseSaverCommandLine(std::string_view tail);

}  // namespace player
