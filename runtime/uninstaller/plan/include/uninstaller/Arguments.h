// The uninstaller's command line, portable (no <windows.h>):
//
//   uninstall.exe "Product Name"          asks, then removes "Product Name"
//   uninstall.exe /quiet "Product Name"   removes without asking or reporting
//   uninstall.exe --list                  writes the installed products
//
// The product name is the rest of the line after the program (and the
// switch). In double quotes, as the UninstallString "C:\...\uninstall.exe"
// "Product Name" passes it, it is taken exactly as it stands between them,
// blanks included; unquoted (older UninstallStrings, shortcuts) it is the
// whole rest with the blanks around it removed.
#pragma once

#include <string>
#include <string_view>

namespace uninstaller {

enum class Mode { Remove, List, Usage };

struct Arguments {
    Mode RunMode = Mode::Usage;
    bool Quiet = false;
    std::string ProductName;
};

// Reads the whole command line (the program first).
Arguments ParseArguments(std::string_view commandLine);

// A product name that may name a key under Uninstall: not blank and without
// a backslash (which would reach into another key).
bool IsUsableProductName(std::string_view name);

}  // namespace uninstaller
