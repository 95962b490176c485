// A DLL that only the current directory holds, for checking where the runner's process looks for DLLs.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
