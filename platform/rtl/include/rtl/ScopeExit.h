// ScopeExit: runs a call when the scope ends, by return or by an exception.
//
//   busy_ = true;
//   rtl::ScopeExit notBusy([&] { busy_ = false; });
//   RunHandlers();                  // may throw: busy_ is false again either way
//
// Release() cancels the call (a step that succeeded keeps its result). The
// call runs from a destructor, so it must not throw.
#pragma once

#include <type_traits>
#include <utility>

namespace rtl {

template <typename F>
requires std::is_nothrow_move_constructible_v<F>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(F onExit) noexcept : onExit_(std::move(onExit)) {}
    ~ScopeExit()
    {
        if (armed_)
            onExit_();
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    // The call will not run.
    void Release() noexcept { armed_ = false; }

private:
    F onExit_;
    bool armed_ = true;
};

}  // namespace rtl
