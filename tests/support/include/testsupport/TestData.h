// The committed test files (tests/data), for native and Windows tests alike.
//   DataPath   the full path of one of them
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace testsupport {

// The full path of `name` in the test data folder. Windows tests get a path
// with backslashes only, as a user would type it (Wine shows the Linux root
// as drive Z:), so programs that compare paths see no mixed separators.
inline std::string DataPath(std::string_view name)
{
    std::string path = std::string(LUMORA_TEST_DATA) + "/" + std::string(name);
#ifdef _WIN32
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    return path;
}

}  // namespace testsupport
