// Splitting a command line into parameters, portable (no <windows.h>),
// the way every program of this system splits it, whoever wrote the line:
//   - parameters are separated by blanks, tabs and other characters up to ' ';
//   - a double quote switches quoting on or off anywhere inside a parameter
//     and is removed; quoted text may hold blanks;
//   - there are no escapes: a backslash is an ordinary character, so
//     -s"C:\My Dir" is the parameter  -sC:\My Dir ;
//   - a pair of quotes standing alone ("" between blanks) is no parameter.
// The first parameter is the program as the command line names it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// Every parameter of `commandLine` (UTF-8), the program's name first.
inline std::vector<std::string> SplitCommandLine(std::string_view commandLine)
{
    std::vector<std::string> params;
    size_t i = 0;
    const size_t n = commandLine.size();
    auto separator = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    for (;;) {
        // Skip separators and empty quote pairs in front of a parameter.
        for (;;) {
            while (i < n && separator(commandLine[i]))
                ++i;
            if (i + 1 < n && commandLine[i] == '"' && commandLine[i + 1] == '"')
                i += 2;
            else
                break;
        }
        if (i >= n)
            break;
        std::string param;
        while (i < n && !separator(commandLine[i])) {
            if (commandLine[i] == '"') {
                ++i;
                while (i < n && commandLine[i] != '"')
                    param += commandLine[i++];
                if (i < n)
                    ++i;  // the closing quote
            } else {
                param += commandLine[i++];
            }
        }
        if (param.empty())
            break;  // nothing but quotes: the list ends here, as it always did
        params.push_back(std::move(param));
    }
    return params;
}

}  // namespace vcl
