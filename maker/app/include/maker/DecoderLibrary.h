// DecoderLibrary.h - where the maker takes its MP3 decoder library from.
//   kDecoderLibraryFile    the library's file name, as the player loads it
//   ProgramFolder          the folder of the running program
//   UserDecoderFolder      the user's own folder for a copy of the library
//   TDecoderLibrary        that folder, and the user's copy held unchanged
//   DecoderLibraryFolder   the folder whose library the player loads
//
// The maker runs with the rights of the user who starts it, so it never
// writes a folder of the system: the product's setup installs the library
// beside the maker, and only a maker without it there (one copied elsewhere)
// writes the copy it carries into a folder of the user's own. The player
// loads it by its full path in either case. The user's copy is checked byte
// for byte and held open against writing, renaming and deleting until the
// player has loaded it: another program of the user cannot swap it between
// the check and the load (the maker may run with administrator rights).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <vcl/KernelHandle.h>

namespace maker {

// The decoder library's file name (mpegplay::TMPEGPlayer::LibraryPath).
inline constexpr std::string_view kDecoderLibraryFile = "mpegdll.dll";

// The folder of the running program (a trailing backslash only at the root).
std::string ProgramFolder();

// "<the user's local application data folder>\Lumora": written by nobody but
// that user (and the system's administrators). Throws rtl::Exception when
// Windows names no such folder.
std::string UserDecoderFolder();

struct TDecoderLibrary {
    std::string Folder;
    // The user's copy, open for reading and shared for reading only; none
    // for the library beside the program. Keep it until the library is loaded.
    vcl::TKernelHandle HeldCopy;
};

// The folder from which the player loads the library: `programFolder` when
// it holds the library; otherwise the folder that `userFolder` gives (made
// when missing), after the bytes that `library` gives are written there,
// unless a file of exactly those bytes is there already. Neither function is
// called when the library is beside the program. A folder that cannot be
// made, or a file that cannot be written (rtl::EFCreateError with the
// system's reason) or that does not hold those bytes once written, throws.
TDecoderLibrary DecoderLibraryFolder(const std::string& programFolder, const std::function<std::string()>& userFolder,
                                 const std::function<std::vector<std::uint8_t>()>& library);

}  // namespace maker
