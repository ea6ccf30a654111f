// The delayed moves, WININIT.INI, RunOnce and wineboot -r belong to the whole
// Wine prefix: the tests that touch them take turns across test processes
// by holding this lock.
#pragma once

#include <windows.h>

namespace kittest {

class TRestartLock {
public:
    TRestartLock() : mutex_(CreateMutexW(nullptr, FALSE, L"LumoraKitInUseRestartWork"))
    {
        WaitForSingleObject(mutex_, INFINITE);
    }
    ~TRestartLock()
    {
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
    }
    TRestartLock(const TRestartLock&) = delete;
    TRestartLock& operator=(const TRestartLock&) = delete;

private:
    HANDLE mutex_;
};

}  // namespace kittest
