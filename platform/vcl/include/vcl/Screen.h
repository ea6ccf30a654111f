// The screen and the mouse cursor.
//   TScreen        Width, Height, WorkArea, Cursor (crDefault shows each
//                  window's own cursor; any other value is shown over every
//                  window of the program)
//   Screen         the program's screen object
//   TCursor, crDefault, crArrow, crHourGlass, ...
//   TCursorGuard   RAII: shows a cursor (the hourglass by default) while alive
//                  and puts the previous one back, on every path
#pragma once

#include <windows.h>

namespace vcl {

using TCursor = int;
enum : TCursor {
    crDefault = 0,
    crNone = -1,
    crArrow = -2,
    crCross = -3,
    crIBeam = -4,
    crSizeNESW = -6,
    crSizeNS = -7,
    crSizeNWSE = -8,
    crSizeWE = -9,
    crUpArrow = -10,
    crHourGlass = -11,
    crNo = -18,
    crAppStart = -19,
    crHelp = -20,
    crHandPoint = -21,
    crSizeAll = -22,
};

// The system cursor of a TCursor value (nullptr for crNone; the arrow for
// crDefault and unknown values).
HCURSOR CursorHandle(TCursor cursor) noexcept;

class TScreen {
public:
    int Width() const noexcept { return GetSystemMetrics(SM_CXSCREEN); }
    int Height() const noexcept { return GetSystemMetrics(SM_CYSCREEN); }
    // The primary screen minus the task bar.
    RECT WorkArea() const noexcept;

    TCursor Cursor() const noexcept { return cursor_; }
    // Shows `cursor` at once over the program's windows (crDefault: each
    // window's own cursor again).
    void SetCursor(TCursor cursor) noexcept;

private:
    TCursor cursor_ = crDefault;
};

extern TScreen* const Screen;

class TCursorGuard {
public:
    explicit TCursorGuard(TCursor cursor = crHourGlass) noexcept : previous_(Screen->Cursor())
    {
        Screen->SetCursor(cursor);
    }
    ~TCursorGuard() { Screen->SetCursor(previous_); }
    TCursorGuard(const TCursorGuard&) = delete;
    TCursorGuard& operator=(const TCursorGuard&) = delete;

private:
    TCursor previous_;
};

}  // namespace vcl
