/*
 * Builds an absolute security descriptor whose owner and group are the built-in Administrators and
 * whose DACL grants local COM execute rights only to LocalSystem and Administrators.
 * SetElevatedComSecurity builds these settings on its stack, reports E_UNEXPECTED if any step
 * failed, and otherwise passes them to the given callback. The descriptor points into the object's
 * own SID and ACL buffers, so it is valid only during that callback. CallCoInitializeSecurity is
 * one such callback.
 */
#include "vcl/ComSecurity.h"

#include <objbase.h>

namespace vcl {

namespace {

// Calls from this machine.
constexpr DWORD CallRights = COM_RIGHTS_EXECUTE | COM_RIGHTS_EXECUTE_LOCAL;

bool MakeSid(WELL_KNOWN_SID_TYPE Type, BYTE* Storage) noexcept
{
    // CreateWellKnownSid reads this as the buffer size and writes back the bytes used, so each
    // buffer must hold SECURITY_MAX_SID_SIZE bytes.
    DWORD size = SECURITY_MAX_SID_SIZE;
    return CreateWellKnownSid(Type, nullptr, Storage, &size) != FALSE;
}

}  // namespace

TComSecurity::TComSecurity() noexcept
{
    auto* acl = reinterpret_cast<PACL>(acl_);
    // The && chain stops at the first failing call, so valid_ is true only when every SID, ACL and
    // descriptor step succeeded.
    valid_ = MakeSid(WinBuiltinAdministratorsSid, administrators_) && MakeSid(WinLocalSystemSid, system_) &&
             InitializeAcl(acl, sizeof acl_, ACL_REVISION) &&
             AddAccessAllowedAce(acl, ACL_REVISION, CallRights, system_) &&
             AddAccessAllowedAce(acl, ACL_REVISION, CallRights, administrators_) &&
             InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
             SetSecurityDescriptorOwner(&descriptor_, administrators_, FALSE) &&
             SetSecurityDescriptorGroup(&descriptor_, administrators_, FALSE) &&
             SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE);
}

HRESULT CallCoInitializeSecurity(TComSecurity& Settings) noexcept
{
    // A count of -1 lets COM choose the authentication services.
    return CoInitializeSecurity(Settings.Descriptor(), -1, nullptr, nullptr, Settings.AuthenticationLevel,
                                Settings.ImpersonationLevel, nullptr, Settings.Capabilities, nullptr);
}

HRESULT SetElevatedComSecurity(const TComSecurityCall& Call)
{
    TComSecurity settings;
    if (!settings.Valid())
        return E_UNEXPECTED;
    return Call(settings);
}

}  // namespace vcl
