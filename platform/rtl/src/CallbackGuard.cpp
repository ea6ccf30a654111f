// The handler of the callback boundary.
#include <rtl/CallbackGuard.h>

#include <atomic>

namespace rtl {

namespace {

// Constant-initialised: valid before any constructor of a global object runs,
// so the application object may install its handler from its own constructor.
constinit std::atomic<TCallbackExceptionHandler> gHandler{nullptr};

}  // namespace

TCallbackExceptionHandler SetCallbackExceptionHandler(TCallbackExceptionHandler handler) noexcept
{
    return gHandler.exchange(handler);
}

TCallbackExceptionHandler CallbackExceptionHandler() noexcept { return gHandler.load(); }

void HandleCallbackException(TObject* sender, std::exception_ptr error) noexcept
{
    if (TCallbackExceptionHandler handler = gHandler.load())
        handler(sender, std::move(error));
}

}  // namespace rtl
