// ParamCount and ParamStr over the process's command line.
#include <vcl/CommandLine.h>

#include <vcl/Application.h>

#include <rtl/Unicode.h>

#include <windows.h>

namespace vcl {

namespace {

std::optional<std::string>& CommandLineOverride()
{
    static std::optional<std::string> text;
    return text;
}

std::vector<std::string> Parameters()
{
    // A test override replaces the process command line completely until it is reset with an empty
    // optional.
    if (CommandLineOverride())
        return SplitCommandLine(*CommandLineOverride());
    return SplitCommandLine(rtl::WideToUtf8(GetCommandLineW()));
}

}  // namespace

void SetCommandLineForTests(std::optional<std::string> commandLine) { CommandLineOverride() = std::move(commandLine); }

int ParamCount()
{
    auto params = Parameters();
    // Element 0 of the split is the program itself, so it is not counted; an empty split gives 0
    // rather than -1.
    return params.empty() ? 0 : static_cast<int>(params.size()) - 1;
}

std::string ParamStr(int index)
{
    // Index 0 always comes from Application->ExeName(), so a test override never changes it;
    // negative or too large indexes give an empty string.
    if (index == 0)
        return Application->ExeName();
    auto params = Parameters();
    if (index < 0 || static_cast<size_t>(index) >= params.size())
        return {};
    return params[static_cast<size_t>(index)];
}

}  // namespace vcl
