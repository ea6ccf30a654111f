#include "kit/NetDownloadCheck.h"

#include <stdexcept>

namespace kit {

void VerifyNetDownload(const std::string&, std::string_view, const std::string&)
{
    throw std::logic_error("download checks are not available in this build");
}

}  // namespace kit
