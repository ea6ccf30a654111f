#include "previewwin/ShowSession.h"

#include <windows.h>
#include <mmsystem.h>

namespace previewwin {

void TShowSession::BeginFullScreen() noexcept
{
    if (!screensaverFlagSet_)
        screensaverFlagSet_ = SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 1, nullptr, 0) != FALSE;
    if (!cursorHidden_) {
        ShowCursor(FALSE);
        cursorHidden_ = true;
    }
}

void TShowSession::RaiseTimerResolution() noexcept
{
    if (!timerResolutionRaised_)
        timerResolutionRaised_ = timeBeginPeriod(1) == TIMERR_NOERROR;
}

void TShowSession::End() noexcept
{
    if (screensaverFlagSet_)
        SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
    if (cursorHidden_)
        ShowCursor(TRUE);
    if (timerResolutionRaised_)
        timeEndPeriod(1);
    screensaverFlagSet_ = cursorHidden_ = timerResolutionRaised_ = false;
}

}  // namespace previewwin
