// Steps that act on the kit's pages from a timer while their modal loops
// run: each step waits until its condition holds, then acts once.
#pragma once

#include <vcl/Timer.h>

#include <functional>
#include <string>
#include <vector>

#include <windows.h>

namespace wizardtest {

class TPageScript {
public:
    struct TStep {
        std::function<bool()> Ready;  // the step waits until this holds
        std::function<void()> Act;
    };
    explicit TPageScript(std::vector<TStep> Steps) : steps_(std::move(Steps))
    {
        timer_.SetInterval(40);
        timer_.OnTimer = [this](rtl::TObject*) {
            if (next_ < steps_.size() && steps_[next_].Ready()) {
                TStep& step = steps_[next_++];
                step.Act();
            }
        };
        timer_.SetEnabled(true);
    }
    ~TPageScript() { timer_.SetEnabled(false); }
    TPageScript(const TPageScript&) = delete;
    TPageScript& operator=(const TPageScript&) = delete;

    bool Done() const noexcept { return next_ >= steps_.size(); }

private:
    std::vector<TStep> steps_;
    std::size_t next_ = 0;
    vcl::TTimer timer_{nullptr};
};

// A window that a person can use now: shown, and its top window enabled.
inline bool Usable(HWND Window)
{
    return Window && IsWindowVisible(Window) && IsWindowEnabled(GetAncestor(Window, GA_ROOT));
}

}  // namespace wizardtest
