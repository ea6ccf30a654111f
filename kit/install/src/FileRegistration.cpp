#include "kit/FileRegistration.h"

#include <stdexcept>

namespace kit {

namespace {
[[noreturn]] void NotYet() { throw std::logic_error("file registration is not available in this build"); }
}  // namespace

void RegisterHelpFile(std::string_view, std::string_view) { NotYet(); }
bool UpdateSharedDLLCount(const std::string&, std::string_view) { NotYet(); }
void RegisterActiveX(std::string_view, std::string_view, std::string_view, std::string_view) { NotYet(); }
void RegisterDLLServer(std::string_view, std::string_view, std::string_view) { NotYet(); }
void RegisterEXEServer(std::string_view, std::string_view, std::string_view) { NotYet(); }
bool IsOLESelfRegister(const std::string&) { return false; }

}  // namespace kit
