// Native stand-ins for the Win32 calls the plug-in makes, so that the same
// sources build and run on Linux for unit tests, sanitizers and benchmarks.
//
// Scratch memory: GlobalAlloc/GlobalLock/GlobalUnlock/GlobalFree over heap
// blocks, counting outstanding blocks and able to fail the Nth allocation or
// lock. Strings: LoadStringA over a NativeModule's lookup function.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using SIZE_T = std::size_t;
using LPSTR = char*;
using HGLOBAL = void*;
using LPVOID = void*;
using BOOL = int;

// A loaded "module" for LoadStringA: a table of string resources.
struct NativeModule {
    // Returns the resource text for id, or nullptr when the module lacks it.
    const char* (*findString)(UINT id);
};
using HINSTANCE = NativeModule*;
using HMODULE = NativeModule*;

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(offsetof(BITMAPINFOHEADER, biWidth) == 4, "biWidth is the header's second member");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);

// Copies string id of module into buffer, cut to capacity - 1 characters and
// terminated; returns the number of characters copied. A null module or a
// missing id returns 0 and leaves the buffer as it was (the harshest of the
// behaviours seen on real systems), capacity 0 returns -1.
int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int capacity);

// ---- Test controls -------------------------------------------------------

struct NativeMemoryStats {
    long outstandingBlocks;  // allocated and not yet freed
    long lockedBlocks;       // blocks with a nonzero lock count
    long freedWhileLocked;   // GlobalFree calls on a block still locked
    long allocations;        // GlobalAlloc calls since the last reset
    long locks;              // GlobalLock calls since the last reset
    UINT lastAllocFlags;     // flags of the most recent GlobalAlloc
    SIZE_T lastAllocBytes;   // size of the most recent GlobalAlloc
};

NativeMemoryStats NativeMemoryStatistics();
// Zeroes the call counters and cancels any pending failure. Outstanding
// blocks and blocks freed while locked are not forgotten: a leak stays visible.
void NativeMemoryResetCounters();
// Makes the nth GlobalAlloc (1 = the next one) from now return null; 0 cancels.
void NativeFailAllocation(long nth);
// Makes the nth GlobalLock (1 = the next one) from now return null; 0 cancels.
void NativeFailLock(long nth);
