// Lumora20.exe: the screensaver maker.
#include <maker/Startup.h>

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return maker::RunMaker(); }
