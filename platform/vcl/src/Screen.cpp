// The screen object and the program-wide cursor.
#include <vcl/Screen.h>

namespace vcl {

namespace {
TScreen gScreen;
}  // namespace

TScreen* const Screen = &gScreen;

HCURSOR CursorHandle(TCursor cursor) noexcept
{
    const wchar_t* id = IDC_ARROW;
    switch (cursor) {
    case crNone:
        return nullptr;
    case crCross:
        id = IDC_CROSS;
        break;
    case crIBeam:
        id = IDC_IBEAM;
        break;
    case crSizeNESW:
        id = IDC_SIZENESW;
        break;
    case crSizeNS:
        id = IDC_SIZENS;
        break;
    case crSizeNWSE:
        id = IDC_SIZENWSE;
        break;
    case crSizeWE:
        id = IDC_SIZEWE;
        break;
    case crUpArrow:
        id = IDC_UPARROW;
        break;
    case crHourGlass:
        id = IDC_WAIT;
        break;
    case crNo:
        id = IDC_NO;
        break;
    case crAppStart:
        id = IDC_APPSTARTING;
        break;
    case crHelp:
        id = IDC_HELP;
        break;
    case crHandPoint:
        id = IDC_HAND;
        break;
    case crSizeAll:
        id = IDC_SIZEALL;
        break;
    default:
        break;
    }
    return LoadCursorW(nullptr, id);
}

RECT TScreen::WorkArea() const noexcept
{
    RECT r{0, 0, Width(), Height()};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

void TScreen::SetCursor(TCursor cursor) noexcept
{
    if (cursor == cursor_)
        return;
    cursor_ = cursor;
    if (cursor == crDefault) {
        // Each window shows its own cursor again at the next mouse move; show
        // the arrow now rather than leaving the hourglass up until then.
        ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    } else {
        ::SetCursor(CursorHandle(cursor));
    }
}

}  // namespace vcl
