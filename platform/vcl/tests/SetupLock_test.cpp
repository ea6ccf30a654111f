// The machine's setup lock, through its table of system functions: what it
// asks of the system (the boundary's group, the namespace's and the mutex's
// rights, the names), and what it makes of a lock that is there already.
// Wine has no private namespaces, so their functions are stand-ins here that
// record their arguments; the mutex is a real one, under a name of the
// test's own, so that no test takes the machine's lock.
#include <gtest/gtest.h>

#include <windows.h>
// <windows.h> first: these need its types.
#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <thread>
#include <vector>

#include "vcl/SetupLock.h"

namespace {

// What the stand-ins were asked, and how they answer.
struct TCalls {
    // Answers: the error CreatePrivateNamespaceW and OpenPrivateNamespaceW
    // fail with (0: they succeed); whether a boundary can be made.
    DWORD createError = 0;
    DWORD openError = 0;
    bool boundaryMade = true;
    // The name the mutex really gets.
    std::wstring realName;

    std::vector<std::wstring> boundaryNames;
    std::vector<std::string> boundarySids;
    std::vector<std::string> namespaceAccess;
    std::vector<std::wstring> created, opened;  // the aliases asked for
    std::vector<HANDLE> boundariesUsed, boundariesDeleted;
    std::vector<std::pair<HANDLE, ULONG>> closed;
    std::vector<std::wstring> mutexNames;
    std::vector<std::string> mutexAccess;
};
TCalls* calls = nullptr;

HANDLE const Boundary = reinterpret_cast<HANDLE>(0x1230);
HANDLE const Namespace = reinterpret_cast<HANDLE>(0x4560);

std::string Sddl(PSECURITY_DESCRIPTOR Descriptor)
{
    char* text = nullptr;
    if (!Descriptor || !ConvertSecurityDescriptorToStringSecurityDescriptorA(
                           Descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text,
                           nullptr))
        return "<none>";
    std::string result = text;
    LocalFree(text);
    return result;
}

HANDLE WINAPI FakeCreateBoundary(LPCWSTR Name, ULONG)
{
    calls->boundaryNames.emplace_back(Name);
    return calls->boundaryMade ? Boundary : nullptr;
}

BOOL WINAPI FakeAddSid(HANDLE* BoundaryDescriptor, PSID Sid)
{
    char* text = nullptr;
    calls->boundarySids.emplace_back(ConvertSidToStringSidA(Sid, &text) ? text : "<bad>");
    LocalFree(text);
    return *BoundaryDescriptor == Boundary;
}

HANDLE WINAPI FakeCreateNamespace(LPSECURITY_ATTRIBUTES Attributes, LPVOID BoundaryDescriptor, LPCWSTR Alias)
{
    calls->namespaceAccess.push_back(Sddl(Attributes ? Attributes->lpSecurityDescriptor : nullptr));
    calls->created.emplace_back(Alias);
    calls->boundariesUsed.push_back(BoundaryDescriptor);
    SetLastError(calls->createError);
    return calls->createError ? nullptr : Namespace;
}

HANDLE WINAPI FakeOpenNamespace(LPVOID BoundaryDescriptor, LPCWSTR Alias)
{
    calls->opened.emplace_back(Alias);
    calls->boundariesUsed.push_back(BoundaryDescriptor);
    SetLastError(calls->openError);
    return calls->openError ? nullptr : Namespace;
}

BOOLEAN WINAPI FakeCloseNamespace(HANDLE Handle, ULONG Flags)
{
    calls->closed.emplace_back(Handle, Flags);
    return TRUE;
}

VOID WINAPI FakeDeleteBoundary(HANDLE BoundaryDescriptor) { calls->boundariesDeleted.push_back(BoundaryDescriptor); }

HANDLE WINAPI FakeCreateMutex(LPSECURITY_ATTRIBUTES Attributes, BOOL Initial, LPCWSTR Name)
{
    calls->mutexNames.emplace_back(Name);
    calls->mutexAccess.push_back(Sddl(Attributes ? Attributes->lpSecurityDescriptor : nullptr));
    // Last: its error is the caller's answer.
    return CreateMutexW(Attributes, Initial, calls->realName.c_str());
}

// A system with private namespaces, and one like Wine, which exports only
// CreateBoundaryDescriptorW of their functions.
vcl::TSetupLockApi WithNamespaces()
{
    return {&FakeCreateBoundary, &FakeAddSid,         &FakeCreateNamespace, &FakeOpenNamespace,
            &FakeCloseNamespace, &FakeDeleteBoundary, &FakeCreateMutex};
}

vcl::TSetupLockApi WithoutNamespaces()
{
    vcl::TSetupLockApi api{};
    api.createBoundary = &FakeCreateBoundary;
    api.createMutex = &FakeCreateMutex;
    return api;
}

class SetupLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int count = 0;
        calls_.realName = L"Local\\LumoraSetupLockTest-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(++count);
        calls = &calls_;
    }
    void TearDown() override { calls = nullptr; }

    // A mutex under the test's name, made with the rights of Access (SDDL)
    // and the owner this process's token gives (under Wine the user's
    // group): a stand-in for another account's program.
    vcl::TKernelHandle Plant(const char* Access)
    {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(Access, SDDL_REVISION_1, &descriptor,
                                                                         nullptr));
        SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
        vcl::TKernelHandle mutex(CreateMutexW(&attributes, FALSE, calls_.realName.c_str()));
        LocalFree(descriptor);
        return mutex;
    }

    TCalls calls_;
};

