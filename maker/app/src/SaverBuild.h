// What Create does with files beyond the main window's own steps.
//   MoveToResultFile   the built setup put in the result file's place, replacing it only when complete
#pragma once

#include <string>

namespace maker {

// Moves `source` (copied, when on another drive) to a temporary file beside
// `resultFile`, then puts that in the result's place in one step: a failure
// leaves an earlier result file as it was, and removes the temporary file.
void MoveToResultFile(const std::string& source, const std::string& resultFile);

}  // namespace maker
