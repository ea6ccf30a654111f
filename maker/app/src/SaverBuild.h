// What Create does with files beyond the main window's own steps.
//   MoveToResultFile   the built setup put in the result file's place, replacing it only when complete
//   FolderWriteProblem whether a new file can be made in a folder, and if not why
#pragma once

#include <optional>
#include <string>

namespace maker {

// Moves `source` (copied, when on another drive) to a temporary file beside
// `resultFile`, then puts that in the result's place in one step: a failure
// leaves an earlier result file as it was, and removes the temporary file.
// A failure throws rtl::EFCreateError naming the result file, or its folder
// when that does not exist; never the temporary file.
void MoveToResultFile(const std::string& source, const std::string& resultFile);

// Nothing when a new file can be made in `folder` (tried with a temporary
// file that is gone again when this returns); otherwise the system's reason.
std::optional<std::string> FolderWriteProblem(const std::string& folder);

}  // namespace maker
