#include "kit/routines_Registry.h"

#include <array>

#include "kit/exceptions_Tarvel.h"

namespace kit {
namespace {

const std::array<HKEY, 6> kRoots = {HKEY_CLASSES_ROOT, HKEY_CURRENT_CONFIG, HKEY_CURRENT_USER,
                                    HKEY_DYN_DATA,     HKEY_LOCAL_MACHINE,  HKEY_USERS};

// Writes ask for reading and writing only: a key whose access list grants no
// more (as keys under HKEY_LOCAL_MACHINE may) still takes the value.
constexpr REGSAM kWriteAccess = KEY_READ | KEY_WRITE;

// Opens Key under the root of Index, creating it; false when it cannot.
bool OpenForWriting(vcl::TRegistry& Registry, int Index, std::string_view Key)
{
    SetRegistryRoot(Registry, Index);
    return Registry.OpenKey(Key, true);
}

// Opens Key under the root of Index for reading; true when it holds Ident.
bool OpenHolding(vcl::TRegistry& Registry, int Index, std::string_view Key, std::string_view Ident)
{
    SetRegistryRoot(Registry, Index);
    return Registry.OpenKeyReadOnly(Key) && Registry.ValueExists(Ident);
}

}  // namespace

int RootIndexOfKey(HKEY Key, int Default)
{
    for (std::size_t i = 0; i < kRoots.size(); ++i)
        if (kRoots[i] == Key)
            return static_cast<int>(i);
    return Default;
}

void SetRegistryRoot(vcl::TRegistry& Registry, int Index)
{
    if (Index >= 0 && Index < static_cast<int>(kRoots.size()))
        Registry.SetRootKey(kRoots[Index]);
}

void RegWriteString(int Root, std::string_view Key, std::string_view Ident, std::string_view Value)
{
    bool written = false;
    try {
        vcl::TRegistry registry(kWriteAccess);
        if (OpenForWriting(registry, Root, Key)) {
            registry.WriteString(Ident, Value);
            written = true;
        }
    } catch (const rtl::Exception&) {  // a refused write, or a text that is no UTF-8
    }
    if (!written)
        throw EIRCannotWriteValue("Cannot install into registry. Key: %s Ident: %s Value %s", {Key, Ident, Value});
}

void RegWriteInteger(int Root, std::string_view Key, std::string_view Ident, std::int32_t Value)
{
    bool written = false;
    try {
        vcl::TRegistry registry(kWriteAccess);
        if (OpenForWriting(registry, Root, Key)) {
            registry.WriteInteger(Ident, Value);
            written = true;
        }
    } catch (const rtl::Exception&) {}
    if (!written)
        throw EIRCannotWriteValue(std::string(Key));
}

std::string RegReadString(int Root, std::string_view Key, std::string_view Ident, std::string_view Default)
{
    try {
        vcl::TRegistry registry;
        if (OpenHolding(registry, Root, Key, Ident))
            return registry.ReadString(Ident);
    } catch (const rtl::Exception&) {  // a value of another type
    }
    return std::string(Default);
}

std::int32_t RegReadInteger(int Root, std::string_view Key, std::string_view Ident, std::int32_t Default)
{
    try {
        vcl::TRegistry registry;
        if (OpenHolding(registry, Root, Key, Ident))
            return registry.ReadInteger(Ident);
    } catch (const rtl::Exception&) {}
    return Default;
}

void RegDeleteKeyTree(int Root, std::string_view Key)
{
    try {
        vcl::TRegistry registry;
        SetRegistryRoot(registry, Root);
        // The registry object deletes the subkeys with the key, and never
        // deletes the root itself (an empty path).
        registry.DeleteKey(Key);
    } catch (const rtl::Exception&) {}
}

bool AddRunOnceValue(std::string_view Name, std::string_view Command, bool Unique)
try {
    vcl::TRegistry registry(kWriteAccess);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKey(RunOnceKey, true))
        return false;
    std::string name(Name);
    for (unsigned long n = 1; Unique && registry.ValueExists(name); ++n)
        name = std::string(Name) + std::to_string(n);
    registry.WriteString(name, Command);
    // Closing a key written to without lazy writing flushes it to disk.
    registry.LazyWrite = false;
    registry.CloseKey();
    return true;
} catch (const rtl::Exception&) {
    return false;
}

}  // namespace kit
