#include "feather/outline_tiles.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Whether any byte of a differs from the byte of b at the same place, in
// sideBits, eight at a time.
bool AnyDifference(const std::uint8_t* a, const std::uint8_t* b, std::int32_t count, std::uint64_t sideBits) {
    std::int32_t at = 0;
    std::uint64_t differences = 0;
    for (; at + 8 <= count; at += 8) {
        std::uint64_t x = 0, y = 0;
        std::memcpy(&x, a + at, 8);
        std::memcpy(&y, b + at, 8);
        differences |= x ^ y;
    }
    for (; at < count; ++at) differences |= static_cast<std::uint64_t>(a[at] ^ b[at]);
    return (differences & sideBits) != 0;
}

// flags[k] becomes 1 when any of the count flags within spread of k (stride
// apart) was 1, using a running count over the window.
void SpreadFlags(std::uint8_t* flags, std::int32_t count, std::int32_t stride, std::int32_t spread,
                 std::vector<std::uint8_t>& copy) {
    copy.resize(static_cast<std::size_t>(count));
    for (std::int32_t k = 0; k < count; ++k) copy[k] = flags[static_cast<std::size_t>(k) * stride];
    std::int32_t inWindow = 0;
    for (std::int32_t k = 0; k < std::min(spread, count); ++k) inWindow += copy[k];
    for (std::int32_t k = 0; k < count; ++k) {
        if (k + spread < count) inWindow += copy[k + spread];
        flags[static_cast<std::size_t>(k) * stride] = inWindow > 0 ? 1 : 0;
        if (k - spread >= 0) inWindow -= copy[k - spread];
    }
}

}  // namespace

void FindOutlineTiles(const std::uint8_t* mask, std::int32_t width, std::int32_t height, std::uint8_t sideBits,
                      std::int32_t reach, OutlineTiles& tiles) {
    const std::int32_t size = kOutlineTileSize;
    tiles.across = (width + size - 1) / size;
    tiles.down = (height + size - 1) / size;
    tiles.near.assign(static_cast<std::size_t>(tiles.across) * tiles.down, 0);
    const std::uint64_t bits = 0x0101010101010101ull * sideBits;
    const std::size_t rowLength = static_cast<std::size_t>(width);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = mask + static_cast<std::size_t>(y) * rowLength;
        const std::uint8_t* below = y + 1 < height ? row + rowLength : row;
        std::uint8_t* flags = tiles.near.data() + static_cast<std::size_t>(y / size) * tiles.across;
        for (std::int32_t tile = 0; tile < tiles.across; ++tile) {
            if (flags[tile] != 0) continue;
            const std::int32_t first = tile * size;
            const std::int32_t count = std::min(size, width - first);
            // The pair across the tile's right border counts for this tile.
            const std::int32_t rightCount = std::min(count, width - 1 - first);
            if (AnyDifference(row + first, below + first, count, bits) ||
                (rightCount > 0 && AnyDifference(row + first, row + first + 1, rightCount, bits))) {
                flags[tile] = 1;
            }
        }
    }
    // A pixel reach away from a marked one lies at most this many tiles away.
    const std::int32_t spread = (reach + size - 1) / size;
    std::vector<std::uint8_t> copy;
    for (std::int32_t row = 0; row < tiles.down; ++row) {
        SpreadFlags(tiles.near.data() + static_cast<std::size_t>(row) * tiles.across, tiles.across, 1, spread, copy);
    }
    for (std::int32_t column = 0; column < tiles.across; ++column) {
        SpreadFlags(tiles.near.data() + column, tiles.down, tiles.across, spread, copy);
    }
}
