// std::filesystem paths from and to UTF-8 text, for tests and tools. The
// shipped programs use the routines of FileUtils.h instead: the C++ file
// system library brings the whole locale machinery into a program.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace rtl {

// A filesystem path from UTF-8 text, correct on Windows for any character.
std::filesystem::path Utf8Path(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);

}  // namespace rtl
