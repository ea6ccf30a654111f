#include "kit/TranslateText.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "kit/cmp_TTranslator.h"

namespace kit {
namespace {

// One argument use of a template: the argument's index and the directive letter.
using TPlaceholder = std::pair<std::size_t, char>;

// The argument uses of Tmpl, read with rtl::Format's grammar
// (%[index:][-][width][.precision]type, "%%" for a percent sign), sorted and
// without repeats; nullopt for a template Format would refuse.
std::optional<std::vector<TPlaceholder>> Placeholders(std::string_view Tmpl)
{
    std::vector<TPlaceholder> uses;
    std::size_t next = 0;
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t start = i;
        std::size_t value = 0;
        while (i < Tmpl.size() && Tmpl[i] >= '0' && Tmpl[i] <= '9' && i - start < 9)
            value = value * 10 + static_cast<std::size_t>(Tmpl[i++] - '0');
        return std::pair<bool, std::size_t>(i > start, value);
    };
    while (i < Tmpl.size()) {
        if (Tmpl[i++] != '%')
            continue;
        if (i < Tmpl.size() && Tmpl[i] == '%') {
            ++i;
            continue;
        }
        const std::size_t save = i;
        if (const auto [any, index] = digits(); any && i < Tmpl.size() && Tmpl[i] == ':') {
            next = index;
            ++i;
        } else {
            i = save;
        }
        if (i < Tmpl.size() && Tmpl[i] == '-')
            ++i;
        digits();
        if (i < Tmpl.size() && Tmpl[i] == '.') {
            ++i;
            if (!digits().first)
                return std::nullopt;
        }
        if (i >= Tmpl.size())
            return std::nullopt;
        const char type = static_cast<char>(Tmpl[i++] | 0x20);
        if (std::string_view("sduxfegn").find(type) == std::string_view::npos)
            return std::nullopt;
        uses.emplace_back(next++, type);
    }
    std::sort(uses.begin(), uses.end());
    uses.erase(std::unique(uses.begin(), uses.end()), uses.end());
    return uses;
}

}  // namespace

std::string TranslateText(std::string_view Text)
{
    if (const TTranslator* translator = CurrentTranslator())
        return translator->TranslateString(trlEnglish, Text);
    return std::string(Text);
}

bool SamePlaceholders(std::string_view A, std::string_view B)
{
    const auto a = Placeholders(A);
    const auto b = Placeholders(B);
    return a && b && *a == *b;
}

std::string FormatTranslated(std::string_view Fmt, std::initializer_list<rtl::FormatArg> Args)
{
    const std::string translated = TranslateText(Fmt);
    if (translated != Fmt && SamePlaceholders(translated, Fmt)) {
        try {
            return rtl::Format(translated, Args);
        } catch (const rtl::EConvertError&) {
            // Both templates take the same arguments, so the English one
            // fails too and reports the caller's fault below.
        }
    }
    return rtl::Format(Fmt, Args);
}

}  // namespace kit