// Where the system has no private namespaces, the lock is the mutex of the
// global name, made for SYSTEM and Administrators only and owned by
// Administrators; the first program makes it, the next finds it there, and
// one program at a time owns it.
TEST_F(SetupLock, WithoutPrivateNamespacesIsTheGlobalNameMadeForAdministratorsOnly)
{
    vcl::TSetupLock loader(WithoutNamespaces());
    ASSERT_EQ(loader.Open(), vcl::TSetupLockOpen::Made);
    EXPECT_EQ(calls_.mutexNames, std::vector<std::wstring>{vcl::SetupLockGlobalName});
    EXPECT_EQ(calls_.mutexAccess, std::vector<std::string>{"O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)"});
    EXPECT_TRUE(calls_.boundaryNames.empty()) << "a function of private namespaces was called";
    // Wine keeps a mutex's rights: the object itself is owned by Administrators.
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR kept = nullptr;
    ASSERT_EQ(GetSecurityInfo(loader.Mutex(), SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, &kept),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(IsWellKnownSid(owner, WinBuiltinAdministratorsSid));
    LocalFree(kept);

    vcl::TSetupLock setup(WithoutNamespaces());
    vcl::TSetupLock second(WithoutNamespaces());
    EXPECT_EQ(setup.Open(), vcl::TSetupLockOpen::Existed);
    EXPECT_EQ(setup.Take(), vcl::TSetupLockTake::Owned);
    EXPECT_EQ(setup.Take(), vcl::TSetupLockTake::Owned) << "taking it again";
    // A mutex is owned by a thread: another setup is another thread.
    vcl::TSetupLockTake elsewhere = vcl::TSetupLockTake::Owned;
    std::thread([&] { elsewhere = second.Take(); }).join();
    EXPECT_EQ(elsewhere, vcl::TSetupLockTake::Busy);
    EXPECT_FALSE(second.Owned());
    setup.Release();
    EXPECT_EQ(second.Take(), vcl::TSetupLockTake::Owned);
}

// A name taken before any setup by a program of another account is a lock
// that cannot be had, never "no lock": whether its rights open it to nobody
// (it cannot be opened) or to everybody (it can, but Administrators do not
// own it, and no other account could have made it so). Only a mutex that
// Administrators own is another setup's.
TEST_F(SetupLock, ANameTakenByAnotherAccountIsBlocked)
{
    struct Case {
        const char* access;
        vcl::TSetupLockOpen open;
        vcl::TSetupLockTake take;
    };
    const Case cases[] = {
        {"D:", vcl::TSetupLockOpen::Blocked, vcl::TSetupLockTake::Blocked},
        {"D:(A;;GA;;;WD)", vcl::TSetupLockOpen::Blocked, vcl::TSetupLockTake::Blocked},
        {"O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)", vcl::TSetupLockOpen::Existed, vcl::TSetupLockTake::Owned},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.access);
        const vcl::TKernelHandle planted = Plant(c.access);
        ASSERT_TRUE(planted);
        vcl::TSetupLock lock(WithoutNamespaces());
        EXPECT_EQ(lock.Open(), c.open);
        EXPECT_EQ(lock.Take(), c.take);
        EXPECT_EQ(lock.Owned(), c.take == vcl::TSetupLockTake::Owned);
        EXPECT_EQ(lock.Mutex() != nullptr, c.take == vcl::TSetupLockTake::Owned);
    }
}

