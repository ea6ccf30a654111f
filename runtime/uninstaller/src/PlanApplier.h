// Carries out a removal plan on this machine. Each action that fails adds a
// line, in the user's words, to the list returned; the other actions still
// run. A file already gone counts as removed.
#pragma once

#include "uninstaller/RemovalPlan.h"

#include <string>
#include <vector>

namespace uninstaller {

std::vector<std::string> ApplyPlan(const std::vector<Action>& plan, const std::string& productName);

}  // namespace uninstaller
