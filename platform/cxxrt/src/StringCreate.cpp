// std::string's allocating member, out of line, for the Windows programs.
//
// The C++ run-time's error categories (std::system_error, which std::mutex
// and std::thread throw) call it out of line. Our own code has it inline
// everywhere, so without a copy of it here the linker would take the
// run-time's whole prebuilt std::string (about 28 KB, none of it dropped:
// the mingw linker keeps every function that has unwind data) for this one
// function. An explicit instantiation is emitted as a shareable (COMDAT)
// definition, so it can never clash with the run-time's own.
#include <string>

template std::string::pointer std::string::_M_create(std::string::size_type&, std::string::size_type);
