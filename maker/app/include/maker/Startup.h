// Startup.h - the maker's main routine.
//   RunMaker   splash, main window, options dialog, then the message loop
#pragma once

namespace maker {

// Runs the maker until its main window closes; the program's exit code.
int RunMaker();

}  // namespace maker
