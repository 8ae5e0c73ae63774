// The 16 x 16 tiles of a mask that the fast kernels decide, the coverage
// map describes and both soft edges work in: counted from the mask's first
// byte, the last column and row of tiles cut short by its width and height.
// A band of rows is one row of tiles.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::int32_t kTileSide = 16;

// The tiles that cover length pixels: length / kTileSide rounded up.
constexpr std::int32_t TilesCovering(std::int32_t length) { return (length + kTileSide - 1) / kTileSide; }

// Calls visit(first, end, entry) for each run of equal entries among count
// entries stride apart starting at entries, in order: a row of tiles
// (stride 1) or a column of them (stride across), in tile units.
template <typename Visit>
void ForEachTileRun(const std::uint8_t* entries, std::int32_t count, std::int32_t stride, Visit visit) {
    std::int32_t at = 0;
    while (at < count) {
        const std::uint8_t entry = entries[static_cast<std::size_t>(at) * stride];
        const std::int32_t first = at;
        while (++at < count && entries[static_cast<std::size_t>(at) * stride] == entry) {}
        visit(first, at, entry);
    }
}

// The same for the runs whose entry is entry alone: visit(first, end).
template <typename Visit>
void ForEachRunOf(std::uint8_t entry, const std::uint8_t* entries, std::int32_t count, std::int32_t stride,
                  Visit visit) {
    ForEachTileRun(entries, count, stride, [&](std::int32_t first, std::int32_t end, std::uint8_t value) {
        if (value == entry) visit(first, end);
    });
}
