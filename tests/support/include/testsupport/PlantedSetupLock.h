// A stand-in for a program of another account that took the setup lock's
// name in the global namespace before any setup: any account may make a
// mutex there. Header-only.
//   TPlantedSetupLock   the mutex vcl::SetupLockGlobalName, made with the
//                       rights of an SDDL text and the owner the system
//                       gives this process (under Wine the user's group,
//                       never Administrators), for the object's life
#pragma once

#include <vcl/KernelHandle.h>
#include <vcl/SetupLock.h>

#include <windows.h>
// <windows.h> first: these need its types.
#include <sddl.h>

namespace testsupport {

class TPlantedSetupLock {
public:
    // "D:" lets nobody open it (under Wine its owner still may, for reading
    // its rights); "D:(A;;GA;;;WD)" lets everybody.
    explicit TPlantedSetupLock(const char* Sddl)
    {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(Sddl, SDDL_REVISION_1, &descriptor, nullptr))
            return;
        SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
        mutex_.Reset(CreateMutexW(&attributes, FALSE, vcl::SetupLockGlobalName));
        made_ = mutex_ && GetLastError() != ERROR_ALREADY_EXISTS;
        LocalFree(descriptor);
    }

    // True when this object made the mutex (the name was free).
    bool Made() const { return made_; }

private:
    vcl::TKernelHandle mutex_;
    bool made_ = false;
};

}  // namespace testsupport
