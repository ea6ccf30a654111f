// Off Windows there are no Windows folders and no registry: the folders
// raise, the registry holds nothing, and only data modules own scripts.
#include "SystemPlaces.h"

#include "kit/exceptions_Tarvel.h"
#include "rtl/DataModule.h"
#include "rtl/FileUtils.h"

namespace kit::places {

std::string Folder(TFolder) { throw EAPIRoutines(std::string("The Windows folders are known only on Windows")); }

std::string ReadRegistryString(int, std::string_view, std::string_view) { return {}; }

bool FileExists(const std::string& Path) { return rtl::FileExists(Path); }

bool IsFormOrDataModule(const rtl::TComponent& Owner) { return dynamic_cast<const rtl::TDataModule*>(&Owner); }

}  // namespace kit::places
