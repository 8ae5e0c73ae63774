/*
 * Pairs a global handle with its locked address, so that a block is held with both set or not held
 * with both null.
 */
#include "plugin/scratch_block.h"

bool AcquireScratchBlock(std::uint32_t bytes, ScratchBlock& block) {
    block.handle = GlobalAlloc(kScratchBlockFlags, bytes);
    block.bytes = nullptr;
    if (block.handle == nullptr) return false;
    block.bytes = static_cast<std::uint8_t*>(GlobalLock(block.handle));
    if (block.bytes == nullptr) {
        // The caller gets false and releases nothing, so the handle must be freed here.
        GlobalFree(block.handle);
        block.handle = nullptr;
        return false;
    }
    return true;
}

void ReleaseScratchBlock(ScratchBlock& block) {
    GlobalUnlock(block.handle);
    GlobalFree(block.handle);
    block.handle = nullptr;
    block.bytes = nullptr;
}
