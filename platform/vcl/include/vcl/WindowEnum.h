// Walking the system's window lists with a function instead of a callback
// procedure of one's own.
//   ForEachThreadWindow   the top-level windows of a thread
//
// The enumeration procedure behind it runs the function through
// rtl::GuardCallback: an exception the function throws stops the walk and
// goes to the application's handler, with `sender` as the object that failed.
#pragma once

#include <rtl/Object.h>

#include <windows.h>

#include <functional>

namespace vcl {

// Calls `visit` with each top-level window of thread `threadId` until it
// returns false.
void ForEachThreadWindow(DWORD threadId, const std::function<bool(HWND)>& visit, rtl::TObject* sender = nullptr);

}  // namespace vcl
