// The machine's one setup at a time: a mutex that every session sees and
// that no account but the administrators' and the system's can make, open,
// hold or block.
//
//   SetupLockAccess     SDDL of the lock and its namespace: SYSTEM and
//                       Administrators only, owned by Administrators
//   TSetupLockApi       the system functions the lock is made with (a test
//                       hands in its own)
//   SystemSetupLockApi  those of kernel32, looked up at run time
//   TSetupLockOpen      what opening the lock found: made now, there
//                       already, or blocked
//   TSetupLockTake      what owning it found: owned, busy, or blocked
//   TSetupLock          a program's hold on the lock, and its namespace
//
// Where the lock lives. Any account may make a mutex in the global
// namespace: a name there can be taken first by a user's program, open to
// all (every setup would find the lock busy for as long as that program
// lives) or open to nobody (no setup could have it). So the lock lives in a
// private namespace whose boundary holds the Administrators group: only a
// process whose token holds that group can make the namespace, and its
// descriptor lets only administrators and the system open it. A system
// without private namespaces (before Vista; Wine, which exports none of the
// functions but CreateBoundaryDescriptorW) gets a mutex in the global
// namespace, made with the same descriptor. There a name that is taken and
// cannot be opened, or that was made by an account other than the
// administrators' or the system's, is a lock that cannot be had: a setup
// then changes nothing, exactly as when another setup runs. Never does a
// program go on without the lock.
//
// The loader holds the lock from its start without owning it and hands a
// handle to the mutex to the setup program it starts, before that
// program's first instruction runs; the lock lives as long as either holds
// a handle. A setup program owns the mutex for its run: a second setup
// program (one started by hand, or the uninstaller) finds it owned and
// stops. An owner that was killed leaves the mutex abandoned, which the next
// one takes over.
//
// Header-only and without exceptions, so the loader stub uses it too.
#pragma once

#include "vcl/KernelHandle.h"
#include "vcl/ProtectedFolder.h"

#include <windows.h>

#include <cstddef>

namespace vcl {

// Full control for SYSTEM and the Administrators group, nothing for anyone
// else, nothing inherited; the Administrators group owns it, so no user
// account holds the owner's implicit right to change the list. For the
// namespace and for the mutex alike.
inline constexpr const char* SetupLockAccess = "O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)";
// The namespace's alias, which also names its boundary (with the
// Administrators group), and the mutex's name in it.
inline constexpr wchar_t SetupLockNamespace[] = L"LumoraSetup";
inline constexpr wchar_t SetupLockName[] = L"LumoraSetup\\Run";
// The mutex's name where the system has no private namespaces.
inline constexpr wchar_t SetupLockGlobalName[] = L"Global\\LumoraSetupRun";

// The functions of private namespaces, which a program must not import:
// where the system lacks them (Wine), an import ends the program before its
// first line. Each is nullptr when the system does not export it;
// createMutex is CreateMutexW (a test hands in its own, with its own name).
struct TSetupLockApi {
    HANDLE(WINAPI* createBoundary)(LPCWSTR, ULONG);
    BOOL(WINAPI* addSid)(HANDLE*, PSID);
    HANDLE(WINAPI* createNamespace)(LPSECURITY_ATTRIBUTES, LPVOID, LPCWSTR);
    HANDLE(WINAPI* openNamespace)(LPVOID, LPCWSTR);
    BOOLEAN(WINAPI* closeNamespace)(HANDLE, ULONG);
    VOID(WINAPI* deleteBoundary)(HANDLE);
    HANDLE(WINAPI* createMutex)(LPSECURITY_ATTRIBUTES, BOOL, LPCWSTR);

    bool HasNamespaces() const noexcept
    {
        return createBoundary && addSid && createNamespace && openNamespace && closeNamespace && deleteBoundary;
    }
};

// kernel32's functions, looked up by name.
inline TSetupLockApi SystemSetupLockApi() noexcept
{
    // The names in the order of the table's first six members, one after
    // another (a loop over one text costs the loader stub the fewest bytes).
    static constexpr char names[] =
        "CreateBoundaryDescriptorW\0AddSIDToBoundaryDescriptor\0CreatePrivateNamespaceW\0OpenPrivateNamespaceW\0"
        "ClosePrivateNamespace\0DeleteBoundaryDescriptor";
    static_assert(offsetof(TSetupLockApi, createMutex) == 6 * sizeof(FARPROC));
    const HMODULE kernel = GetModuleHandleW(L"kernel32");
    TSetupLockApi api;
    FARPROC found[6];
    const char* name = names;
    for (FARPROC& function : found) {
        function = GetProcAddress(kernel, name);
        while (*name++) {
        }
    }
    __builtin_memcpy(&api, found, sizeof found);
    api.createMutex = &CreateMutexW;
    return api;
}

enum class TSetupLockOpen {
    Made,     // made by this call: no other program holds it
    Existed,  // made earlier by an administrator's or the system's program, which holds it
    Blocked,  // cannot be had: taken by another account, or not to be made at all
};

enum class TSetupLockTake {
    Owned,    // this thread owns it (also when an owner that was killed left it)
    Busy,     // another setup owns it
    Blocked,  // cannot be had (as TSetupLockOpen::Blocked)
};

class TSetupLock {
public:
    explicit TSetupLock(const TSetupLockApi& Api = SystemSetupLockApi()) noexcept : api_(Api) {}
    ~TSetupLock() { Release(); }
    TSetupLock(const TSetupLock&) = delete;
    TSetupLock& operator=(const TSetupLock&) = delete;

