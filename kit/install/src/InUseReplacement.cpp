#include "kit/InUseReplacement.h"

#include <stdexcept>

namespace kit {

TInUseOutcome ReplaceInUseFile(const std::string&, const std::string&, std::string_view)
{
    throw std::logic_error("in-use replacement is not available in this build");
}

}  // namespace kit
