// FileMessages.h - what the maker tells the user about the user's own files
// before it writes, or when Create cannot write its result.
//   PathsNotKeptMessage              the project was not saved: these paths do not fit
//   ProjectNotSavedLead, CreatedNotSavedLead   how that message begins on Save and after Create
//   MissingPicturesMessage           Create stops: these pictures are gone
//   MissingSoundQuestion             Create without the sound that is gone?
//   ReplaceResultQuestion            replace the file at the result path?
//   ResultFolderMissingMessage       the result's folder does not exist
//   ResultFolderNotWritableMessage   the result's folder cannot be written
//   ResultNotWrittenMessage          the result file could not be written
//   ForeignProjectFolderMessage      the project's folder is another user's
//   BuildFolderNotMadeMessage        Create cannot make its folder in the build folder
//
// Every message names the files as the user chose them, never a file the
// maker makes for itself. No Windows here: the texts are shared with tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace maker {

// `lead` (for example: The project "Sea" was not saved.), then why, each path
// on a line of its own with its reason (too long: its length in characters of
// the code page; or characters the code page lacks), and what to do.
std::string PathsNotKeptMessage(std::string_view lead, const std::vector<std::string>& paths);
// The project "t" was not saved.
std::string ProjectNotSavedLead(std::string_view title);
// The screen saver was created, but its project "t" was not saved.
std::string CreatedNotSavedLead(std::string_view title);

std::string MissingPicturesMessage(const std::vector<std::string>& pictures);
std::string MissingSoundQuestion(std::string_view sound);
std::string ReplaceResultQuestion(std::string_view resultFile);

std::string ResultFolderMissingMessage(std::string_view folder);
// `reason`: the system's text, as it comes (a final period or line break is dropped).
std::string ResultFolderNotWritableMessage(std::string_view folder, std::string_view reason);
std::string ResultNotWrittenMessage(std::string_view resultFile, std::string_view reason);

// The project's folder (named by its title) was made by another user of the
// computer, who could change what is saved in it.
std::string ForeignProjectFolderMessage(std::string_view folder);

// Create found no folder to build in below the shared build folder
// `buildFolder` and could make none (`reason`: the system's text).
std::string BuildFolderNotMadeMessage(std::string_view buildFolder, std::string_view reason);

}  // namespace maker
