// MakerResources.h - the programs and pictures the maker carries.
//   ProgramResource   the bytes of an RCDATA resource of the running program
//   UnpackedProgram   a program the maker carries packed, unpacked
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace maker {

// The bytes, as stored, of the RCDATA resource `name` ("PROGRAM1" to
// "PROGRAM6") of the running program; they stay valid while the program
// runs. A missing resource throws rtl::Exception naming it.
std::span<const std::uint8_t> ProgramResource(std::string_view name);

// The program in the packed resource `name` ("PROGRAM1" to "PROGRAM5"), as
// UnpackProgram gives it. A missing or damaged resource throws rtl::Exception
// naming it.
std::vector<std::uint8_t> UnpackedProgram(std::string_view name);

}  // namespace maker
