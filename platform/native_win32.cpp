// Native stand-ins for the Win32 memory and string calls, with counters and
// fault injection for tests.
#include "platform/native_win32.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// The HGLOBAL a caller holds is a pointer to this header, not to the data, so the bytes are
// reached through GlobalLock.
struct NativeBlock {
    std::size_t bytes;
    long lockCount;
    // Null for a zero-byte block, which is how GlobalLock recognises one.
    unsigned char* data;
};

// The functions below hold the mutex for their whole body, so counters, countdowns and block
// headers change together.
struct MemoryState {
    std::mutex mutex;
    NativeMemoryStats stats{};
    long failAllocationIn = 0;  // countdown; 0 means off
    long failLockIn = 0;
};

// Built on the first call, so it is ready even for a caller that runs during static
// initialisation.
MemoryState& State() {
    static MemoryState state;
    return state;
}

// Counts one call against a pending failure; true when this call must fail.
bool ConsumeFailure(long& countdown) {
    // A countdown of 3 lets two calls pass (3 to 2, 2 to 1) and fails the third (1 to 0). At 0 it
    // is off again, so a request fails one call.
    if (countdown <= 0) return false;
    return --countdown == 0;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    MemoryState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Counted before the injected failure, so refused calls show in the statistics too.
    ++state.stats.allocations;
    state.stats.lastAllocFlags = flags;
    state.stats.lastAllocBytes = bytes;
    if (ConsumeFailure(state.failAllocationIn)) return nullptr;
    auto* block = static_cast<NativeBlock*>(std::malloc(sizeof(NativeBlock)));
    if (block == nullptr) return nullptr;
    block->bytes = bytes;
    block->lockCount = 0;
    block->data = nullptr;
    if (bytes > 0) {
        block->data = static_cast<unsigned char*>((flags & GMEM_ZEROINIT) ? std::calloc(bytes, 1) : std::malloc(bytes));
        if (block->data == nullptr) {
            // The header goes back as well, and outstandingBlocks has not been raised yet, so a
            // failed call leaves no trace of a block.
            std::free(block);
            return nullptr;
        }
    }
    ++state.stats.outstandingBlocks;
    return block;
}

LPVOID GlobalLock(HGLOBAL handle) {
    MemoryState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    ++state.stats.locks;
    if (ConsumeFailure(state.failLockIn)) return nullptr;
    auto* block = static_cast<NativeBlock*>(handle);
    // A zero-byte movable block is discarded: there is nothing to lock.
    if (block == nullptr || block->data == nullptr) return nullptr;
    // Only the first lock raises lockedBlocks: it counts blocks, while lockCount holds the
    // nesting.
    if (block->lockCount++ == 0) ++state.stats.lockedBlocks;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL handle) {
    MemoryState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto* block = static_cast<NativeBlock*>(handle);
    // Zero comes back both here and when the last lock goes; 1 means that locks remain.
    if (block == nullptr || block->lockCount == 0) return 0;
    if (--block->lockCount == 0) {
        --state.stats.lockedBlocks;
        return 0;
    }
    return 1;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    MemoryState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto* block = static_cast<NativeBlock*>(handle);
    if (block == nullptr) return nullptr;
    // A block locked three times still counts once in lockedBlocks, so one is taken off whatever
    // lockCount says.
    if (block->lockCount > 0) {
        --state.stats.lockedBlocks;
        ++state.stats.freedWhileLocked;
    }
    std::free(block->data);
    std::free(block);
    --state.stats.outstandingBlocks;
    return nullptr;
}

int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int capacity) {
    if (capacity == 0) return -1;
    if (capacity < 0) return 0;
    if (module == nullptr || module->findString == nullptr || buffer == nullptr) return 0;
    const char* text = module->findString(id);
    if (text == nullptr) return 0;
    std::size_t length = std::strlen(text);
    // One byte is kept for the terminator: with capacity 8, a text of 10 characters is cut to 7
    // and the zero lands in buffer[7].
    std::size_t room = static_cast<std::size_t>(capacity) - 1;
    if (length > room) length = room;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

NativeMemoryStats NativeMemoryStatistics() {
    MemoryState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.stats;
}

void NativeMemoryResetCounters() {
    MemoryState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The block counts are left out because live blocks still stand behind them; zeroed here, they
    // would go negative at the next GlobalFree.
    state.stats.allocations = 0;
    state.stats.locks = 0;
    state.stats.lastAllocFlags = 0;
    state.stats.lastAllocBytes = 0;
    state.failAllocationIn = 0;
    state.failLockIn = 0;
}

void NativeFailAllocation(long nth) {
    MemoryState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Replaces a countdown still pending; requests do not add up.
    state.failAllocationIn = nth;
}

void NativeFailLock(long nth) {
    MemoryState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.failLockIn = nth;
}
