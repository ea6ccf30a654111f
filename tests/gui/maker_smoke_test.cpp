// The maker starts, shows its main window and ends when the window is closed.
#include "testsupport/Process.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(MakerSmoke, StartsShowsMainWindowAndClosesOnRequest)
{
    testsupport::ChildProcess maker(testsupport::BuiltProgram(L"Lumora20.exe"), L"");
    HWND main = testsupport::FindWindowWait(maker.Id(), L"TMainForm");
    ASSERT_NE(main, nullptr) << "the maker's main window did not appear";
    EXPECT_EQ(testsupport::WindowText(main), L"Lumora 2.0.12");
    PostMessageW(main, WM_CLOSE, 0, 0);
    auto code = maker.Wait(20s);
    ASSERT_TRUE(code.has_value()) << "the maker did not end after WM_CLOSE";
    EXPECT_EQ(*code, 0u);
}
