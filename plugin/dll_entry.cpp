// The library's load-time entry. Loading starts nothing and allocates
// nothing, so every notification simply reports success.
#include "platform/win32.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
