// COM at start-up: the thread is in a single-threaded apartment while the
// object lives, and out of COM again afterwards.
#include "kit/ComStartup.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <windows.h>

#include <thread>

namespace {

// What a second initialisation on this thread answers for `model`, undone again.
HRESULT TryInitialize(DWORD model)
{
    const HRESULT result = CoInitializeEx(nullptr, model);
    if (SUCCEEDED(result))
        CoUninitialize();
    return result;
}

}  // namespace

TEST(ComStartup, ThreadIsApartmentThreadedWhileAliveAndLeftAfterwards)
{
    std::thread([] {
        {
            kit::TComStartup com;
            EXPECT_TRUE(com.Initialized());
            EXPECT_EQ(TryInitialize(COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
            EXPECT_EQ(TryInitialize(COINIT_APARTMENTTHREADED), S_FALSE);
        }
        // Nothing left behind: the thread may now choose any model.
        EXPECT_EQ(TryInitialize(COINIT_MULTITHREADED), S_OK);
    }).join();
}

TEST(ComStartup, ThreadAlreadyMultiThreadedIsLeftAsItIs)
{
    std::thread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        {
            kit::TComStartup com;
            EXPECT_FALSE(com.Initialized());
        }
        // Still in the apartment it joined first: the object undid nothing.
        EXPECT_EQ(TryInitialize(COINIT_MULTITHREADED), S_FALSE);
        CoUninitialize();
    }).join();
}
