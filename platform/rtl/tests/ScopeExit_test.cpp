// ScopeExit: the call runs when the scope ends on every path, once, unless
// it was released.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "rtl/ScopeExit.h"

namespace {

TEST(ScopeExitTest, RunsOnceWhenTheScopeEndsByReturnOrByException)
{
    std::vector<std::string> log;
    auto work = [&](bool fail) {
        log.push_back("busy");
        rtl::ScopeExit idle([&] { log.push_back("idle"); });
        if (fail)
            throw std::runtime_error("failed");
        log.push_back("done");
    };
    work(false);
    EXPECT_THROW(work(true), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"busy", "done", "idle", "busy", "idle"}));
}

TEST(ScopeExitTest, NestedCallsRunInReverseOrderAndAReleasedOneDoesNotRun)
{
    std::vector<std::string> log;
    {
        rtl::ScopeExit outer([&] { log.push_back("outer"); });
        rtl::ScopeExit kept([&] { log.push_back("rolled back"); });
        rtl::ScopeExit inner([&] { log.push_back("inner"); });
        kept.Release();  // the step succeeded: nothing to undo
    }
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer"}));
}

}  // namespace
