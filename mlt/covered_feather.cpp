/*
 * Softens a mask's edge while touching only the tiles around its outline. The coverage map is
 * first reduced to tiles where neighbouring pixels may differ, and these are spread to two
 * reaches: the tiles to feather and the wider set the feather reads. Tiles known only by their map
 * value get real bytes in the wider set before the feather runs, and the map is updated last.
 */
#include "mlt/covered_feather.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "feather/edge_feather.h"
#include "feather/outline_tiles.h"
#include "tiles/tile_grid.h"

namespace {

// 1 for a tile that may hold a pixel whose right or lower neighbour differs
// from it: a written tile, or one whose right or lower neighbour does not
// hold its value.
std::vector<std::uint8_t> ChangedTiles(const MaskCoverage& coverage, std::int32_t down) {
    const std::int32_t across = coverage.tilesAcross;
    std::vector<std::uint8_t> changed(std::size_t(across) * std::size_t(down));
    for (std::int32_t row = 0; row < down; ++row) {
        const std::uint8_t* entries = coverage.tiles + std::size_t(row) * std::size_t(across);
        const std::uint8_t* below = row + 1 < down ? entries + across : nullptr;
        for (std::int32_t column = 0; column < across; ++column) {
            const std::uint8_t entry = entries[column];
            // In a row of entries 0, 0, written, 255 with equal entries below, the second and
            // third tiles are marked: the second because its right neighbour differs, the third
            // because it is written.
            changed[std::size_t(row) * std::size_t(across) + std::size_t(column)] =
                entry == kTileWritten || (column + 1 < across && entries[column + 1] != entry) ||
                (below != nullptr && below[column] != entry);
        }
    }
    return changed;
}

// Writes the value of every tile of one value that wanted marks.
void FillWantedTiles(std::uint8_t* mask, std::int32_t width, std::int32_t height, const MaskCoverage& coverage,
                     const OutlineTiles& wanted) {
    const std::int32_t across = coverage.tilesAcross;
    for (std::int32_t row = 0; row < wanted.down; ++row) {
        const std::uint8_t* entries = coverage.tiles + std::size_t(row) * std::size_t(across);
        const std::uint8_t* wants = wanted.nearOutline.data() + std::size_t(row) * std::size_t(across);
        const std::int32_t rowEnd = (row + 1) * kTileSide < height ? (row + 1) * kTileSide : height;
        ForEachNearRun(wants, across, 1, [&](std::int32_t wantedFirst, std::int32_t wantedEnd) {
            ForEachTileRun(entries + wantedFirst, wantedEnd - wantedFirst, 1,
                           [&](std::int32_t first, std::int32_t end, std::uint8_t entry) {
                               // A written tile already holds its own pixels, and its entry is a
                               // marker, not a value to fill with.
                               if (entry == kTileWritten) return;
                               // The inner run counts from the start of the wanted run, so
                               // wantedFirst is added back.
                               const std::int32_t left = (wantedFirst + first) * kTileSide;
                               // The last tile may reach past the row: at width 40, tiles of 16
                               // end at 48 and the fill stops at 40.
                               const std::int32_t right = std::min((wantedFirst + end) * kTileSide, width);
                               for (std::int32_t i = row * kTileSide; i < rowEnd; ++i)
                                   std::memset(mask + std::size_t(i) * std::size_t(width) + std::size_t(left), entry,
                                               std::size_t(right - left));
                           });
        });
    }
}

}  // namespace

void FeatherCoveredMask(std::uint8_t* mask, std::uint8_t* scratch, std::int32_t width, std::int32_t height,
                        std::int32_t radius, const MaskCoverage& coverage) {
    const std::int32_t down = TilesCovering(height);
    const std::vector<std::uint8_t> changed = ChangedTiles(coverage, down);
    // The feather averages in the tiles within radius of a change and reads
    // within radius of those.
    const std::int32_t nearReach = TilesCovering(radius) * kTileSide;
    OutlineTiles near, read;
    SpreadOutlineTiles(changed.data(), coverage.tilesAcross, down, radius, near);
    // Near tiles are marked whole, so their far pixels can lie beyond radius; hence the rounded
    // reach plus one more radius. Radius 20 gives 32 + 20 = 52.
    SpreadOutlineTiles(changed.data(), coverage.tilesAcross, down, nearReach + radius, read);
    FillWantedTiles(mask, width, height, coverage, read);
    FeatherMaskOnTiles(mask, scratch, width, height, radius, near);
    // Marked only now, because the fill above still needs the old entries as values. Tiles filled
    // but not near keep their entry, which still matches their bytes.
    for (std::size_t k = 0; k < near.nearOutline.size(); ++k)
        if (near.nearOutline[k]) coverage.tiles[k] = kTileWritten;
}
