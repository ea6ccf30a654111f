#include "kit/routines_Registry.h"

#include <array>

#include "RegistryKey.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Strings.h"

namespace kit {
namespace {

using detail::RegistryKey;

const std::array<HKEY, 6> kRoots = {HKEY_CLASSES_ROOT, HKEY_CURRENT_CONFIG, HKEY_CURRENT_USER,
                                    HKEY_DYN_DATA,     HKEY_LOCAL_MACHINE,  HKEY_USERS};

void DeleteTree(HKEY root, std::string_view Key);

HKEY RootOf(int index)
{
    HKEY root = HKEY_CURRENT_USER;
    SetRegistryRoot(root, index);
    return root;
}

}  // namespace

int RootIndexOfKey(HKEY Key, int Default)
{
    for (std::size_t i = 0; i < kRoots.size(); ++i)
        if (kRoots[i] == Key)
            return static_cast<int>(i);
    return Default;
}

void SetRegistryRoot(HKEY& Root, int Index)
{
    if (Index >= 0 && Index < static_cast<int>(kRoots.size()))
        Root = kRoots[Index];
}

void RegWriteString(int Root, std::string_view Key, std::string_view Ident, std::string_view Value)
{
    bool written = false;
    try {
        auto key = RegistryKey::Create(RootOf(Root), Key);
        written = key && key->WriteString(Ident, Value);
    } catch (const rtl::EConvertError&) {  // a text that is no UTF-8
    }
    if (!written)
        throw EIRCannotWriteValue("Cannot install into registry. Key: %s Ident: %s Value %s", {Key, Ident, Value});
}

void RegWriteInteger(int Root, std::string_view Key, std::string_view Ident, std::int32_t Value)
{
    bool written = false;
    try {
        auto key = RegistryKey::Create(RootOf(Root), Key);
        written = key && key->WriteInteger(Ident, Value);
    } catch (const rtl::EConvertError&) {}
    if (!written)
        throw EIRCannotWriteValue(std::string(Key));
}

std::string RegReadString(int Root, std::string_view Key, std::string_view Ident, std::string_view Default)
{
    try {
        const auto key = RegistryKey::Open(RootOf(Root), Key, KEY_READ);
        if (key)
            return key->ReadString(Ident).value_or(std::string(Default));
    } catch (const rtl::EConvertError&) {}
    return std::string(Default);
}

std::int32_t RegReadInteger(int Root, std::string_view Key, std::string_view Ident, std::int32_t Default)
{
    try {
        const auto key = RegistryKey::Open(RootOf(Root), Key, KEY_READ);
        if (key)
            return key->ReadInteger(Ident).value_or(Default);
    } catch (const rtl::EConvertError&) {}
    return Default;
}

void RegDeleteKeyTree(int Root, std::string_view Key)
{
    try {
        DeleteTree(RootOf(Root), Key);
    } catch (const rtl::Exception&) {}
}

namespace {

void DeleteTree(HKEY root, std::string_view Key)
{
    const std::wstring path = detail::RegistryPath(Key);
    if (path.empty())
        return;
    std::vector<std::string> names;
    {
        const auto key = RegistryKey::Open(root, Key, KEY_READ);
        if (!key)
            return;
        names = key->SubKeyNames();
    }
    const std::string parent = AppendBackslash(Key);
    for (const auto& name : names)
        DeleteTree(root, parent + name);
    RegDeleteKeyW(root, path.c_str());
}

}  // namespace

bool AddRunOnceValue(std::string_view Name, std::string_view Command, bool Unique)
try {
    auto key = RegistryKey::Create(HKEY_LOCAL_MACHINE, RunOnceKey);
    if (!key)
        return false;
    std::string name(Name);
    for (unsigned long n = 1; Unique && key->ValueExists(name); ++n)
        name = std::string(Name) + std::to_string(n);
    if (!key->WriteString(name, Command))
        return false;
    key->Flush();
    return true;
} catch (const rtl::EConvertError&) {
    return false;
}

}  // namespace kit
