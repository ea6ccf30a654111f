// What Create does with files beyond the main window's own steps.
//   CopyToResultFile   the built setup copied to the result file, replacing it only when complete
#pragma once

#include <string>

namespace maker {

// Copies `source` to a temporary file beside `resultFile`, then puts it in
// the result's place in one step: a failed copy leaves an earlier result
// file as it was, and removes the temporary file.
void CopyToResultFile(const std::string& source, const std::string& resultFile);

}  // namespace maker
