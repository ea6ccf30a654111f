// A class's name from its run-time type information. The type's name is read
// directly in the compiler's mangled form (the Itanium C++ ABI, which both
// GCC targets use): a full demangler would be 45 KB in every program for the
// one word wanted here.
#include "rtl/ClassName.h"

#include <cctype>
#include <optional>
#include <string_view>

namespace rtl {

namespace {

// Reads the mangled name at `pos` and remembers the last unscoped name it
// passes, without its template arguments. Fails (nullopt) on anything that a
// class type's name does not hold.
class MangledClassName {
public:
    explicit MangledClassName(std::string_view mangled) : m_(mangled) {}

    std::optional<std::string_view> Read()
    {
        if (!Name() || pos_ != m_.size() || last_.empty())
            return std::nullopt;
        return last_;
    }

private:
    bool More() const { return pos_ < m_.size(); }
    char Peek() const { return m_[pos_]; }

    // <source-name> ::= <length> <identifier>
    bool SourceName(bool remember)
    {
        std::size_t length = 0;
        const std::size_t start = pos_;
        while (More() && std::isdigit(static_cast<unsigned char>(Peek())) && length < 4096)
            length = length * 10 + static_cast<std::size_t>(Peek() - '0'), ++pos_;
        if (pos_ == start || length == 0 || length > m_.size() - pos_)
            return false;
        if (remember)
            last_ = m_.substr(pos_, length);
        pos_ += length;
        return true;
    }

    // Moves past the next `c`; false when there is none.
    bool SkipPast(char c)
    {
        while (More() && Peek() != c)
            ++pos_;
        return More() && (++pos_, true);
    }

    // S_, S<seq-id>_ or one of the standard abbreviations (St, Sa, Ss, ...).
    bool Substitution()
    {
        ++pos_;  // 'S'
        if (!More())
            return false;
        if (Peek() == '_' || std::isdigit(static_cast<unsigned char>(Peek())) || std::isupper(static_cast<unsigned char>(Peek()))) {
            return SkipPast('_');
        }
        ++pos_;  // St, Sa, Sb, Ss, Si, So, Sd
        return true;
    }

    // Skips what lies up to the 'E' that closes the current level (template
    // arguments, a function's parameters), counting the levels it opens.
    bool SkipToClose()
    {
        int depth = 0;
        while (More()) {
            const char c = Peek();
            if (std::isdigit(static_cast<unsigned char>(c))) {
                if (!SourceName(false))
                    return false;
            } else if (c == 'S') {
                if (!Substitution())
                    return false;
            } else if (c == 'T') {
                // A template parameter: T_, T<n>_.
                if (!SkipPast('_'))
                    return false;
            } else if (c == 'L') {
                // A literal: its type, then a value whose digits are no length.
                if (!SkipPast('E'))
                    return false;
            } else if (c == 'N' || c == 'I' || c == 'X' || c == 'Z' || c == 'J') {
                ++depth, ++pos_;
            } else if (c == 'E') {
                ++pos_;
                if (depth-- == 0)
                    return true;
            } else {
                ++pos_;
            }
        }
        return false;
    }

    // <name>: nested, local, std:: or plain; template arguments skipped.
    bool Name()
    {
        if (!More())
            return false;
        if (Peek() == 'N') {
            ++pos_;
            while (More() && Peek() != 'E') {
                if (Peek() == 'K' || Peek() == 'V' || Peek() == 'r' || Peek() == 'R' || Peek() == 'O') {
                    ++pos_;  // a member function's qualifiers
                } else if (Peek() == 'I') {
                    ++pos_;
                    if (!SkipToClose())
                        return false;
                } else if (Peek() == 'S') {
                    if (!Substitution())
                        return false;
                } else if (!SourceName(true)) {
                    return false;
                }
            }
            return More() && (++pos_, true);
        }
        if (Peek() == 'Z') {
            // A class inside a function: the function's own name and
            // parameters, then the class's name and its discriminator.
            ++pos_;
            if (!Name() || !SkipToClose() || !Name())
                return false;
            if (More() && Peek() == '_')
                pos_ = m_.size();
            return true;
        }
        if (Peek() == 'S' && pos_ + 1 < m_.size() && m_[pos_ + 1] == 't')
            pos_ += 2;
        if (!SourceName(true))
            return false;
        if (More() && Peek() == 'I') {
            ++pos_;
            return SkipToClose();
        }
        return true;
    }

    std::string_view m_;
    std::size_t pos_ = 0;
    std::string_view last_;
};

}  // namespace

std::string ClassNameOf(const std::type_info& Type)
{
    const std::string_view mangled = Type.name();
    return std::string(MangledClassName(mangled).Read().value_or(mangled));
}

}  // namespace rtl
