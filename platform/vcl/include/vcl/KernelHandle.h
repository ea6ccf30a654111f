// TKernelHandle: the one owner of a kernel handle (a file, a process, a
// thread, an event, a token ...), closed when its owner goes away.
//
// Header-only and without exceptions, so the loader stub and the decoder
// library use it too. A failed open (INVALID_HANDLE_VALUE, as CreateFileW
// reports it) and no handle (nullptr, as most other calls report it) both
// make an empty owner: test it with `if (handle)`, never against either value.
#pragma once

#include <windows.h>

#include <utility>

namespace vcl {

class TKernelHandle {
public:
    TKernelHandle() noexcept = default;
    explicit TKernelHandle(HANDLE handle) noexcept : handle_(Normal(handle)) {}
    ~TKernelHandle() { Reset(); }
    TKernelHandle(TKernelHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    TKernelHandle& operator=(TKernelHandle&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    TKernelHandle(const TKernelHandle&) = delete;
    TKernelHandle& operator=(const TKernelHandle&) = delete;

    // The handle, nullptr when there is none.
    HANDLE Get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }

    // Closes the handle held and takes `handle` instead.
    void Reset(HANDLE handle = nullptr) noexcept
    {
        if (handle_)
            CloseHandle(handle_);
        handle_ = Normal(handle);
    }

private:
    static HANDLE Normal(HANDLE handle) noexcept { return handle == INVALID_HANDLE_VALUE ? nullptr : handle; }

    HANDLE handle_ = nullptr;
};

}  // namespace vcl
