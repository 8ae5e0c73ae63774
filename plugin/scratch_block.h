// A call's scratch memory: a movable, zero-initialised global block, locked
// for the whole call and released before it returns.
#pragma once

#include <cstdint>

#include "platform/win32.h"

struct ScratchBlock {
    HGLOBAL handle;
    std::uint8_t* bytes;
};

constexpr UINT kScratchBlockFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;  // 0x42

// Allocates and locks; on a failed lock the block is freed again. False when
// no locked block could be obtained; nothing is held then.
bool AcquireScratchBlock(std::uint32_t bytes, ScratchBlock& block);
// Unlocks and frees.
void ReleaseScratchBlock(ScratchBlock& block);
