// Writing and starting the cleanup batch (CleanupBatch.h) on Windows.
//
//   CleanupPlaces           this system's temporary folders and system folder
//   WriteCleanupBatch       plans and writes the batch for a program
//   WriteCleanupBatchFile   writes a planned batch under a fresh name
//   StartCleanupBatch       starts a batch hidden, without waiting
//   SystemTempPath, AdminTempPath
//
// A program with administrator rights writes its batch where no other
// account can change or replace it before it runs: a new file "bat….bat" in
// Windows' own temporary folder, with rights for SYSTEM and Administrators
// only (vcl/ProtectedFolder.h). Without those rights the batch runs with the
// user's own rights and goes to the user's temporary folder.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kit/CleanupBatch.h"

namespace kit {

// The user's temporary folder, Windows' own and the system folder.
TCleanupPlaces CleanupPlaces();

// Plans the batch for the program at ProgramPath and writes it under a fresh
// name. Nothing is written, and nothing returned, when the program's folder
// is one the cleanup must not touch or the batch cannot be written.
std::optional<std::string> WriteCleanupBatch(std::string_view ProgramPath, std::span<const std::string> PresetupFiles);

// Makes the batch's file under a fresh name (where the paragraph above says),
// sets Batch.BatchPath to it and writes the text in the console's (OEM) code
// page, which is how the command interpreter reads it. False, and no file,
// when it cannot be made or written, or when a path has no exact form in that
// code page: a batch that named a file wrongly might delete another one.
bool WriteCleanupBatchFile(TCleanupBatch& Batch);

// Starts the system's command interpreter on the batch, hidden, in the
// system folder, without the commands the registry may have it run first
// and without this program's standard handles, and does not wait. False
// when it cannot start.
bool StartCleanupBatch(std::string_view BatchPath);

// The system's temporary folder for this user, with its trailing backslash.
std::string SystemTempPath();

// Windows' own temporary folder, with its trailing backslash.
std::string AdminTempPath();

}  // namespace kit
