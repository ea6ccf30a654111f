// TTimer and the hourglass cursor guard.
#include <vcl/Application.h>
#include <vcl/Screen.h>
#include <vcl/Timer.h>

#include <gtest/gtest.h>

#include "testsupport/Pump.h"

#include <chrono>

using namespace vcl;

using testsupport::PumpFor;
using testsupport::PumpUntil;

TEST(TimerTest, FiresWhileEnabledAndStopsWhenDisabled)
{
    TTimer timer(nullptr);
    int ticks = 0;
    // The test counts on a new timer being enabled: no SetEnabled(true) comes before the first
    // ticks.
    timer.SetInterval(20);
    timer.OnTimer = [&](rtl::TObject* sender) {
        EXPECT_EQ(sender, &timer);
        if (++ticks == 3)
            timer.SetEnabled(false);
    };
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }));
    // Disabled from inside its own event: no further tick.
    PumpFor(std::chrono::milliseconds(150));
    EXPECT_EQ(ticks, 3);
    // Enabled again, it runs again; Interval 0 stops it.
    timer.SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 4; }));
    timer.SetInterval(0);
    // The count is taken after SetInterval(0), so any tick counted after this point would mean the
    // timer still ran.
    int stopped = ticks;
    PumpFor(std::chrono::milliseconds(150));
    EXPECT_EQ(ticks, stopped);
}

TEST(TimerTest, ErrorsInOnTimerReachTheApplicationAndTheTimerGoesOn)
{
    TTimer timer(nullptr);
    timer.SetInterval(10);
    int ticks = 0;
    timer.OnTimer = [&](rtl::TObject*) {
        ++ticks;
        // Every tick throws; waiting for two ticks shows the timer keeps firing after a failed
        // event.
        throw rtl::Exception("tick failed");
    };
    std::vector<std::string> errors;
    Application->OnException = [&](rtl::TObject* sender, const std::exception& e) {
        EXPECT_EQ(sender, &timer);
        errors.push_back(e.what());
    };
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 2; }));
    // Cleared before the asserts, so the handler, which refers to this test's locals, is not
    // called after they are gone.
    Application->OnException.Clear();
    ASSERT_GE(errors.size(), 2u);
    EXPECT_EQ(errors[0], "tick failed");
}

TEST(TimerTest, OwnerFreesTheTimerAndNoTickComesAfterwards)
{
    int ticks = 0;
    {
        rtl::TComponent owner(nullptr);
        // Not deleted here: the owner's destruction at the end of the block frees it.
        auto* timer = new TTimer(&owner);
        timer->SetInterval(10);
        timer->OnTimer = [&](rtl::TObject*) { ++ticks; };
    }
    // 100 ms is ten intervals of 10 ms, long enough for ticks to show if the timer had lived on.
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(ticks, 0);
}

TEST(CursorGuardTest, ShowsTheHourglassAndRestoresThePreviousCursor)
{
    ASSERT_EQ(Screen->Cursor(), crDefault);
    {
        TCursorGuard busy;
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
        {
            // On leaving, the nested guard restores crHourGlass, the cursor it found, not
            // crDefault.
            TCursorGuard nested(crArrow);
            EXPECT_EQ(Screen->Cursor(), crArrow);
        }
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
    }
    EXPECT_EQ(Screen->Cursor(), crDefault);
    // Restored on the error path too.
    try {
        TCursorGuard busy;
        throw rtl::Exception("failed");
    } catch (const rtl::Exception&) {}
    EXPECT_EQ(Screen->Cursor(), crDefault);
    // GetCursor checks the cursor actually shown by the system, not only Screen's property.
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}
