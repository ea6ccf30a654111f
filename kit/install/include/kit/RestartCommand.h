// The command that starts a kit program again after a reboot, to finish its
// installation (registered under RunOnce).
//
//   TRestartParts     what the command is made of
//   BuildRestartCommand
//
// Portable.
#pragma once

#include <optional>
#include <string>

namespace kit {

struct TRestartParts {
    // The running program's full path.
    std::string ProgramPath;
    // The folder the setup came from, without a trailing backslash: the
    // loader's folder (the -s folder of the first run).
    std::string LoaderFolder;
    // The self-extracting setup's file name when the first run had -e.
    std::optional<std::string> LoaderName;
    // The first run had -c.
    bool Cleanup = false;
};

// "<program>" -r ["-e<name>"] "-s<folder>" [-c]
// Each quote stands before the switch's hyphen, so each switch reaches the
// program with its text as one parameter, blanks and all.
std::string BuildRestartCommand(const TRestartParts& Parts);

}  // namespace kit
