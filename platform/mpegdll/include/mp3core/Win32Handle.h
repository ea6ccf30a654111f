// A kernel handle that is closed when its owner goes away.
#pragma once

#include <windows.h>

#include <utility>

namespace mp3core {

class Win32Handle {
public:
    Win32Handle() = default;
    // INVALID_HANDLE_VALUE is stored as null, so both failure values read as empty and are never
    // closed.
    explicit Win32Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~Win32Handle() { Reset(); }
    // The source is left empty, so only one owner closes the handle.
    Win32Handle(Win32Handle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
    Win32Handle& operator=(Win32Handle&& other) noexcept
    {
        // Assigning to itself must not close the handle it is about to keep.
        if (this != &other) {
            Reset();
            h_ = std::exchange(other.h_, nullptr);
        }
        return *this;
    }
    Win32Handle(const Win32Handle&) = delete;
    Win32Handle& operator=(const Win32Handle&) = delete;

    HANDLE Get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    // Clears h_ before closing, so a second Reset does nothing.
    void Reset()
    {
        if (h_)
            CloseHandle(std::exchange(h_, nullptr));
    }

private:
    HANDLE h_ = nullptr;
};

}  // namespace mp3core
