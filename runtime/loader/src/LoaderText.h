// Text helpers of the loader, which links no C++ run-time library:
//   WideText       a growable UTF-16 string on the process heap
//   AnsiToWide     8-bit archive text (Windows ANSI code page) to UTF-16
//   AsciiEqualNoCase  case-blind compare of ASCII words (locale-free)
#pragma once

#include <windows.h>

#include <cstddef>

namespace loader {

// Allocation failures end the process at once: a stub this small has no way
// to report them and nothing to save.
void* HeapGet(std::size_t bytes);
void HeapPut(void* p);

class WideText {
public:
    WideText() = default;
    ~WideText();
    WideText(const WideText&) = delete;
    WideText& operator=(const WideText&) = delete;

    WideText& Append(const wchar_t* text, std::size_t length);
    WideText& Append(const wchar_t* text);
    WideText& Append(const WideText& text) { return Append(text.Data(), text.Size()); }
    WideText& Append(wchar_t c) { return Append(&c, 1); }
    // ASCII text; the loader keeps its messages narrow to stay small.
    WideText& Append(const char* ascii);
    WideText& AppendNumber(unsigned value);
    void Clear() { Truncate(0); }
    void Truncate(std::size_t length);

    // Always a valid zero-terminated string, also when empty.
    const wchar_t* Data() const { return data_ ? data_ : L""; }
    // Writable buffer, zero-terminated, for calls that want a mutable string.
    wchar_t* MutableData();
    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

private:
    void Reserve(std::size_t capacity);

    wchar_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Appends `length` bytes of ANSI text to `out`.
void AppendAnsi(WideText& out, const char* text, std::size_t length);

// Compares `text` with the lower-case ASCII word `lowerWord` without regard
// to case. ASCII only on purpose: a locale's rules (the Turkish dotless i)
// must not decide whether "*quiet" is recognised.
bool AsciiEqualNoCase(const wchar_t* text, std::size_t length, const char* lowerWord);

}  // namespace loader
