// The machine's one setup at a time: a mutex in the global namespace, which
// every session sees, named for the kit's setups and its uninstaller.
//
//   SetupLockName       the mutex's name
//   OpenSetupLockFresh  the loader's test: a handle to a lock that nobody
//                       else had, else empty (ERROR_ALREADY_EXISTS: another
//                       setup is under way)
//   TSetupLock          a setup program's (or the uninstaller's) hold on the
//                       lock: it owns the mutex, or says that another does
//
// The loader holds the lock from its start without owning it and hands a
// handle to the setup program it starts, before that program's first
// instruction runs; the lock lives as long as either holds a handle. A setup
// program owns the mutex for its run: a second setup program (one started by
// hand, or the uninstaller) finds it owned and stops. An owner that was
// killed leaves the mutex abandoned, which the next one takes over.
//
// Header-only and without exceptions, so the loader stub uses it too.
#pragma once

#include "vcl/KernelHandle.h"

#include <windows.h>

namespace vcl {

inline constexpr wchar_t SetupLockName[] = L"Global\\LumoraSetupRun";

// A handle to the lock when this call made it; empty when it was there
// already (GetLastError is ERROR_ALREADY_EXISTS) or could not be made.
inline TKernelHandle OpenSetupLockFresh() noexcept
{
    HANDLE made = CreateMutexW(nullptr, FALSE, SetupLockName);
    if (!made)
        return {};
    TKernelHandle lock(made);
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        lock.Reset();
        SetLastError(ERROR_ALREADY_EXISTS);
    }
    return lock;
}

class TSetupLock {
public:
    TSetupLock() noexcept = default;
    ~TSetupLock() { Release(); }
    TSetupLock(const TSetupLock&) = delete;
    TSetupLock& operator=(const TSetupLock&) = delete;

    // Owns the lock; true when this thread owns it now (also when an owner
    // that was killed left it), false when another setup owns it or the
    // lock cannot be had at all. Taking it again is harmless.
    bool Take() noexcept
    {
        if (owned_)
            return true;
        if (!mutex_)
            mutex_.Reset(CreateMutexW(nullptr, FALSE, SetupLockName));
        if (!mutex_)
            return false;
        const DWORD got = WaitForSingleObject(mutex_.Get(), 0);
        owned_ = got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
        return owned_;
    }
    bool Owned() const noexcept { return owned_; }
    void Release() noexcept
    {
        if (owned_)
            ReleaseMutex(mutex_.Get());
        owned_ = false;
        mutex_.Reset();
    }

private:
    TKernelHandle mutex_;
    bool owned_ = false;
};

}  // namespace vcl
