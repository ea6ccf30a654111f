// MakerResources.h - the programs and pictures the maker carries.
//   ProgramResource   the bytes of an RCDATA resource of the running program
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace maker {

// The bytes of the RCDATA resource `name` ("PROGRAM1" to "PROGRAM6") of the
// running program; they stay valid while the program runs. A missing
// resource throws rtl::Exception naming it.
std::span<const std::uint8_t> ProgramResource(std::string_view name);

}  // namespace maker
