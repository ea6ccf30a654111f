// The main window carries the install driver, which reads the program's
// command line when the window is made and refuses every switch that is not
// its own. A test program's own switches (--gtest_filter=...) are not the
// maker's: the windows made in a test see a command line without parameters,
// as the maker started plainly does.
#include <vcl/CommandLine.h>

#include <string>

namespace {

const bool plainCommandLine = [] {
    vcl::SetCommandLineForTests(std::string("\"Lumora20.exe\""));
    return true;
}();

}  // namespace
