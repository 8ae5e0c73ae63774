#include "feather/outline_tiles.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Ors into changes[x], for every x of one row, the bits in which the byte
// at x differs from the one to its right and the one below (nothing for
// the last column and row), eight bytes at a time.
void CollectChanges(const std::uint8_t* row, const std::uint8_t* below, std::int32_t width, std::uint8_t* changes) {
    std::int32_t at = 0;
    for (; at + 9 <= width; at += 8) {
        std::uint64_t here = 0, right = 0, down = 0, seen = 0;
        std::memcpy(&here, row + at, 8);
        std::memcpy(&right, row + at + 1, 8);
        std::memcpy(&down, below + at, 8);
        std::memcpy(&seen, changes + at, 8);
        seen |= (here ^ right) | (here ^ down);
        std::memcpy(changes + at, &seen, 8);
    }
    for (; at < width; ++at) {
        const std::uint8_t right = at + 1 < width ? row[at + 1] : row[at];
        changes[at] |= static_cast<std::uint8_t>((row[at] ^ right) | (row[at] ^ below[at]));
    }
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
    tiles.nearOutline.assign(static_cast<std::size_t>(tiles.across) * tiles.down, 0);
    const std::size_t rowLength = static_cast<std::size_t>(width);
    std::vector<std::uint8_t> changes(rowLength);
    for (std::int32_t tileRow = 0; tileRow < tiles.down; ++tileRow) {
        std::fill(changes.begin(), changes.end(), 0);
        const std::int32_t end = std::min(height, (tileRow + 1) * size);
        for (std::int32_t y = tileRow * size; y < end; ++y) {
            const std::uint8_t* row = mask + static_cast<std::size_t>(y) * rowLength;
            CollectChanges(row, y + 1 < height ? row + rowLength : row, width, changes.data());
        }
        std::uint8_t* flags = tiles.nearOutline.data() + static_cast<std::size_t>(tileRow) * tiles.across;
        for (std::int32_t tile = 0; tile < tiles.across; ++tile) {
            const std::int32_t first = tile * size;
            const std::int32_t last = std::min(width, first + size);
            std::uint8_t seen = 0;
            for (std::int32_t x = first; x < last; ++x) seen |= changes[static_cast<std::size_t>(x)];
            flags[tile] = (seen & sideBits) != 0 ? 1 : 0;
        }
    }
    // A pixel reach away from a marked one lies at most this many tiles away.
    const std::int32_t spread = (reach + size - 1) / size;
    std::vector<std::uint8_t> copy;
    for (std::int32_t row = 0; row < tiles.down; ++row) {
        std::uint8_t* flags = tiles.nearOutline.data() + static_cast<std::size_t>(row) * tiles.across;
        SpreadFlags(flags, tiles.across, 1, spread, copy);
    }
    for (std::int32_t column = 0; column < tiles.across; ++column) {
        SpreadFlags(tiles.nearOutline.data() + column, tiles.down, tiles.across, spread, copy);
    }
}

void CopyFarTiles(const OutlineTiles& tiles, const std::uint8_t* source, std::uint8_t* target, std::int32_t width,
                  std::int32_t height) {
    const std::int32_t size = kOutlineTileSize;
    for (std::int32_t tileRow = 0; tileRow < tiles.down; ++tileRow) {
        const std::int32_t end = std::min(height, (tileRow + 1) * size);
        ForEachRunOf(0, tiles.nearOutline.data() + static_cast<std::size_t>(tileRow) * tiles.across, tiles.across, 1,
                     [&](std::int32_t firstTile, std::int32_t endTile) {
                         const std::int32_t left = firstTile * size;
                         const std::int32_t right = std::min(width, endTile * size);
                         for (std::int32_t y = tileRow * size; y < end; ++y) {
                             const std::size_t at =
                                 static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + left;
                             std::memcpy(target + at, source + at, static_cast<std::size_t>(right - left));
                         }
                     });
    }
}
