// What the maker tells the user about the user's own files.
#include "maker/FileMessages.h"

#include <project/ProjectRecord.h>

#include <rtl/AnsiText.h>

namespace maker {

namespace {

constexpr std::string_view kChooseAnotherFolder = "\r\nPlease choose another folder for the result on Step 3.";

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The system's text without the period and line break it ends with.
std::string Reason(std::string_view reason)
{
    while (!reason.empty() && (reason.back() == '.' || static_cast<unsigned char>(reason.back()) <= 32))
        reason.remove_suffix(1);
    return std::string(reason);
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\r\n" + line;
    return text;
}

}  // namespace

std::string PathsNotKeptMessage(std::string_view lead, const std::vector<std::string>& paths)
{
    std::vector<std::string> lines;
    for (const std::string& path : paths) {
        if (!rtl::IsAnsiRepresentable(path))
            lines.push_back(path + "  (characters a project file cannot store)");
        else
            lines.push_back(path + "  (" + std::to_string(rtl::Utf8ToAnsi(path).size()) + " characters)");
    }
    return std::string(lead) + "\r\nA project file keeps the path of each file whole in at most " +
           std::to_string(project::kPicturePathCapacity) +
           " characters of Western European letters, and these paths do not fit:\r\n" + Lines(lines) +
           "\r\n\r\nMove these files to a folder with a shorter path, choose them again from there, and save again.";
}

std::string ProjectNotSavedLead(std::string_view title)
{
    return "The project " + Quoted(title) + " was not saved.";
}

std::string CreatedNotSavedLead(std::string_view title)
{
    return "The screen saver was created, but its project " + Quoted(title) + " was not saved.";
}

std::string MissingPicturesMessage(const std::vector<std::string>& pictures)
{
    return std::string(pictures.size() == 1 ? "This picture cannot be found:" : "These pictures cannot be found:") +
           "\r\n" + Lines(pictures) +
           "\r\n\r\nThe screen saver was not created. Put the files back, or delete them from the list on Step 1.";
}

std::string MissingSoundQuestion(std::string_view sound)
{
    return "The sound file " + Quoted(sound) + " cannot be found.\r\nCreate the screen saver without sound?";
}

std::string ReplaceResultQuestion(std::string_view resultFile)
{
    return "The file " + std::string(resultFile) + " already exists.\r\nDo you want to replace it?";
}

std::string ResultFolderMissingMessage(std::string_view folder)
{
    return "The screen saver cannot be created in the folder " + Quoted(folder) +
           ", because that folder does not exist." + std::string(kChooseAnotherFolder);
}

std::string ResultFolderNotWritableMessage(std::string_view folder, std::string_view reason)
{
    return "The screen saver cannot be created in the folder " + Quoted(folder) +
           ", because that folder cannot be written (" + Reason(reason) + ")." + std::string(kChooseAnotherFolder);
}

std::string ResultNotWrittenMessage(std::string_view resultFile, std::string_view reason)
{
    return "The screen saver could not be written to " + Quoted(resultFile) + " (" + Reason(reason) + ").";
}

std::string ForeignProjectFolderMessage(std::string_view folder)
{
    return "The project cannot be saved in the folder " + Quoted(folder) +
           ", because another user of this computer made that folder and could change what is saved there. Please "
           "choose another title.";
}

std::string BuildFolderNotMadeMessage(std::string_view buildFolder, std::string_view reason)
{
    return "The screen saver cannot be created, because no folder for its files can be made in the build folder " +
           Quoted(buildFolder) + " (" + Reason(reason) +
           "). An administrator can give that folder its rights again by installing Lumora again.";
}

}  // namespace maker
