// Carries out a removal plan on this machine. Each action that fails adds a
// line, in the user's words, to the list returned; the other actions still
// run. A file already gone counts as removed. The uninstaller's own file is
// handed to ownFile, whose Start the caller runs just before the program ends.
// The screensaver setting cleared is the desktop's account's (the one
// GatherFacts read).
#pragma once

#include "OwnFileRemoval.h"
#include "uninstaller/RemovalPlan.h"

#include <vcl/DesktopAccount.h>

#include <string>
#include <vector>

namespace uninstaller {

std::vector<std::string> ApplyPlan(const std::vector<Action>& plan, const std::string& productName,
                                   TOwnFileRemoval& ownFile, const vcl::TDesktopAccount& desktop);

}  // namespace uninstaller