    // Opens the lock without owning it, making it when nobody has. Opening
    // it again gives Existed.
    TSetupLockOpen Open() noexcept
    {
        if (mutex_)
            return TSetupLockOpen::Existed;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(SetupLockAccess, SDDL_REVISION_1, &descriptor,
                                                                  nullptr))
            return TSetupLockOpen::Blocked;
        SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
        const wchar_t* name = SetupLockGlobalName;
        bool existed = false;
        if (!api_.HasNamespaces() || OpenNamespace(attributes)) {
            if (namespace_)
                name = SetupLockName;
            mutex_.Reset(api_.createMutex(&attributes, FALSE, name));
            existed = GetLastError() == ERROR_ALREADY_EXISTS;
        }
        LocalFree(descriptor);
        if (!mutex_)
            return TSetupLockOpen::Blocked;
        if (!existed)
            return TSetupLockOpen::Made;
        if (MadeByAdministrators(mutex_.Get()))
            return TSetupLockOpen::Existed;
        mutex_.Reset();
        return TSetupLockOpen::Blocked;
    }

    // Owns the lock, opening it first when needed. Taking it again is
    // harmless.
    TSetupLockTake Take() noexcept
    {
        if (owned_)
            return TSetupLockTake::Owned;
        if (!mutex_ && Open() == TSetupLockOpen::Blocked)
            return TSetupLockTake::Blocked;
        const DWORD got = WaitForSingleObject(mutex_.Get(), 0);
        owned_ = got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
        return owned_ ? TSetupLockTake::Owned : got == WAIT_TIMEOUT ? TSetupLockTake::Busy : TSetupLockTake::Blocked;
    }

    bool Owned() const noexcept { return owned_; }
    // The mutex, for a program that is to hold the lock too; nullptr when
    // not open.
    HANDLE Mutex() const noexcept { return mutex_.Get(); }

    // Lets the lock go, and the namespace.
    void Release() noexcept
    {
        if (owned_)
            ReleaseMutex(mutex_.Get());
        owned_ = false;
        mutex_.Reset();
        if (namespace_)
            api_.closeNamespace(namespace_, 0);
        namespace_ = nullptr;
    }

private:
    // Makes the private namespace, or opens it when an administrator's
    // program made it first; false when neither can be done, which leaves
    // the lock blocked: never the global name instead.
    bool OpenNamespace(SECURITY_ATTRIBUTES& Attributes) noexcept
    {
        HANDLE boundary = api_.createBoundary(SetupLockNamespace, 0);
        if (!boundary)
            return false;
        DWORD administrators[4];
        detail::AdministratorsSid(administrators);
        if (api_.addSid(&boundary, administrators)) {
            namespace_ = api_.createNamespace(&Attributes, boundary, SetupLockNamespace);
            if (!namespace_ && GetLastError() == ERROR_ALREADY_EXISTS)
                namespace_ = api_.openNamespace(boundary, SetupLockNamespace);
        }
        // The system keeps its own copy of the boundary with the namespace.
        api_.deleteBoundary(boundary);
        return namespace_ != nullptr;
    }

    // True when Mutex is owned by the Administrators group or the system: no
    // other account can make an object with such an owner.
    static bool MadeByAdministrators(HANDLE Mutex) noexcept
    {
        PSID owner = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (GetSecurityInfo(Mutex, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                            &descriptor) != ERROR_SUCCESS)
            return false;
        const bool made = detail::IsAdministratorsOrSystem(owner);
        LocalFree(descriptor);
        return made;
    }

    TSetupLockApi api_;
    HANDLE namespace_ = nullptr;  // closed with api_.closeNamespace
    TKernelHandle mutex_;
    bool owned_ = false;
};

}  // namespace vcl
