// File name routines on UTF-8 paths (the file system calls are in
// system/FileSystem_*.cpp).
#include "rtl/FileUtils.h"

#include <chrono>
#include <utility>

namespace rtl {

namespace {

// Both slash kinds count as folder delimiters.
bool IsDelimiter(char c) noexcept { return c == '\\' || c == '/'; }

// Index just past the last folder delimiter or drive colon (0 when none).
std::size_t NameStart(std::string_view f) noexcept
{
    // Example: "C:\dir\a.txt" gives 7, "C:a.txt" gives 2, "a.txt" gives 0.
    std::size_t i = f.size();
    while (i > 0 && !IsDelimiter(f[i - 1]) && f[i - 1] != ':')
        --i;
    return i;
}

}  // namespace

std::string ExtractFilePath(std::string_view fileName) { return std::string(fileName.substr(0, NameStart(fileName))); }

std::string ExtractFileDir(std::string_view fileName)
{
    std::size_t i = NameStart(fileName);
    // Keep the delimiter of a root ("C:\", "\") so the result still names it.
    if (i > 0 && IsDelimiter(fileName[i - 1]) && i > 1 && fileName[i - 2] != ':' && !IsDelimiter(fileName[i - 2]))
        --i;
    return std::string(fileName.substr(0, i));
}

std::string ExtractFileName(std::string_view fileName) { return std::string(fileName.substr(NameStart(fileName))); }

std::string ExtractFileExt(std::string_view fileName)
{
    std::string_view name = fileName.substr(NameStart(fileName));
    // The dot is sought only in the name part, so "a.b\c" has no extension; the result keeps the
    // dot, and "x.tar.gz" gives ".gz".
    auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string ChangeFileExt(std::string_view fileName, std::string_view extension)
{
    std::size_t start = NameStart(fileName);
    auto dot = fileName.substr(start).rfind('.');
    // Only the last extension is replaced; `extension` is appended as given, so it carries its own
    // dot, and an empty one just strips the old extension.
    std::string r(dot == std::string_view::npos ? fileName : fileName.substr(0, start + dot));
    r.append(extension);
    return r;
}

std::string IncludeTrailingPathDelimiter(std::string_view path)
{
    std::string r(path);
    // An empty path becomes "\".
    if (r.empty() || !IsDelimiter(r.back()))
        r.push_back('\\');
    return r;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path)
{
    std::string r(path);
    if (!r.empty() && IsDelimiter(r.back()))
        r.pop_back();
    return r;
}

std::vector<std::string> MissingFolders(std::string_view dirName)
{
    std::vector<std::string> missing;
    // Collected deepest first, up to the first folder that exists.
    for (std::string folder = ExcludeTrailingPathDelimiter(dirName); !folder.empty() && !DirectoryExists(folder);) {
        missing.push_back(folder);
        std::string parent = ExtractFileDir(folder);
        // ExtractFileDir stops shrinking at a root: "C:" gives "C:" again, so the walk ends
        // instead of looping.
        if (parent.size() >= folder.size())
            break;
        folder = std::move(parent);
    }
    return missing;
}

std::string TemporaryNameBeside(std::string_view fileName)
{
    const std::string folder = ExtractFilePath(fileName);
    const std::string name = ExtractFileName(fileName);
    // The clock count only spreads starting points; each attempt adds one until a name is neither
    // a file nor a folder, such as "C:\d\~a.txt.12345.tmp". Nothing is created here.
    const auto tick = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (std::uint64_t attempt = 0;; ++attempt) {
        const std::string candidate =
            folder + "~" + name + "." + std::to_string((tick + attempt) % 1000000007u) + ".tmp";
        if (!FileExists(candidate) && !DirectoryExists(candidate))
            return candidate;
    }
}

}  // namespace rtl