// With private namespaces, the lock lives in one whose boundary holds the
// Administrators group (only a process that holds the group can make it) and
// whose rights let only SYSTEM and Administrators open it; the mutex in it
// has the same rights. The namespace is held with the mutex and closed with
// it (not destroyed: another setup may hold the mutex still); the boundary
// is let go once the namespace is there.
TEST_F(SetupLock, WithPrivateNamespacesLivesInOneThatOnlyAdministratorsCanMakeOrOpen)
{
    {
        vcl::TSetupLock lock(WithNamespaces());
        ASSERT_EQ(lock.Take(), vcl::TSetupLockTake::Owned);
        EXPECT_EQ(calls_.boundaryNames, std::vector<std::wstring>{L"LumoraSetup"});
        EXPECT_EQ(calls_.boundarySids, std::vector<std::string>{"S-1-5-32-544"});
        EXPECT_EQ(calls_.namespaceAccess, std::vector<std::string>{"O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)"});
        EXPECT_EQ(calls_.created, std::vector<std::wstring>{L"LumoraSetup"});
        EXPECT_TRUE(calls_.opened.empty());
        EXPECT_EQ(calls_.boundariesUsed, std::vector<HANDLE>{Boundary});
        EXPECT_EQ(calls_.boundariesDeleted, std::vector<HANDLE>{Boundary});
        EXPECT_EQ(calls_.mutexNames, std::vector<std::wstring>{L"LumoraSetup\\Run"});
        EXPECT_EQ(calls_.mutexAccess, std::vector<std::string>{"O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)"});
        EXPECT_TRUE(calls_.closed.empty()) << "the namespace was closed while the lock is held";
    }
    EXPECT_EQ(calls_.closed, (std::vector<std::pair<HANDLE, ULONG>>{{Namespace, 0}}));

    // Made first by another administrator's program: opened with the same
    // boundary.
    calls_ = TCalls{.createError = ERROR_ALREADY_EXISTS, .realName = calls_.realName};
    vcl::TSetupLock lock(WithNamespaces());
    EXPECT_EQ(lock.Open(), vcl::TSetupLockOpen::Made);
    EXPECT_EQ(calls_.opened, std::vector<std::wstring>{L"LumoraSetup"});
    EXPECT_EQ(calls_.boundariesUsed, (std::vector<HANDLE>{Boundary, Boundary}));
    EXPECT_EQ(calls_.mutexNames, std::vector<std::wstring>{L"LumoraSetup\\Run"});
}

// A namespace that can be neither made nor opened (a process without the
// Administrators group; a namespace of that boundary that this process may
// not open), or a boundary that cannot be made, leaves the lock blocked:
// never the global name in its place, which any account could have taken.
TEST_F(SetupLock, ANamespaceThatCannotBeHadBlocksTheLockWithoutFallingBackToTheGlobalName)
{
    struct Case {
        const char* what;
        TCalls answers;
    };
    const Case cases[] = {
        {"cannot be made", TCalls{.createError = ERROR_ACCESS_DENIED}},
        {"there, cannot be opened", TCalls{.createError = ERROR_ALREADY_EXISTS, .openError = ERROR_ACCESS_DENIED}},
        {"no boundary", TCalls{.boundaryMade = false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls_ = c.answers;
        calls_.realName = L"Local\\LumoraSetupLockTest-" + std::to_wstring(GetCurrentProcessId()) + L"-blocked";
        vcl::TSetupLock lock(WithNamespaces());
        EXPECT_EQ(lock.Open(), vcl::TSetupLockOpen::Blocked);
        EXPECT_EQ(lock.Take(), vcl::TSetupLockTake::Blocked);
        EXPECT_FALSE(lock.Owned());
        EXPECT_TRUE(calls_.mutexNames.empty()) << "a mutex was made without the namespace";
        EXPECT_EQ(calls_.boundariesDeleted.size(), c.answers.boundaryMade ? 2u : 0u) << "one boundary per attempt";
    }
}

}  // namespace
