// The callback boundary: where code outside ours (the system's window, timer,
// thread and enumeration procedures, a library that calls us back, a caller
// of a DLL's exports) enters our code. No exception may cross it: the caller
// is C or the system, and an exception unwinding through its frames ends the
// process or corrupts its state.
//   GuardCallback                runs a callback's body; an exception it throws
//                                goes to the handler and the fallback is returned
//   TCallbackExceptionHandler    receives the exceptions stopped at the boundary
//   SetCallbackExceptionHandler  installs the process's handler
//   HandleCallbackException      hands one exception to the installed handler
//
// Every entry point of that kind runs its body through GuardCallback, so a
// search for the name lists the whole boundary:
//
//   LRESULT CALLBACK NotifyWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
//   {
//       auto* self = reinterpret_cast<TNotifier*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
//       return rtl::GuardCallback(self, LRESULT{0}, [&] { return self->Dispatch(msg, wParam, lParam); });
//   }
//
// The handler. The application object installs one when the program starts
// (a program with its own error reporting, such as an installer, installs
// its own after it). It is called on the thread where the exception was
// stopped; a handler that shows the error passes it to its own thread.
//
// Without a handler the exception is dropped: the callback returns its
// fallback and the program goes on. That is the case in a library with no
// application of its own (the decoder DLL has its own copy of this guard,
// apart from the program's) and in tests of portable code. Nothing can be
// reported from there, and letting the exception cross would be worse.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

namespace rtl {

class TObject;

// Receives an exception stopped at the boundary: `sender` is the object whose
// callback failed (nullptr when there is none). Must not throw.
using TCallbackExceptionHandler = void (*)(TObject* sender, std::exception_ptr error) noexcept;

// Installs `handler` (nullptr: none) for the whole process and returns the one
// installed before. Safe to call from any thread.
TCallbackExceptionHandler SetCallbackExceptionHandler(TCallbackExceptionHandler handler) noexcept;

// The handler installed now, or nullptr.
TCallbackExceptionHandler CallbackExceptionHandler() noexcept;

// Hands `error` to the installed handler; drops it when there is none.
void HandleCallbackException(TObject* sender, std::exception_ptr error) noexcept;

// Runs `body` and returns its result; when it throws, the exception goes to
// the handler and `fallback` is returned instead.
template <typename Result, typename Body>
requires std::is_invocable_r_v<Result, Body&> Result GuardCallback(TObject* sender, Result fallback, Body&& body)
noexcept
{
    try {
        return body();
    } catch (...) {
        HandleCallbackException(sender, std::current_exception());
        return fallback;
    }
}

// Runs `body`, a callback with no result; when it throws, the exception goes
// to the handler.
template <typename Body>
requires std::is_invocable_v<Body&>
void GuardCallback(TObject* sender, Body&& body) noexcept
{
    try {
        body();
    } catch (...) {
        HandleCallbackException(sender, std::current_exception());
    }
}

}  // namespace rtl
