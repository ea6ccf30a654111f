// Reading the maker's own resources.
#include <maker/MakerResources.h>
#include <maker/PackedProgram.h>

#include <rtl/Exception.h>
#include <rtl/Unicode.h>

#include <windows.h>

#include <string>

namespace maker {

// Finds the named raw-data resource in the running program's own module and returns a view of its
// bytes without copying them; a missing resource throws instead of returning an empty span.
std::span<const std::uint8_t> ProgramResource(std::string_view name)
{
    const std::wstring wideName = rtl::Utf8ToWide(name);
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(module, wideName.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    // Each call runs only when the one before succeeded, so a failure at any step ends in the same
    // null and the same exception.
    HGLOBAL loaded = info ? LoadResource(module, info) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        throw rtl::Exception("The program's resource " + std::string(name) + " is missing");
    return {static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(SizeofResource(module, info))};
}

// The resource's bytes are unpacked into a vector the caller owns.
std::vector<std::uint8_t> UnpackedProgram(std::string_view name) { return UnpackProgram(ProgramResource(name), name); }

}  // namespace maker
