// Which tiles of a two-valued mask hold one value throughout. A fast kernel
// given a coverage map writes only the bytes of the tiles that hold both
// values, and says of every other tile which value it holds: a caller that
// mixes under the mask then keeps or copies those tiles whole, without the
// mask's bytes ever being written or read there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tiles/tile_grid.h"

// A tile whose bytes are in the mask. Any other entry is 0x00 or 0xFF, the
// value of every pixel of its tile, whose bytes are left as they were.
constexpr std::uint8_t kTileWritten = 0x80;

struct MaskCoverage {
    std::uint8_t* tiles;       // tilesAcross x tilesDown, in the mask's row order
    std::int32_t tilesAcross;  // TilesCovering(width)
};

// Marks every tile of mask rows [firstRow, endRow) as holding value, firstRow
// a multiple of kTileSide.
inline void CoverWholeRows(const MaskCoverage& coverage, std::int32_t firstRow, std::int32_t endRow,
                           std::uint8_t value) {
    const std::int32_t tileRows = TilesCovering(endRow) - firstRow / kTileSide;
    std::uint8_t* tiles = coverage.tiles + std::size_t(firstRow / kTileSide) * std::size_t(coverage.tilesAcross);
    for (std::size_t k = 0; k < std::size_t(tileRows) * std::size_t(coverage.tilesAcross); ++k) tiles[k] = value;
}
