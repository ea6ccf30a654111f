// A kit program's thread is in COM's single-threaded apartment from its
// start, before any form is made: the shell's folder browser and shell links
// work only there. Each test runs in a process of its own, so nothing but
// the program's entry point can have put the thread there.
#include <gtest/gtest.h>

#include <objbase.h>
#include <windows.h>

TEST(KitProgramStart, TheThreadIsInASingleThreadedApartment)
{
    // Only a thread already in a single-threaded apartment is refused the
    // multi-threaded one.
    const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(result))
        CoUninitialize();
    EXPECT_EQ(result, RPC_E_CHANGED_MODE);
}
