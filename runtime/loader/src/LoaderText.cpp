/*
 * Implements the heap-backed UTF-16 string and the text helpers with only Win32 heap and
 * conversion calls. Every allocation goes through HeapGet, which ends the process on failure, so
 * callers never check for null. WideText writes a terminator after each growth, append or
 * shortening.
 */
#include "LoaderText.h"

namespace loader {

void* HeapGet(std::size_t bytes)
{
    // Zero-byte requests are rounded up to one byte, so a successful call always yields a non-null
    // block.
    void* p = HeapAlloc(GetProcessHeap(), 0, bytes ? bytes : 1);
    if (!p)
        ExitProcess(1);
    return p;
}

void HeapPut(void* p)
{
    if (p)
        HeapFree(GetProcessHeap(), 0, p);
}

WideText::~WideText() { HeapPut(data_); }

void WideText::Reserve(std::size_t capacity)
{
    if (capacity <= capacity_)
        return;
    // Capacity doubles, but never below the request or 64: capacity 64 asked for 70 becomes 128,
    // and a first request of 5 gets 64.
    std::size_t grown = capacity_ * 2;
    if (grown < capacity)
        grown = capacity;
    if (grown < 64)
        grown = 64;
    // The extra slot holds the terminator, so data_[capacity_] is always writable.
    auto* fresh = static_cast<wchar_t*>(HeapGet((grown + 1) * sizeof(wchar_t)));
    for (std::size_t i = 0; i < size_; ++i)
        fresh[i] = data_[i];
    fresh[size_] = 0;
    HeapPut(data_);
    data_ = fresh;
    capacity_ = grown;
}

WideText& WideText::Append(const wchar_t* text, std::size_t length)
{
    Reserve(size_ + length);
    for (std::size_t i = 0; i < length; ++i)
        data_[size_ + i] = text[i];
    size_ += length;
    data_[size_] = 0;
    return *this;
}

WideText& WideText::Append(const wchar_t* text)
{
    std::size_t n = 0;
    while (text[n])
        ++n;
    return Append(text, n);
}

WideText& WideText::Append(const char* ascii)
{
    // Each byte is widened unchanged, so bytes above 127 become the code points U+0080 to U+00FF
    // rather than code-page characters.
    while (*ascii)
        Append(static_cast<wchar_t>(static_cast<unsigned char>(*ascii++)));
    return *this;
}

WideText& WideText::AppendNumber(unsigned value)
{
    // Digits fill from the end: 305 leaves '3','0','5' in the last three slots, and twelve slots
    // hold any 32-bit value.
    wchar_t digits[12];
    std::size_t n = 0;
    do {
        digits[sizeof digits / sizeof *digits - 1 - n++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value);
    return Append(digits + sizeof digits / sizeof *digits - n, n);
}

void WideText::Truncate(std::size_t length)
{
    if (length < size_) {
        size_ = length;
        data_[size_] = 0;
    }
}

wchar_t* WideText::MutableData()
{
    Reserve(size_);
    return data_;
}

void AppendAnsi(WideText& out, const char* text, std::size_t length)
{
    if (length == 0)
        return;
    // The first call only measures the UTF-16 length and the second fills a buffer of exactly that
    // size. The length is explicit, so no terminator is converted.
    int n = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
    if (n <= 0)
        return;
    auto* wide = static_cast<wchar_t*>(HeapGet(static_cast<std::size_t>(n) * sizeof(wchar_t)));
    MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide, n);
    out.Append(wide, static_cast<std::size_t>(n));
    HeapPut(wide);
}

bool AsciiEqualNoCase(const wchar_t* text, std::size_t length, const char* lowerWord)
{
    std::size_t i = 0;
    for (; i < length && lowerWord[i]; ++i) {
        wchar_t c = text[i];
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != static_cast<unsigned char>(lowerWord[i]))
            return false;
    }
    // Both strings must end together, so "qui" against "quiet" is false.
    return i == length && lowerWord[i] == 0;
}

}  // namespace loader
