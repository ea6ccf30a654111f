// Owners of GDI handles: one small move-only wrapper per handle kind, so a
// handle is released exactly once on every path, failures included.
//   GdiObject<H>   HFONT/HBRUSH/HPEN/HBITMAP/HRGN/HPALETTE, freed with DeleteObject
//   FontHandle, BrushHandle, PenHandle, BitmapHandle, RegionHandle   the aliases
//   MemoryDC       a DC from CreateCompatibleDC, freed with DeleteDC
//   WindowDC       a DC from GetDC(hwnd), given back with ReleaseDC
//   SelectGuard    selects an object into a DC and puts the previous one back
#pragma once

#include <windows.h>

#include <utility>

namespace vcl {

// An owned GDI object of type H (HFONT, HBRUSH, ...). The object must not be
// selected into any DC when the owner lets it go: GDI refuses to delete a
// selected object and the handle would leak.
template <typename H>
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(H handle) noexcept : handle_(handle) {}
    ~GdiObject() { Reset(); }
    GdiObject(GdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    GdiObject& operator=(GdiObject&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    H Get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }
    // Gives up ownership without deleting.
    H Release() noexcept { return std::exchange(handle_, nullptr); }
    // Deletes the current object and takes `handle` instead.
    void Reset(H handle = nullptr) noexcept
    {
        H old = std::exchange(handle_, handle);
        if (old)
            DeleteObject(old);
    }

private:
    H handle_ = nullptr;
};

using FontHandle = GdiObject<HFONT>;
using BrushHandle = GdiObject<HBRUSH>;
using PenHandle = GdiObject<HPEN>;
using BitmapHandle = GdiObject<HBITMAP>;
using RegionHandle = GdiObject<HRGN>;
using PaletteHandle = GdiObject<HPALETTE>;

// A memory device context (CreateCompatibleDC), deleted with DeleteDC.
class MemoryDC {
public:
    MemoryDC() = default;
    // A memory DC compatible with `reference` (the screen when null).
    static MemoryDC CompatibleWith(HDC reference) noexcept { return MemoryDC(CreateCompatibleDC(reference)); }
    explicit MemoryDC(HDC dc) noexcept : dc_(dc) {}
    ~MemoryDC() { Reset(); }
    MemoryDC(MemoryDC&& other) noexcept : dc_(std::exchange(other.dc_, nullptr)) {}
    MemoryDC& operator=(MemoryDC&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.dc_, nullptr));
        return *this;
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

    HDC Get() const noexcept { return dc_; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }
    void Reset(HDC dc = nullptr) noexcept
    {
        HDC old = std::exchange(dc_, dc);
        if (old)
            DeleteDC(old);
    }

private:
    HDC dc_ = nullptr;
};

// The DC of a window (GetDC), given back with ReleaseDC. A null window gives
// the screen's DC.
class WindowDC {
public:
    WindowDC() = default;
    explicit WindowDC(HWND hwnd) noexcept : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
    ~WindowDC() { Reset(); }
    WindowDC(WindowDC&& other) noexcept
        : hwnd_(std::exchange(other.hwnd_, nullptr)), dc_(std::exchange(other.dc_, nullptr))
    {}
    WindowDC& operator=(WindowDC&& other) noexcept
    {
        if (this != &other) {
            Reset();
            hwnd_ = std::exchange(other.hwnd_, nullptr);
            dc_ = std::exchange(other.dc_, nullptr);
        }
        return *this;
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    HDC Get() const noexcept { return dc_; }
    HWND Window() const noexcept { return hwnd_; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }
    void Reset() noexcept
    {
        if (dc_)
            ReleaseDC(hwnd_, dc_);
        dc_ = nullptr;
        hwnd_ = nullptr;
    }

private:
    HWND hwnd_ = nullptr;
    HDC dc_ = nullptr;
};

// Selects `object` into `dc` for the guard's lifetime and then selects the
// previous object back, so the object can be deleted afterwards.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(dc && object ? SelectObject(dc, object) : nullptr)
    {}
    ~SelectGuard()
    {
        if (dc_ && previous_ && previous_ != HGDI_ERROR)
            SelectObject(dc_, previous_);
    }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;

    // False when the object could not be selected (for instance a bitmap that
    // is already selected into another DC).
    bool Selected() const noexcept { return previous_ && previous_ != HGDI_ERROR; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace vcl
