// Exception classes of the run-time layer and the message formatter.
//   FormatArg, Format      - printf-like formatting that checks its arguments
//   Exception              - base of every error the system reports (UTF-8 text)
//   EAbort                 - silent cancellation: handlers skip it without a message
//   EConvertError          - text/number/date conversion and formatting errors
//   EStreamError, EReadError, EWriteError, EFileStreamError, EFOpenError, EFCreateError
//   EListError, EStringListError, EComponentError
#pragma once

#include <concepts>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

namespace rtl {

// The text of Format's directive f, n, e or g (`type`) for `v`, with the
// directive's precision (negative: none given).
std::string FormatFloatText(char type, int precision, double v);

// One argument of Format: a string, a signed or unsigned 64-bit integer or a
// double. Built implicitly from the usual types so calls read naturally:
//   rtl::Format("%s has %d items", {name, count})
// A double brings the formatter of its directives with it.
class FormatArg {
public:
    enum class Kind { String, Signed, Unsigned, Double };

    FormatArg(std::string_view s) : kind_(Kind::String), text_(s) {}
    FormatArg(const std::string& s) : kind_(Kind::String), text_(s) {}
    FormatArg(const char* s) : kind_(Kind::String), text_(s ? std::string_view(s) : std::string_view()) {}
    template <std::signed_integral T>
    FormatArg(T v) : kind_(Kind::Signed), signed_(static_cast<std::int64_t>(v))
    {}
    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>) FormatArg(T v) : kind_(Kind::Unsigned), unsigned_(static_cast<std::uint64_t>(v)) {}
    template <std::floating_point T>
    FormatArg(T v) : kind_(Kind::Double), double_(static_cast<double>(v)), floatText_(&FormatFloatText)
    {}

    Kind kind() const noexcept { return kind_; }
    std::string_view text() const noexcept { return text_; }
    std::int64_t signedValue() const noexcept { return signed_; }
    std::uint64_t unsignedValue() const noexcept { return unsigned_; }
    double doubleValue() const noexcept { return double_; }
    using TFloatText = std::string (*)(char type, int precision, double v);
    TFloatText floatText() const noexcept { return floatText_; }

private:
    Kind kind_;
    std::string_view text_;  // valid for the duration of the Format call
    std::int64_t signed_ = 0;
    std::uint64_t unsigned_ = 0;
    double double_ = 0.0;
    TFloatText floatText_ = nullptr;
};

// Formats `tmpl` with the classic directives:
//   %[index:][-][width][.precision]type   with type one of  s d u x f g e n  and %%
//   s: string (precision = max characters)   d: signed/unsigned integer
//   u: unsigned (a negative value is an error)   x: upper-case hex
//   f: fixed, 2 decimals unless a precision is given   e: scientific
//   g: general (shortest form, 15 significant digits)   n: like f with thousands separators
// The decimal separator is always '.', whatever the machine's locale.
// Too few arguments, an argument of the wrong kind or an unknown directive
// throws EConvertError naming the template. Extra arguments are ignored.
std::string Format(std::string_view tmpl, std::initializer_list<FormatArg> args);

class Exception : public std::exception {
public:
    Exception() = default;
    explicit Exception(std::string message) : message_(std::move(message)) {}
    // Formats the message; a bad template throws EConvertError instead.
    Exception(std::string_view tmpl, std::initializer_list<FormatArg> args) : message_(Format(tmpl, args)) {}

    const std::string& Message() const noexcept { return message_; }
    void SetMessage(std::string message) { message_ = std::move(message); }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// Cancels the current operation without a message: exception handlers that
// report errors to the user skip it.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
    using Exception::Exception;
};

// Throws EAbort.
[[noreturn]] void Abort();

class EConvertError : public Exception {
    using Exception::Exception;
};

class EStreamError : public Exception {
    using Exception::Exception;
};
class EReadError : public EStreamError {
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
    using EStreamError::EStreamError;
};
// A file stream that cannot be opened (EFOpenError) or created (EFCreateError);
// catch EFileStreamError for both.
class EFileStreamError : public EStreamError {
    using EStreamError::EStreamError;
};
class EFOpenError : public EFileStreamError {
    using EFileStreamError::EFileStreamError;
};
class EFCreateError : public EFileStreamError {
    using EFileStreamError::EFileStreamError;
};

class EListError : public Exception {
    using Exception::Exception;
};
class EStringListError : public EListError {
    using EListError::EListError;
};
class EComponentError : public Exception {
    using Exception::Exception;
};

}  // namespace rtl
