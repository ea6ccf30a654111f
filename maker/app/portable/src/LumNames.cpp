// The maker's names and the title rule.
#include "maker/LumNames.h"

#include <kit/DeviceNames.h>

#include <rtl/FileUtils.h>
#include <rtl/StrUtils.h>

namespace maker {

std::string StripBlanks(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (static_cast<unsigned char>(c) > 32)
            result.push_back(c);
    return result;
}

namespace {

std::string UpperExtension(std::string_view path) { return rtl::UpperCase(rtl::ExtractFileExt(path)); }

}  // namespace

bool IsSupportedImage(std::string_view path)
{
    const std::string ext = UpperExtension(path);
    return ext == ".BMP" || ext == ".JPG" || ext == ".JPEG";
}

bool IsMp3Sound(std::string_view path) { return UpperExtension(path) == ".MP3"; }

std::string ProjectFolder(std::string_view title)
{
    // Windows drops blanks at the end of a folder's name when it makes the
    // folder; a path that keeps them names no folder at all.
    while (!title.empty() && title.back() == ' ')
        title.remove_suffix(1);
    return std::string(kRootFolder) + std::string(title);
}

std::string ProjectFilePath(std::string_view title)
{
    return ProjectFolder(title) + "\\" + std::string(title) + ".spr";
}

std::string ProjectResultPath(std::string_view title)
{
    return ProjectFolder(title) + "\\" + std::string(title) + ".exe";
}

std::string DefaultResultPath(std::string_view title)
{
    return StripBlanks(std::string(kDefaultResultFolder) + std::string(title) + ".exe");
}

std::optional<std::string> TitleNameProblem(std::string_view title)
{
    bool bad = StripBlanks(title).empty();
    for (char c : title) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
            c == '>' || c == '|')
            bad = true;
    }
    std::string_view trimmed = title;
    while (!trimmed.empty() && trimmed.back() == ' ')
        trimmed.remove_suffix(1);
    if (!trimmed.empty() && trimmed.back() == '.')
        bad = true;  // also "." and ".."
    if (kit::IsDeviceName(title) || rtl::SameText(rtl::Trim(title), "Work") ||
        rtl::SameText(rtl::Trim(title), "Result"))
        bad = true;
    if (!bad)
        return std::nullopt;
    std::string message(1, '"');
    message.append(title);
    message.append(
        "\" cannot be used as a screen saver title, because it names the project's folder and files.\r\n"
        "Do not use \\ / : * ? \" < > | or control characters, do not end the title with a dot, and do not use "
        "a device name such as CON or NUL or the names Work and Result.");
    return message;
}

bool ProjectFolderExists(std::string_view title) { return rtl::DirectoryExists(ProjectFolder(title)); }

std::vector<std::string> ProjectCompleteMessages(std::string_view title, int pictureCount, TProjectUse use)
{
    std::vector<std::string> messages;
    const bool promptIsTitle = use == TProjectUse::Create;
    if (title.empty() || (title == kTitlePrompt && !promptIsTitle))
        messages.emplace_back("You don't key in Title !!!");
    if (pictureCount <= 0)
        messages.emplace_back("You don't add resource files !!!");
    if (use == TProjectUse::Preview)
        return messages;
    if (messages.size() > 1)
        messages.resize(1);
    if (messages.empty())
        if (auto problem = TitleNameProblem(title))
            messages.push_back(std::move(*problem));
    return messages;
}

}  // namespace maker
