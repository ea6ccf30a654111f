/*
 * Finds the kit's folder by reading its search path from the registry under the current user's
 * root, splitting it at semicolons and returning the first non-blank entry that holds the kit's
 * marker file, without its trailing backslash. When no entry matches, RaiseIfMissing chooses
 * between raising IENoTarvelPath and returning an empty string.
 */
#include "kit/TarvelInfo.h"

#include <vector>

#include "SystemPlaces.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Strings.h"
#include "rtl/StrUtils.h"

namespace kit {

namespace {

constexpr int kCurrentUser = 2;

[[noreturn]] void RaiseNoKitPath()
{
    throw IENoTarvelPath("Cannot find the the Tarvel directory on the VCL library search path");
}

}  // namespace

std::string TarvelInfo::GetKitDirectory(bool RaiseIfMissing)
{
    const std::string searchPath = places::ReadRegistryString(kCurrentUser, KitLibraryKey, KitSearchPathValue);
    if (rtl::Trim(searchPath).empty()) {
        if (RaiseIfMissing)
            RaiseNoKitPath();
        return {};
    }
    std::vector<std::string> entries;
    SplitList(searchPath, ';', entries);
    for (const std::string& entry : entries)
        // A blank entry names no folder (it would test the current one).
        if (!rtl::Trim(entry).empty() && places::FileExists(AppendBackslash(entry) + KitMarkerFile))
            return StripBackslash(entry);
    if (RaiseIfMissing)
        RaiseNoKitPath();
    return {};
}

}  // namespace kit
