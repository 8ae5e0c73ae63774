// The few Win32 types and calls the plug-in uses: the real ones on Windows,
// the native stand-ins of native_win32.h everywhere else.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include "platform/native_win32.h"
#endif
