// The callback boundary: exceptions stop at GuardCallback and reach the
// installed handler, on the thread where they were thrown; without a handler
// they are dropped and the callback's fallback is returned.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rtl/CallbackGuard.h"
#include "rtl/Component.h"
#include "rtl/Exception.h"

namespace {

// What the test's handler saw: one line per exception.
struct Seen {
    rtl::TObject* sender = nullptr;
    std::string message;
    std::thread::id thread;
};

std::mutex gSeenMutex;
std::vector<Seen> gSeen;

void RecordingHandler(rtl::TObject* sender, std::exception_ptr error) noexcept
{
    Seen seen{sender, "", std::this_thread::get_id()};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        seen.message = e.what();
    } catch (...) {
        seen.message = "(not a std::exception)";
    }
    std::lock_guard lock(gSeenMutex);
    gSeen.push_back(seen);
}

class CallbackGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gSeen.clear();
        previous_ = rtl::SetCallbackExceptionHandler(nullptr);
    }
    void TearDown() override { rtl::SetCallbackExceptionHandler(previous_); }

    rtl::TComponent sender_{nullptr};

private:
    rtl::TCallbackExceptionHandler previous_ = nullptr;
};

// The kinds of exceptions a callback's body may throw.
struct ThrowCase {
    const char* name;
    void (*raise)();
    const char* message;  // what the handler sees
};

const ThrowCase kThrowCases[] = {
    {"rtl exception", [] { throw rtl::Exception("Disk %s is full", {"C:"}); }, "Disk C: is full"},
    {"std exception", [] { throw std::runtime_error("out of range"); }, "out of range"},
    {"silent abort", [] { rtl::Abort(); }, "Operation aborted"},
    {"not a std::exception", [] { throw 42; }, "(not a std::exception)"},
};

TEST_F(CallbackGuardTest, WithAHandlerEveryExceptionReachesItWithItsSenderAndTheFallbackIsReturned)
{
    rtl::SetCallbackExceptionHandler(&RecordingHandler);
    for (const ThrowCase& c : kThrowCases) {
        SCOPED_TRACE(c.name);
        gSeen.clear();
        long result = 7;
        EXPECT_NO_THROW(result = rtl::GuardCallback(&sender_, -1L, [&]() -> long {
                            c.raise();
                            return 1;
                        }));
        EXPECT_EQ(result, -1);
        bool ranOn = false;
        EXPECT_NO_THROW(rtl::GuardCallback(&sender_, [&] {
            ranOn = true;
            c.raise();
        }));
        EXPECT_TRUE(ranOn);
        ASSERT_EQ(gSeen.size(), 2u);
        for (const Seen& seen : gSeen) {
            EXPECT_EQ(seen.sender, &sender_);
            EXPECT_EQ(seen.message, c.message);
        }
    }
}

TEST_F(CallbackGuardTest, WithoutAHandlerTheExceptionIsDroppedAndTheFallbackReturned)
{
    for (const ThrowCase& c : kThrowCases) {
        SCOPED_TRACE(c.name);
        int result = 0;
        EXPECT_NO_THROW(result = rtl::GuardCallback(nullptr, 5, [&] {
                            c.raise();
                            return 1;
                        }));
        EXPECT_EQ(result, 5);
        EXPECT_NO_THROW(rtl::GuardCallback(nullptr, [&] { c.raise(); }));
    }
    // Installing one later makes later exceptions reach it; nothing was kept.
    rtl::SetCallbackExceptionHandler(&RecordingHandler);
    EXPECT_TRUE(gSeen.empty());
}

TEST_F(CallbackGuardTest, ABodyThatSucceedsGivesItsResultAndTheHandlerHearsNothing)
{
    rtl::SetCallbackExceptionHandler(&RecordingHandler);
    EXPECT_EQ(rtl::GuardCallback(&sender_, 0, [] { return 42; }), 42);
    EXPECT_EQ(rtl::GuardCallback(&sender_, std::string("fallback"), [] { return std::string("body"); }), "body");
    EXPECT_TRUE(gSeen.empty());
}

TEST_F(CallbackGuardTest, AsAThreadEntryTheHandlerRunsOnTheThreadThatThrew)
{
    rtl::SetCallbackExceptionHandler(&RecordingHandler);
    std::thread::id worker;
    std::thread thread([&] {
        worker = std::this_thread::get_id();
        rtl::GuardCallback(nullptr, [] { throw rtl::Exception("frame failed"); });
    });
    thread.join();  // the process is still here: nothing crossed the thread's entry
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].message, "frame failed");
    EXPECT_EQ(gSeen[0].sender, nullptr);
    EXPECT_EQ(gSeen[0].thread, worker);
}

TEST_F(CallbackGuardTest, InstallingAHandlerReturnsTheOneItReplaces)
{
    EXPECT_EQ(rtl::SetCallbackExceptionHandler(&RecordingHandler), nullptr);
    EXPECT_EQ(rtl::CallbackExceptionHandler(), &RecordingHandler);
    EXPECT_EQ(rtl::SetCallbackExceptionHandler(nullptr), &RecordingHandler);
    EXPECT_EQ(rtl::CallbackExceptionHandler(), nullptr);
}

}  // namespace
