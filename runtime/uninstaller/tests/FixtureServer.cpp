// A library server for the uninstaller's tests: its DllUnregisterServer
// leaves the file "unregistered.txt" in the current directory, which the
// uninstaller makes the server's own folder while it calls it.
#include <windows.h>

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    HANDLE mark =
        CreateFileW(L"unregistered.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (mark == INVALID_HANDLE_VALUE)
        return E_FAIL;
    CloseHandle(mark);
    return S_OK;
}
