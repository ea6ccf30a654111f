// The shell launch: how a program asks the shell to open a program, a
// document or a folder window.
//   TShellLaunch        owner window, verb, file, parameters
//   ShellExecuteLaunch  the real one
// A form keeps a TShellLaunch that tests replace to see what would have been
// opened; production code always goes through ShellExecuteLaunch.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace vcl {

using TShellLaunch = std::function<void(HWND Owner, const std::string& Verb, const std::string& File,
                                        const std::string& Parameters)>;

// ShellExecuteW, shown normally, with no folder of its own. The shell's
// answer is not examined: the callers open a window for the user's sake once
// their own work is done.
void ShellExecuteLaunch(HWND Owner, const std::string& Verb, const std::string& File, const std::string& Parameters);

}  // namespace vcl
