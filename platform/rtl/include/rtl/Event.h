// Event<Args...>: an On... event property. Calling an unassigned event does
// nothing, so callers never test it first.
//   Event, TNotifyEvent
#pragma once

#include <functional>
#include <utility>

#include "rtl/Object.h"

namespace rtl {

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(Handler h) : handler_(std::move(h)) {}
    Event& operator=(Handler h)
    {
        handler_ = std::move(h);
        return *this;
    }

    explicit operator bool() const noexcept { return static_cast<bool>(handler_); }
    void Clear() noexcept { handler_ = nullptr; }
    // Calls the handler when one is assigned.
    void operator()(Args... args) const
    {
        if (handler_)
            handler_(std::forward<Args>(args)...);
    }

private:
    Handler handler_;
};

// The plain "something happened" event: the sender only.
using TNotifyEvent = Event<TObject*>;

}  // namespace rtl
