// The standard exception classes with a message (std::logic_error,
// std::runtime_error and their children), for the Windows programs.
//
// The static C++ run-time keeps their message in a copy-on-write string of
// its older string ABI, so the first program that throws one of them (every
// std::vector and std::string can) pulls that whole string implementation in:
// about 45 KB of code per program, which the mingw linker cannot drop because
// it keeps every function that has unwind data. Here the message is a
// reference-counted block of our own in the same one-pointer slot, and this
// file defines every out-of-line member of the classes (and so their virtual
// tables and type information), so that the run-time's own definitions are
// never linked. If any part of the run-time ever needed one of its
// definitions that is missing here, the program would fail to link with a
// duplicate definition, never run with two.
//
// Copying an exception never throws (the standard wants that; the count is
// shared instead), and the count is atomic: a std::exception_ptr may hand one
// exception object to another thread.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace {

struct SharedMessage {
    std::atomic<long> references;
    char text[1];
};

SharedMessage* MessageOf(const char* text) noexcept
{
    return reinterpret_cast<SharedMessage*>(const_cast<char*>(text) - offsetof(SharedMessage, text));
}

const char* NewMessage(const char* text, std::size_t length)
{
    void* memory = std::malloc(offsetof(SharedMessage, text) + length + 1);
    if (!memory)
        throw std::bad_alloc();
    auto* message = new (memory) SharedMessage;
    message->references.store(1, std::memory_order_relaxed);
    std::memcpy(message->text, text, length);
    message->text[length] = '\0';
    return message->text;
}

const char* Share(const char* text) noexcept
{
    if (text)
        MessageOf(text)->references.fetch_add(1, std::memory_order_relaxed);
    return text;
}

void Release(const char* text) noexcept
{
    if (text && MessageOf(text)->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        SharedMessage* message = MessageOf(text);
        message->~SharedMessage();
        std::free(message);
    }
}

}  // namespace

namespace std {

__cow_string::__cow_string() : _M_p(nullptr) {}
__cow_string::__cow_string(const std::string& text) : _M_p(NewMessage(text.data(), text.size())) {}
__cow_string::__cow_string(const char* text, size_t length) : _M_p(NewMessage(text, length)) {}
__cow_string::__cow_string(const __cow_string& other) noexcept : _M_p(Share(other._M_p)) {}
__cow_string::__cow_string(__cow_string&& other) noexcept : _M_p(other._M_p) { other._M_p = nullptr; }
__cow_string::~__cow_string() { Release(_M_p); }

__cow_string& __cow_string::operator=(const __cow_string& other) noexcept
{
    const char* shared = Share(other._M_p);
    Release(_M_p);
    _M_p = shared;
    return *this;
}

__cow_string& __cow_string::operator=(__cow_string&& other) noexcept
{
    if (this != &other) {
        Release(_M_p);
        _M_p = other._M_p;
        other._M_p = nullptr;
    }
    return *this;
}

// The two roots own the message; a moved-from exception says "".
#define LUMORA_MESSAGE_ROOT(Class)                                                                                     \
    Class::Class(const string& message) : _M_msg(message) {}                                                           \
    Class::Class(const char* message) : _M_msg(message, std::strlen(message)) {}                                      \
    Class::Class(const Class& other) noexcept : exception(other), _M_msg(other._M_msg) {}                              \
    Class::Class(Class&& other) noexcept : exception(other), _M_msg(std::move(other._M_msg)) {}                        \
    Class& Class::operator=(const Class& other) noexcept                                                               \
    {                                                                                                                  \
        _M_msg = other._M_msg;                                                                                         \
        return *this;                                                                                                  \
    }                                                                                                                  \
    Class& Class::operator=(Class&& other) noexcept                                                                    \
    {                                                                                                                  \
        _M_msg = std::move(other._M_msg);                                                                              \
        return *this;                                                                                                  \
    }                                                                                                                  \
    Class::~Class() noexcept {}                                                                                        \
    const char* Class::what() const noexcept { return _M_msg._M_p ? _M_msg._M_p : ""; }

#define LUMORA_MESSAGE_CHILD(Class, Root)                                                                              \
    Class::Class(const string& message) : Root(message) {}                                                             \
    Class::Class(const char* message) : Root(message) {}                                                               \
    Class::~Class() noexcept {}

LUMORA_MESSAGE_ROOT(logic_error)
LUMORA_MESSAGE_CHILD(domain_error, logic_error)
LUMORA_MESSAGE_CHILD(invalid_argument, logic_error)
LUMORA_MESSAGE_CHILD(length_error, logic_error)
LUMORA_MESSAGE_CHILD(out_of_range, logic_error)

LUMORA_MESSAGE_ROOT(runtime_error)
LUMORA_MESSAGE_CHILD(range_error, runtime_error)
LUMORA_MESSAGE_CHILD(overflow_error, runtime_error)
LUMORA_MESSAGE_CHILD(underflow_error, runtime_error)

#undef LUMORA_MESSAGE_ROOT
#undef LUMORA_MESSAGE_CHILD

}  // namespace std
