// Where a program looks for the libraries it loads at run time.
//   LimitDllSearchToSystemFolder   only the system folder, from now on
#pragma once

namespace vcl {

// From this call on, a library loaded by name alone is looked for in the
// system folder only: never in the program's own folder nor in the current
// directory. A program that runs from a folder other files share calls it
// first thing, before anything loads a library. Where Windows lacks the
// restriction (before Windows 8 without its update) nothing changes.
// Libraries loaded by their full path, and their neighbours through
// LOAD_WITH_ALTERED_SEARCH_PATH, are not affected.
void LimitDllSearchToSystemFolder() noexcept;

}  // namespace vcl
