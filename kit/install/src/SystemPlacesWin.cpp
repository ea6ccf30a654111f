// The machine's places on Windows, through the kit's routines.
#include "SystemPlaces.h"

#include "kit/routines_API.h"
#include "kit/routines_ExpandPaths.h"
#include "kit/routines_Registry.h"
#include "rtl/DataModule.h"
#include "rtl/FileUtils.h"
#include "vcl/Forms.h"

namespace kit::places {

// Each enumerator is answered by exactly one kit routine, with no fallback of its own here.
std::string Folder(TFolder Which)
{
    switch (Which) {
    case TFolder::StartMenu:
        return GetStartMenuDir();
    case TFolder::Programs:
        return GetProgramsDir();
    case TFolder::Desktop:
        return GetDesktopDir();
    case TFolder::Startup:
        return GetStartupDir();
    case TFolder::CommonStartMenu:
        return GetCommonStartMenuDir();
    case TFolder::CommonPrograms:
        return GetCommonProgramsDir();
    case TFolder::CommonDesktop:
        return GetCommonDesktopDir();
    case TFolder::CommonStartup:
        return GetCommonStartupDir();
    case TFolder::ProgramFiles:
        return GetProgramFilesDir();
    case TFolder::CommonFiles:
        return GetCommonFilesDir();
    case TFolder::System:
        return GetSystemDir();
    case TFolder::Windows:
        return GetWindowsDir();
    }
    // Reached only for a value outside the enumerators, such as one cast from an int; it gives an
    // empty string rather than raising.
    return {};
}

std::string ReadRegistryString(int Root, std::string_view Key, std::string_view Ident)
{
    // A missing value comes back as the empty default.
    return RegReadString(Root, Key, Ident, "");
}

bool FileExists(const std::string& Path) { return rtl::FileExists(Path); }

bool IsFormOrDataModule(const rtl::TComponent& Owner)
{
    // Unlike the portable build, forms count as owners here as well as data modules.
    return dynamic_cast<const vcl::TForm*>(&Owner) || dynamic_cast<const rtl::TDataModule*>(&Owner);
}

}  // namespace kit::places
