// The system's records of an installed file: the help index and the usage
// counts of shared libraries.
#include "kit/FileRegistration.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "kit/exceptions_Tarvel.h"
#include "kit/routines_API.h"
#include "kit/routines_Registry.h"
#include "kit/routines_Strings.h"
#include "rtl/StrUtils.h"
#include "vcl/Registry.h"

namespace kit {

namespace {

constexpr int kLocalMachine = 4;  // the kit's index of HKEY_LOCAL_MACHINE
constexpr const char* kHelpKey = "\\SOFTWARE\\Microsoft\\Windows\\Help";
constexpr const char* kSharedDllsKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// The count stored under Name, or nothing when there is none or it is not a
// number.
bool ReadCount(vcl::TRegistry& Registry, const std::string& Name, int& Count)
{
    try {
        Count = Registry.ReadInteger(Name);
        return true;
    } catch (const vcl::ERegistryException&) {
        return false;
    }
}

// The value name that holds the count of FullDestPath: its short name when
// another setup counted it so, else its long name. Count is the count, 0
// when there is none (the result is then false).
bool CountedName(vcl::TRegistry& Registry, const std::string& FullDestPath, std::string& Name, int& Count)
{
    Name = GetShortPath(FullDestPath);
    if (ReadCount(Registry, Name, Count))
        return true;
    Name = FullDestPath;
    if (ReadCount(Registry, Name, Count))
        return true;
    Count = 0;
    return false;
}

// Count + 1, held at the largest value a count can have rather than wrapping
// round to a negative one.
int Incremented(int Count) { return Count == std::numeric_limits<int>::max() ? Count : Count + 1; }

}  // namespace

void RegisterHelpFile(std::string_view DestName, std::string_view DestFolder)
{
    RegWriteString(kLocalMachine, kHelpKey, rtl::UpperCase(DestName), StripBackslash(DestFolder));
}

bool UpdateSharedDLLCount(const std::string& FullDestPath, std::string_view ComponentName)
{
    vcl::TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKey(kSharedDllsKey, true)) {
        const auto error = static_cast<std::int32_t>(GetLastError());
        throw IECustomInstallFile(fmt,
                                  "Could not open the key SharedDLLs key in the registry. File component %s. "
                                  "GetLastError return: %d",
                                  {ComponentName, error});
    }
    // Another setup may have counted the file under its short name: that
    // count goes on. Otherwise the long name holds it, from 0 when new.
    std::string name;
    int count = 0;
    CountedName(registry, FullDestPath, name, count);
    try {
        registry.WriteInteger(name, Incremented(count));
    } catch (const vcl::ERegistryException&) {
        return false;
    }
    return true;
}

bool HasSharedDLLCount(const std::string& FullDestPath)
{
    vcl::TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    std::string name;
    int count = 0;
    return registry.OpenKeyReadOnly(kSharedDllsKey) && CountedName(registry, FullDestPath, name, count);
}

bool LowerSharedDLLCount(const std::string& FullDestPath, int By)
{
    vcl::TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    std::string name;
    int count = 0;
    if (!registry.OpenKey(kSharedDllsKey, false) || !CountedName(registry, FullDestPath, name, count))
        return false;
    try {
        registry.WriteInteger(name, std::max(1, count - std::max(0, By)));
    } catch (const vcl::ERegistryException&) {
        return false;
    }
    return true;
}

}  // namespace kit
