// Writing and starting the cleanup batch (CleanupBatch.h) on Windows.
//
//   WriteCleanupBatch       plans and writes the batch for a program
//   WriteCleanupBatchFile   writes a planned batch
//   StartCleanupBatch       starts a batch hidden, without waiting
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kit/CleanupBatch.h"

namespace kit {

// Plans the batch for the program at ProgramPath against the system's
// temporary folder and writes it there under a fresh name ("bat….bat").
// Nothing is written, and nothing returned, when the program's folder is one
// the cleanup must not touch or the batch cannot be written.
std::optional<std::string> WriteCleanupBatch(std::string_view ProgramPath, std::span<const std::string> PresetupFiles);

// Writes the batch's text to Batch.BatchPath in the console's (OEM) code
// page, which is how the command interpreter reads it. False, and no file,
// when a path has no exact form in that code page: a batch that named a file
// wrongly might delete another one.
bool WriteCleanupBatchFile(const TCleanupBatch& Batch);

// Starts the system's command interpreter on the batch, hidden, in the
// batch's folder, and does not wait. False when it cannot start.
bool StartCleanupBatch(std::string_view BatchPath);

// The system's temporary folder, with its trailing backslash.
std::string SystemTempPath();

}  // namespace kit
