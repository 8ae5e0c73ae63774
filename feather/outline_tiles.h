// Which tiles of a mask lie near its outline. A feather changes no pixel
// farther than its reach from the outline, so both soft edges work only in
// these tiles and copy the rest of the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tiles/tile_grid.h"

struct OutlineTiles {
    std::int32_t across = 0;                // tiles per row of tiles
    std::int32_t down = 0;                  // rows of tiles
    std::vector<std::uint8_t> nearOutline;  // across x down, 1 for a tile near the outline
};

// Marks every tile that holds a pixel whose right or lower neighbour differs
// from it in sideBits (0xFF: any difference; 0x80: the other side of 0x80),
// and every tile within reach pixels of such a pixel along both axes. Any
// pixel whose square window of radius reach (clamped to the mask) holds two
// different values lies in a marked tile. Width and height positive, reach
// at least 1; may throw std::bad_alloc.
void FindOutlineTiles(const std::uint8_t* mask, std::int32_t width, std::int32_t height, std::uint8_t sideBits,
                      std::int32_t reach, OutlineTiles& tiles);

// The same tiles by the plain code that FindOutlineTiles uses where SSE2
// is not available (the 32-bit Windows build): for tests of both.
void FindOutlineTilesPortably(const std::uint8_t* mask, std::int32_t width, std::int32_t height, std::uint8_t sideBits,
                              std::int32_t reach, OutlineTiles& tiles);

// The same tiles from tiles already known to hold a change: changed
// (across x down) is 1 for a tile that may hold a pixel whose right or lower
// neighbour differs from it, and 0 for one that surely holds none. For a
// caller that knows where its mask's outline runs without reading the mask.
// May throw std::bad_alloc.
void SpreadOutlineTiles(const std::uint8_t* changed, std::int32_t across, std::int32_t down, std::int32_t reach,
                        OutlineTiles& tiles);

// Calls visit(first, end) for each run of tiles near the outline, in tile
// units, among count tiles stride apart starting at flags: a row of tiles
// (stride 1) or a column of them (stride across).
template <typename Visit>
void ForEachNearRun(const std::uint8_t* flags, std::int32_t count, std::int32_t stride, Visit visit) {
    ForEachRunOf(1, flags, count, stride, visit);
}

// Copies source to target (width x height bytes each) in the tiles far from
// the outline.
void CopyFarTiles(const OutlineTiles& tiles, const std::uint8_t* source, std::uint8_t* target, std::int32_t width,
                  std::int32_t height);
