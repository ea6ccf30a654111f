#include "kit/RunRecordKey.h"

#include <windows.h>
// <windows.h> first: these need its types.
#include <aclapi.h>
#include <sddl.h>

#include "kit/RunRecord.h"
#include "rtl/Unicode.h"
#include "vcl/LocalMemory.h"

namespace kit {

TRecordKeyCalls RecordKeyCalls{&SystemCreateRecordKey, &SystemSecureRecordKey};

LONG SystemCreateRecordKey(HKEY Parent, const std::wstring& Name, SECURITY_ATTRIBUTES* Attributes, HKEY* Key,
                           DWORD* Disposition)
{
    return RegCreateKeyExW(Parent, Name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_SET_VALUE | READ_CONTROL | WRITE_DAC | WRITE_OWNER, Attributes, Key, Disposition);
}

LONG SystemSecureRecordKey(HKEY Key, PSECURITY_DESCRIPTOR Descriptor)
{
    PSID owner = nullptr;
    PACL list = nullptr;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    if (!GetSecurityDescriptorOwner(Descriptor, &owner, &defaulted) ||
        !GetSecurityDescriptorDacl(Descriptor, &present, &list, &defaulted))
        return ERROR_INVALID_SECURITY_DESCR;
    return static_cast<LONG>(SetSecurityInfo(
        Key, SE_REGISTRY_KEY, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
        owner, nullptr, list, nullptr));
}

bool MakeRunRecordKey() noexcept
{
    try {
        // The kit's key paths begin with a backslash, the system's do not.
        const std::wstring path = rtl::Utf8ToWide(RunRecordKey + 1);
        const std::size_t bar = path.rfind(L'\\');
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (bar == std::wstring::npos ||
            !ConvertStringSecurityDescriptorToSecurityDescriptorA(RunRecordAccess, SDDL_REVISION_1, &descriptor, nullptr))
            return false;
        const vcl::TLocalMemory owned(descriptor);
        // The kit's own key above it keeps the rights handed down to it
        // (programs that run as the user read other keys of it): only the
        // record's key gets rights of its own.
        HKEY parent = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.substr(0, bar).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_CREATE_SUB_KEY, nullptr, &parent, nullptr) != ERROR_SUCCESS)
            return false;
        SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
        HKEY key = nullptr;
        DWORD disposition = 0;
        const LONG made = RecordKeyCalls.Create ? RecordKeyCalls.Create(parent, path.substr(bar + 1), &attributes,
                                                                         &key, &disposition)
                                                : ERROR_INVALID_FUNCTION;
        RegCloseKey(parent);
        if (made != ERROR_SUCCESS)
            return false;
        // A key that was there already (one that could not be deleted) has
        // the rights it was made with: it gets these, or it is not used.
        const bool sound = disposition == REG_CREATED_NEW_KEY ||
                           (RecordKeyCalls.Secure && RecordKeyCalls.Secure(key, descriptor) == ERROR_SUCCESS);
        RegCloseKey(key);
        return sound;
    } catch (...) {
        return false;
    }
}

}  // namespace kit
