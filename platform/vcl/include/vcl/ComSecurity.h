// The process-wide COM security of a program that runs as administrator.
//   TComSecurity            what the program hands to CoInitializeSecurity
//   TComSecurityCall        the call that sets it (tests record it)
//   CallCoInitializeSecurity   the real one
//   SetElevatedComSecurity  sets it, once, at the program's start
//
// Such a program reaches objects that another account's processes serve
// (the desktop's shell when another user sits at it) and loads servers that
// installations put on the machine. Without its own settings, COM would
// let an object a less trusted process hands over name code of its own to
// unmarshal it in this process (custom marshalling), let a server act with
// this process's token (impersonation), and let any account call the
// objects this process gives out. So, before the first object is made:
// custom marshalling is off, a server may learn who calls but not act as
// the caller, and only SYSTEM and Administrators may call in.
#pragma once

#include <windows.h>
// <windows.h> first: the COM headers need its types.
#include <objbase.h>

#include <functional>

namespace vcl {

// The settings, with the storage of the access list they point into.
class TComSecurity {
public:
    // Owner and group Administrators; calls in (from this machine only)
    // for SYSTEM and Administrators only. Valid() tells whether it was built.
    TComSecurity() noexcept;
    TComSecurity(const TComSecurity&) = delete;
    TComSecurity& operator=(const TComSecurity&) = delete;

    bool Valid() const noexcept { return valid_; }
    // Absolute, as CoInitializeSecurity takes it.
    PSECURITY_DESCRIPTOR Descriptor() noexcept { return &descriptor_; }

    // COM's default (connect level for local calls); every authentication
    // service COM offers.
    DWORD AuthenticationLevel = RPC_C_AUTHN_LEVEL_DEFAULT;
    // A server may identify the caller, never act with its token.
    DWORD ImpersonationLevel = RPC_C_IMP_LEVEL_IDENTIFY;
    // Only the system's own marshalling code unmarshals what comes in.
    DWORD Capabilities = EOAC_NO_CUSTOM_MARSHAL;

private:
    SECURITY_DESCRIPTOR descriptor_{};
    alignas(DWORD) BYTE administrators_[SECURITY_MAX_SID_SIZE]{};
    alignas(DWORD) BYTE system_[SECURITY_MAX_SID_SIZE]{};
    alignas(DWORD) BYTE acl_[sizeof(ACL) + 2 * (sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE)]{};
    bool valid_ = false;
};

using TComSecurityCall = std::function<HRESULT(TComSecurity& Settings)>;

// CoInitializeSecurity with Settings.
HRESULT CallCoInitializeSecurity(TComSecurity& Settings) noexcept;

// Call this on the main thread right after it joined COM and before any COM
// object is made or reached: COM takes the settings only then, and only
// once for the process. Returns the call's answer; E_UNEXPECTED when the
// settings could not be built (nothing is then called).
HRESULT SetElevatedComSecurity(const TComSecurityCall& Call = CallCoInitializeSecurity);

}  // namespace vcl
