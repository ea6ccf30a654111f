// Starting a program through the desktop's own shell.
//   TDesktopShellLaunch        program, parameters; true when the shell took it
//   LaunchThroughDesktopShell  the real one
//
// The shell that shows the desktop (Explorer) starts the program itself, so
// the program runs as the account the desktop belongs to, with that
// account's ordinary rights, whatever the account and the rights of the
// caller: the way an elevated program opens a window for the user who sits
// at the desktop, also when an administrator's password elevated it. A
// program keeps a TDesktopShellLaunch that tests replace to see what would
// have been started.
#pragma once

#include <functional>
#include <string>

namespace vcl {

using TDesktopShellLaunch = std::function<bool(const std::string& Program, const std::string& Parameters)>;

// Asks the desktop's shell to open Program (a full path) with Parameters,
// shown normally. True when the shell accepted the request; false when there
// is no desktop shell to ask or it refused (nothing is then started). It
// needs COM on the calling thread (the programs' kit::TComStartup); without
// it the shell is not reached.
bool LaunchThroughDesktopShell(const std::string& Program, const std::string& Parameters) noexcept;

}  // namespace vcl
