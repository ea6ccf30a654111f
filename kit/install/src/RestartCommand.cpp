#include "kit/RestartCommand.h"

namespace kit {

std::string BuildRestartCommand(const TRestartParts& Parts)
{
    std::string command = "\"" + Parts.ProgramPath + "\" -r";
    if (Parts.LoaderName)
        command += " \"-e" + *Parts.LoaderName + "\"";
    command += " \"-s" + Parts.LoaderFolder + "\"";
    if (Parts.Cleanup)
        command += " -c";
    return command;
}

}  // namespace kit
