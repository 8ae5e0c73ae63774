// A host buffer with guard bytes on both sides, in a heap block of its own:
// a stray write shows in the guards, a stray read past them in the address
// sanitizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::size_t kGuardBytes = 64;

struct GuardedBuffer {
    std::vector<std::uint8_t> storage;  // guard, bytes, guard
    std::size_t size = 0;

    std::uint8_t* bytes() { return storage.data() + kGuardBytes; }
    const std::uint8_t* bytes() const { return storage.data() + kGuardBytes; }
};

inline std::uint8_t GuardByte(std::size_t index) { return static_cast<std::uint8_t>(0xC3 ^ (index * 29)); }

// Guards from GuardByte; the buffer's own bytes from fill(index).
template <typename Fill>
GuardedBuffer MakeGuardedBuffer(std::size_t size, Fill fill) {
    GuardedBuffer buffer;
    buffer.size = size;
    buffer.storage.resize(size + 2 * kGuardBytes);
    for (std::size_t i = 0; i < kGuardBytes; ++i) {
        buffer.storage[i] = GuardByte(i);
        buffer.storage[kGuardBytes + size + i] = GuardByte(i + kGuardBytes);
    }
    for (std::size_t i = 0; i < size; ++i) buffer.bytes()[i] = fill(i);
    return buffer;
}

inline bool GuardsIntact(const GuardedBuffer& buffer) {
    for (std::size_t i = 0; i < kGuardBytes; ++i) {
        if (buffer.storage[i] != GuardByte(i)) return false;
        if (buffer.storage[kGuardBytes + buffer.size + i] != GuardByte(i + kGuardBytes)) return false;
    }
    return true;
}
