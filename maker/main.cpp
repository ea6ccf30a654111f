// Lumora20.exe: the screensaver maker.
#include <maker/Startup.h>

#include <kit/ComStartup.h>

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // The install driver on the main window needs COM for the program's whole life.
    kit::TComStartup com;
    return maker::RunMaker();
}
