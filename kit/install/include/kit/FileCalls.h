// The file-system calls a setup makes on the files it writes and sets
// aside, and that the sweep of a killed run makes on what that run left.
//
//   DeleteEvenReadOnly   deletes a file the setup wrote or set aside
//   FileFlush, FileMove  seams: the file-system calls of a file's swap
//                        (tests record their order and flags)
//
// Windows only.
#pragma once

#include <string>

namespace kit {

// Deletes the file at Path, also when it is read-only; false when Windows
// refuses (a running program still maps it, for one).
bool DeleteEvenReadOnly(const std::string& Path);

// The seams of the swap's file-system calls. FileFlush writes what the
// system holds of the file's data through to the disk (false when the file
// cannot be opened for it or the disk refuses); FileMove is MoveFileExW with
// the flags given (MOVEFILE_* values). Tests point them elsewhere to record
// the calls, and back at the System ones afterwards.
using TFileFlush = bool (*)(const std::string& Path);
using TFileMove = bool (*)(const std::string& From, const std::string& To, unsigned long Flags);
extern TFileFlush FileFlush;
extern TFileMove FileMove;
bool SystemFileFlush(const std::string& Path);
bool SystemFileMove(const std::string& From, const std::string& To, unsigned long Flags);

}  // namespace kit
