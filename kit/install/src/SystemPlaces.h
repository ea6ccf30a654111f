// What the path specifiers and the kit lookup ask of the machine, kept behind
// these few calls so that the object model itself builds without Windows.
// The Windows build answers from the registry, the shell folders and the
// file system; elsewhere there are no Windows folders to name.
#pragma once

#include <string>
#include <string_view>

#include "rtl/Component.h"

namespace kit::places {

// The Start Menu, Programs, Desktop and Startup folders come as the user's
// and as those of all users (Common...).
enum class TFolder {
    StartMenu,
    Programs,
    Desktop,
    Startup,
    CommonStartMenu,
    CommonPrograms,
    CommonDesktop,
    CommonStartup,
    ProgramFiles,
    CommonFiles,
    System,
    Windows
};

// The folder without a trailing backslash (the kit's fallbacks apply when the
// registry does not name it).
std::string Folder(TFolder Which);

// A string value under the kit's root index Root, "" when it is missing.
std::string ReadRegistryString(int Root, std::string_view Key, std::string_view Ident);

bool FileExists(const std::string& Path);

// Whether Owner is a form or a data module: the owners on which install
// containers create the standard path specifiers.
bool IsFormOrDataModule(const rtl::TComponent& Owner);

}  // namespace kit::places
