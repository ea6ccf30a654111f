// TModalErrorTrap: keeps an error raised inside a modal loop for the code that
// started the loop. Windows build.
//
// The wizard, a stand-alone page and the next-disk form run nested modal
// loops inside the install driver's notification call. An error raised by a
// page's handler in that loop (a check when a page is prepared, a failing
// cancel question) stops at the window procedure's callback boundary and
// must not cross Windows' own code. While a trap is set, such an error is
// kept (the first one; an EAbort is dropped, as everywhere), the trap's form
// is ended with mrAbort, and Rethrow raises the error again once the loop has
// ended, so that it reaches the driver like any other error of the call.
// Traps nest: the innermost one catches; errors on other threads go to the
// handler that was installed before.
#pragma once

#include <vcl/Forms.h>

#include <exception>

#include <rtl/CallbackGuard.h>

namespace wizard {

class TModalErrorTrap {
public:
    // Form is ended with mrAbort when an error is kept.
    explicit TModalErrorTrap(vcl::TForm& Form) noexcept;
    ~TModalErrorTrap();
    TModalErrorTrap(const TModalErrorTrap&) = delete;
    TModalErrorTrap& operator=(const TModalErrorTrap&) = delete;

    // Raises the kept error, if any.
    void Rethrow();

private:
    static void Handle(rtl::TObject* Sender, std::exception_ptr Error) noexcept;

    vcl::TForm& form_;
    std::exception_ptr error_;
    rtl::TCallbackExceptionHandler previous_;
    TModalErrorTrap* outer_;
    unsigned long threadId_;
};

}  // namespace wizard
