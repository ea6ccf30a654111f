// The move batch: a command file that Windows runs once at its next start
// to put a new copy of a file in place of the old one that was in use, or to
// delete an old copy that a running program still held.
//
//   MoveBatchFolder      "<Windows folder>\TarvelMove", writable by administrators only
//   MoveBatchText        the lines that replace a file
//   DeleteBatchText      the lines that delete a file
//   WriteMoveBatch       a new replacing batch in MoveBatchFolder
//   WriteDeleteBatch     a new deleting batch in MoveBatchFolder
//   RegisterMoveBatch    the batch as a RunOnce value "TarvelBatFile", "TarvelBatFile1", ...
//   BatchMoves           the moves and deletions a batch's text makes
//   RegisteredBatchMoves those of every batch a RunOnce value runs
//
// The batch replaces the old file only when the new copy exists, so a batch
// run twice or run after the new copy was lost leaves the old file alone, and
// it deletes itself as its last line, so nobody else has to. A batch that is
// no longer wanted goes with its RunOnce value (WithdrawMoveBatch).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

inline constexpr const char* MoveBatchFolderName = "TarvelMove";
inline constexpr const char* MoveBatchValueName = "TarvelBatFile";
// How many RunOnce value names are tried: "TarvelBatFile" and then
// "TarvelBatFile1" up to "TarvelBatFile99".
inline constexpr int MoveBatchValueNames = 100;

// The folder the batches go to, made when it is missing. Machine-wide RunOnce
// commands run for whoever logs on next, often an administrator, so the
// batch must lie where no other user can change or replace it: a new folder
// under the Windows folder (where only administrators can create one) with
// an access list of its own that gives write access to the system and to
// administrators only. Nothing when the folder cannot be made.
std::optional<std::string> MoveBatchFolder();

// The lines, each ending in CR LF: the old file Full is erased and the new
// copy Temp moved in its place only when the new copy exists; then the batch
// erases itself (BatchPath). Every path is a full long path in quotes (a
// move to the short name of a file just erased would give the new copy that
// short name as its only name), and a "%" in a path is doubled so the
// command interpreter keeps it.
std::string MoveBatchText(std::string_view Full, std::string_view Temp, std::string_view BatchPath);

// The lines, each ending in CR LF: Path is erased, then the batch erases
// itself (BatchPath). Quoted and with "%" doubled as above.
std::string DeleteBatchText(std::string_view Path, std::string_view BatchPath);

// Writes a batch under a new name "bat….bat" in MoveBatchFolder, in the code
// page the command interpreter reads. Nothing when it cannot be written, and
// when a path has a character that code page cannot hold (the batch would
// name some other file).
std::optional<std::string> WriteMoveBatch(std::string_view Full, std::string_view Temp);
// The same for a batch of DeleteBatchText.
std::optional<std::string> WriteDeleteBatch(std::string_view Path);

// Deletes the batch at BatchPath and the RunOnce values among the move
// batch's names that run it; false when no such value was found or the
// batch stays.
bool WithdrawMoveBatch(const std::string& BatchPath);

// Registers the command that runs BatchPath, "<system folder>\cmd.exe" /d
// /c and the batch in quotes (BatchCommandLine), under the first free name
// of the RunOnce key among the MoveBatchValueNames names; false when none is
// free or the value cannot be written.
bool RegisterMoveBatch(const std::string& BatchPath);

// A move (Source over Target) or deletion (Target empty) that a batch makes.
struct TBatchMove {
    std::string Source;
    std::string Target;
    bool operator==(const TBatchMove&) const = default;
};

// The moves and deletions of Text, a batch as MoveBatchText or
// DeleteBatchText writes it: a move only when its new copy exists (the
// batch makes it then), a deletion always; the batch's erasing of itself
// (BatchPath) left out. Lines of any other form are passed over.
std::vector<TBatchMove> BatchMoves(std::string_view Text, std::string_view BatchPath);

// The moves and deletions of every batch of MoveBatchFolder that a RunOnce
// value among the move batch's names runs: what the batches will do at the
// next logon. Nothing for a batch that cannot be read.
std::vector<TBatchMove> RegisteredBatchMoves();

}  // namespace kit
