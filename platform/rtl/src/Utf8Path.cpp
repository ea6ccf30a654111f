// std::filesystem paths from and to UTF-8 text.
#include "rtl/Utf8Path.h"

#include "rtl/Unicode.h"

namespace rtl {

std::filesystem::path Utf8Path(std::string_view utf8)
{
#ifdef _WIN32
    return std::filesystem::path(Utf8ToWide(utf8));
#else
    return std::filesystem::path(std::string(utf8));
#endif
}

std::string PathToUtf8(const std::filesystem::path& path)
{
#ifdef _WIN32
    return WideToUtf8(path.native());
#else
    return path.native();
#endif
}

}  // namespace rtl
