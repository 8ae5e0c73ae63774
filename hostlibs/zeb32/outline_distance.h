// Distances from the pixels of a mask to the other side of its outline.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "feather/outline_tiles.h"

// A mask byte of 0x80 or more lies on the high side, anything less on the low side.
inline bool OnHighSide(std::uint8_t maskByte) { return maskByte >= 0x80; }

// One mask's tiles near the outline and, in each of them, every pixel's
// vertical distance (capped at reach) to the nearest outline pixel of the
// high side and of the low side in its column. An outline pixel has one of
// its four neighbours on the other side.
struct OutlineDistances {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t reach = 0;
    OutlineTiles tiles;
    // For each tile, its place among the near tiles (-1 for the others).
    std::vector<std::int32_t> slots;
    // Near tile by near tile, 16 x 16 values each, row by row within the tile.
    std::unique_ptr<std::uint16_t[]> toHigh;
    std::unique_ptr<std::uint16_t[]> toLow;
    // One row's column distances and lower envelope.
    std::vector<std::uint16_t> rowToHigh;
    std::vector<std::uint16_t> rowToLow;
    std::vector<std::int32_t> sites;
    std::vector<std::int64_t> starts;
};

// Requires width, height and reach positive, width * height within 32 bits
// and reach at most 4096; may throw std::bad_alloc.
void FindOutlineDistances(const std::uint8_t* mask, std::int32_t width, std::int32_t height, std::int32_t reach,
                          OutlineDistances& distances);

// squared[k], for the pixel first + k of row y, is the squared Euclidean
// distance between its centre and the centre of the nearest pixel on the
// other side, capped at reach * reach. [first, end) is a run of near tiles
// of the row (ForEachNearRun, in pixels); pixels outside the near tiles are
// all at the cap. Exact below the cap.
void RowSquaredDistances(const std::uint8_t* mask, OutlineDistances& distances, std::int32_t y, std::int32_t first,
                         std::int32_t end, std::int32_t* squared);

// The same for the whole mask: fills squaredDistance (resized to width *
// height). Same requirements as FindOutlineDistances.
void SquaredDistanceToOtherSide(const std::uint8_t* mask, std::int32_t width, std::int32_t height, std::int32_t reach,
                                std::vector<std::int32_t>& squaredDistance);
