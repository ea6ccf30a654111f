#include "kit/InstallDriver.h"

#include "kit/exceptions_Tarvel.h"

namespace kit {

TInstallDriver* CurrentInstall = nullptr;

TDistributeType CurrentDistributeType() { return CurrentInstall ? CurrentInstall->DistributeType() : dtTraditionalNet; }

bool IsInstallRunning() { return CurrentInstall && CurrentInstall->Running(); }

std::string UninstallKeyOf(std::string_view ProductName)
{
    // The name is one key below the shared Uninstall key: a blank name would
    // put this product's entries into the shared key itself, a backslash
    // would spread them over keys of other names.
    if (ProductName.find_first_not_of(' ') == std::string_view::npos ||
        ProductName.find('\\') != std::string_view::npos)
        throw IEInstall(fmt, "The product name \"%s\" cannot name an uninstall key", {ProductName});
    return std::string(UninstallRootKey) + std::string(ProductName);
}

}  // namespace kit
