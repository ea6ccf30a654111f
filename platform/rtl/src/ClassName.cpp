#include "rtl/ClassName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace rtl {

std::string ClassNameOf(const std::type_info& Type)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(Type.name(), nullptr, nullptr, &status), &std::free);
    std::string_view name = (status == 0 && demangled) ? std::string_view(demangled.get()) : Type.name();
    // "kit::TFoo<int>" -> "TFoo": template arguments first, then the scopes.
    if (const auto angle = name.find('<'); angle != std::string_view::npos)
        name = name.substr(0, angle);
    if (const auto colons = name.rfind("::"); colons != std::string_view::npos)
        name = name.substr(colons + 2);
    return std::string(name);
}

}  // namespace rtl
