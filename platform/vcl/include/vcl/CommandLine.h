// The program's command line.
//   ParamCount   the number of parameters after the program name
//   ParamStr     ParamStr(0) is the program's full path; ParamStr(i) the i-th
//                parameter (empty beyond ParamCount), split as SplitCommandLine
//   SetCommandLineForTests   replaces the command line the two read (tests)
#pragma once

#include <vcl/CommandLineSplit.h>

#include <optional>
#include <string>

namespace vcl {

int ParamCount();
std::string ParamStr(int index);

// Tests: makes ParamCount/ParamStr read `commandLine` (UTF-8) instead of the
// process's own; nothing restores the real one.
void SetCommandLineForTests(std::optional<std::string> commandLine);

}  // namespace vcl
