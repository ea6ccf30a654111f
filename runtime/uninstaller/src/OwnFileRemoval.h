// Removing the running uninstaller's own file once the process has ended.
//
// A running program cannot delete its own file. Arrange writes a hidden
// batch (the kit's cleanup batch) that erases the file, retrying a bounded
// number of times until the process has exited, removes the folder it lay in
// when the caller names that folder and it is empty by then, and erases
// itself; Start sets it going as the last thing before the program ends.
// Only when the batch cannot be written or started is the file left for
// Windows to delete at the next restart; a file the batch deletes never also
// gets a removal at restart.
#pragma once

#include <string>

namespace uninstaller {

class TOwnFileRemoval {
public:
    TOwnFileRemoval() = default;
    TOwnFileRemoval(const TOwnFileRemoval&) = delete;
    TOwnFileRemoval& operator=(const TOwnFileRemoval&) = delete;
    // A batch written but never started is deleted, and the file is left
    // for removal at restart.
    ~TOwnFileRemoval();

    // Prepares the removal of ProgramPath. EmptyFolder, when not empty, is
    // removed after the file if nothing else is in it; no other folder is
    // ever removed. Empty when the removal is arranged (by the batch, or
    // failing that at restart), else the reason it is not, in the user's words.
    std::string Arrange(const std::string& ProgramPath, const std::string& EmptyFolder);

    // Starts the batch Arrange wrote, without waiting. False when the file
    // will stay: the batch did not start and no removal at restart could be
    // arranged either. True when nothing was arranged.
    bool Start() noexcept;

private:
    std::string programPath_;
    std::string batchPath_;  // empty: no batch waiting to start
};

}  // namespace uninstaller
