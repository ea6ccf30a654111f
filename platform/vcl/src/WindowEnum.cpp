// Window enumeration with a function.
#include <vcl/WindowEnum.h>

#include <rtl/CallbackGuard.h>

namespace vcl {

namespace {

// What the enumeration procedure needs: the function and who asked.
struct Visit {
    const std::function<bool(HWND)>& visit;
    rtl::TObject* sender;
};

BOOL CALLBACK VisitWindow(HWND hwnd, LPARAM param)
{
    const auto& walk = *reinterpret_cast<const Visit*>(param);
    return rtl::GuardCallback(walk.sender, FALSE, [&] { return walk.visit(hwnd) ? TRUE : FALSE; });
}

}  // namespace

void ForEachThreadWindow(DWORD threadId, const std::function<bool(HWND)>& visit, rtl::TObject* sender)
{
    const Visit walk{visit, sender};
    EnumThreadWindows(threadId, VisitWindow, reinterpret_cast<LPARAM>(&walk));
}

}  // namespace vcl
