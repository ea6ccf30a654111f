#include "kit/ComStartup.h"

#include <objbase.h>
#include <windows.h>

namespace kit {

TComStartup::TComStartup() noexcept
{
    // S_FALSE (already initialised the same way) also counts: each success
    // must be balanced by one CoUninitialize.
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    initialized_ = SUCCEEDED(result);
}

TComStartup::~TComStartup()
{
    if (initialized_)
        CoUninitialize();
}

}  // namespace kit
