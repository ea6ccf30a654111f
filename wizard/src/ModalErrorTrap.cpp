// Errors of a modal loop kept for the code that started it.
#include "wizard/ModalErrorTrap.h"

#include <rtl/Exception.h>

#include <windows.h>

namespace wizard {

namespace {

// The innermost trap of the GUI thread. The callback boundary calls a plain
// function, so the trap that is set now has to be found from there.
TModalErrorTrap* gInnermostTrap = nullptr;

bool IsAbort(const std::exception_ptr& Error) noexcept
{
    try {
        std::rethrow_exception(Error);
    } catch (const rtl::EAbort&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

TModalErrorTrap::TModalErrorTrap(vcl::TForm& Form) noexcept
    : form_(Form), previous_(rtl::CallbackExceptionHandler()), outer_(gInnermostTrap), threadId_(GetCurrentThreadId())
{
    gInnermostTrap = this;
    rtl::SetCallbackExceptionHandler(&TModalErrorTrap::Handle);
}

TModalErrorTrap::~TModalErrorTrap()
{
    gInnermostTrap = outer_;
    rtl::SetCallbackExceptionHandler(previous_);
}

void TModalErrorTrap::Rethrow()
{
    if (error_) {
        std::exception_ptr error = error_;
        error_ = nullptr;
        std::rethrow_exception(error);
    }
}

void TModalErrorTrap::Handle(rtl::TObject* Sender, std::exception_ptr Error) noexcept
{
    TModalErrorTrap* trap = gInnermostTrap;
    if (!trap || GetCurrentThreadId() != trap->threadId_) {
        // Not ours: the handler that was there before the first trap reports it.
        TModalErrorTrap* outermost = trap;
        while (outermost && outermost->outer_)
            outermost = outermost->outer_;
        if (outermost && outermost->previous_)
            outermost->previous_(Sender, std::move(Error));
        return;
    }
    if (IsAbort(Error))
        return;
    if (!trap->error_)
        trap->error_ = std::move(Error);
    trap->form_.SetModalResult(vcl::mrAbort);
}

}  // namespace wizard
