// Which tiles of a two-valued mask hold one value throughout. A fast kernel
// given a coverage map writes only the bytes of the tiles that hold both
// values, and says of every other tile which value it holds: a caller that
// mixes under the mask then keeps or copies those tiles whole, without the
// mask's bytes ever being written or read there.
#pragma once

#include <cstddef>
#include <cstdint>

// Tiles are kMaskTileSide x kMaskTileSide mask pixels from the mask's first
// byte; the last column and row of tiles may be cut short by the mask's
// width and height.
constexpr std::int32_t kMaskTileSide = 16;

// A tile whose bytes are in the mask. Any other entry is 0x00 or 0xFF, the
// value of every pixel of its tile, whose bytes are left as they were.
constexpr std::uint8_t kTileWritten = 0x80;

struct MaskCoverage {
    std::uint8_t* tiles;       // tilesAcross x tilesDown, in the mask's row order
    std::int32_t tilesAcross;  // (width + kMaskTileSide - 1) / kMaskTileSide
};

inline std::int32_t MaskTilesAcross(std::int32_t width) { return (width + kMaskTileSide - 1) / kMaskTileSide; }
inline std::int32_t MaskTilesDown(std::int32_t height) { return (height + kMaskTileSide - 1) / kMaskTileSide; }

// Marks every tile of mask rows [firstRow, endRow) as holding value, firstRow
// a multiple of kMaskTileSide.
inline void CoverWholeRows(const MaskCoverage& coverage, std::int32_t firstRow, std::int32_t endRow,
                           std::uint8_t value) {
    const std::int32_t tileRows = MaskTilesDown(endRow) - firstRow / kMaskTileSide;
    std::uint8_t* tiles = coverage.tiles + std::size_t(firstRow / kMaskTileSide) * std::size_t(coverage.tilesAcross);
    for (std::size_t k = 0; k < std::size_t(tileRows) * std::size_t(coverage.tilesAcross); ++k) tiles[k] = value;
}
