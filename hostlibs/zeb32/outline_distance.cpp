#include "hostlibs/zeb32/outline_distance.h"

#include <algorithm>
#include <cstddef>

// The nearest other-side pixel of any pixel always borders this pixel's side
// (a step from it towards the pixel would otherwise find a nearer one), so
// only the pixels along the outline need to be sites. A pixel whose
// distance is below the cap lies within reach of such a site along both
// axes, and so does every pixel between them: the column and row passes
// below need only the tiles near the outline, and the runs of near tiles
// hold everything each pixel in them measures to.

namespace {

constexpr std::size_t kTileValues = static_cast<std::size_t>(kTileSide) * kTileSide;

// Floor division for a positive divisor.
template <typename Integer>
Integer FloorDivide(Integer numerator, Integer divisor) {
    Integer quotient = numerator / divisor;
    if (numerator % divisor != 0 && numerator < 0) --quotient;
    return quotient;
}

// Columns u, v below this and distances up to 4096 keep u^2 - v^2 + g^2 in 32 bits.
constexpr std::int32_t kShortRun = 32767;

std::size_t TileOffset(const OutlineDistances& distances, std::int32_t tileRow, std::int32_t tileColumn) {
    const std::size_t tile = static_cast<std::size_t>(tileRow) * distances.tiles.across + tileColumn;
    return static_cast<std::size_t>(distances.slots[tile]) * kTileValues;
}

// The sides (0 low, 1 high) of a tile's row of pixels from left, with the
// pixel on either side of them. Past the mask's edges the edge pixel is
// repeated: padding of the pixel's own side adds no outline, and the values
// of a narrow last tile beyond the mask are never read.
void RowSides(const std::uint8_t* row, std::int32_t left, std::int32_t count, std::int32_t width, std::uint8_t* sides) {
    for (std::int32_t x = 0; x < count; ++x) sides[x + 1] = row[left + x] >> 7;
    for (std::int32_t x = count; x < kTileSide; ++x) sides[x + 1] = sides[count];
    sides[0] = left > 0 ? row[left - 1] >> 7 : sides[1];
    sides[kTileSide + 1] = left + count < width ? row[left + count] >> 7 : sides[kTileSide];
}

// One tile row of the pass down a column run: 0 on an outline pixel of
// the side measured to, else one more than the row above, up to reach.
void StepDown(const std::uint8_t* above, const std::uint8_t* here, const std::uint8_t* below,
              const std::uint16_t* __restrict toHighAbove, const std::uint16_t* __restrict toLowAbove,
              std::uint16_t* __restrict toHigh, std::uint16_t* __restrict toLow, std::uint16_t reach) {
    for (std::int32_t x = 0; x < kTileSide; ++x) {
        const std::uint8_t side = here[x + 1];
        const std::uint8_t outline = static_cast<std::uint8_t>((side ^ here[x]) | (side ^ here[x + 2]) |
                                                               (side ^ above[x + 1]) | (side ^ below[x + 1]));
        const std::uint16_t highStep = std::min<std::uint16_t>(toHighAbove[x] + 1, reach);
        const std::uint16_t lowStep = std::min<std::uint16_t>(toLowAbove[x] + 1, reach);
        toHigh[x] = (outline & side) != 0 ? 0 : highStep;
        toLow[x] = (outline & (side ^ 1)) != 0 ? 0 : lowStep;
    }
}

// One tile row of the pass back up: the nearer of its own and one more
// than the row below.
void StepUp(const std::uint16_t* __restrict toHighBelow, const std::uint16_t* __restrict toLowBelow,
            std::uint16_t* __restrict toHigh, std::uint16_t* __restrict toLow, std::uint16_t reach) {
    for (std::int32_t x = 0; x < kTileSide; ++x) {
        // Written without branches, so that the loop runs on vectors.
        const std::uint16_t highStep = std::min<std::uint16_t>(toHighBelow[x] + 1, reach);
        const std::uint16_t lowStep = std::min<std::uint16_t>(toLowBelow[x] + 1, reach);
        toHigh[x] = toHigh[x] < highStep ? toHigh[x] : highStep;
        toLow[x] = toLow[x] < lowStep ? toLow[x] : lowStep;
    }
}

// Column distances for the rows [first, end) of one tile column, a run of
// near tiles: down the run from the top, then back up from the bottom. No
// site outside the run is within reach of a pixel in it.
void ColumnDistancesInRun(const std::uint8_t* mask, OutlineDistances& distances, std::int32_t tileColumn,
                          std::int32_t firstTile, std::int32_t endTile) {
    const std::int32_t width = distances.width;
    const std::int32_t height = distances.height;
    const std::uint16_t reach = distances.reach;
    const std::size_t rowLength = static_cast<std::size_t>(width);
    const std::int32_t left = tileColumn * kTileSide;
    const std::int32_t count = std::min(kTileSide, width - left);
    const std::int32_t first = firstTile * kTileSide;
    const std::int32_t end = std::min(height, endTile * kTileSide);
    auto valuesAt = [&](std::uint16_t* values, std::int32_t y) {
        return values + TileOffset(distances, y / kTileSide, tileColumn) +
               static_cast<std::size_t>(y % kTileSide) * kTileSide;
    };
    std::uint8_t above[kTileSide + 2], here[kTileSide + 2], below[kTileSide + 2];
    std::uint16_t capRow[kTileSide];
    std::fill_n(capRow, kTileSide, reach);
    auto sidesOf = [&](std::int32_t y, std::uint8_t* sides) {
        RowSides(mask + static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * rowLength, left, count, width, sides);
    };
    sidesOf(first - 1, above);
    sidesOf(first, here);
    for (std::int32_t y = first; y < end; ++y) {
        sidesOf(y + 1, below);
        std::uint16_t* toHigh = valuesAt(distances.toHigh.get(), y);
        std::uint16_t* toLow = valuesAt(distances.toLow.get(), y);
        // The run's first row starts from the cap.
        const std::uint16_t* toHighAbove = y > first ? valuesAt(distances.toHigh.get(), y - 1) : capRow;
        const std::uint16_t* toLowAbove = y > first ? valuesAt(distances.toLow.get(), y - 1) : capRow;
        StepDown(above, here, below, toHighAbove, toLowAbove, toHigh, toLow, reach);
        std::copy_n(here, kTileSide + 2, above);
        std::copy_n(below, kTileSide + 2, here);
    }
    for (std::int32_t y = end - 2; y >= first; --y) {
        std::uint16_t* toHigh = valuesAt(distances.toHigh.get(), y);
        std::uint16_t* toLow = valuesAt(distances.toLow.get(), y);
        const std::uint16_t* toHighBelow = valuesAt(distances.toHigh.get(), y + 1);
        const std::uint16_t* toLowBelow = valuesAt(distances.toLow.get(), y + 1);
        StepUp(toHighBelow, toLowBelow, toHigh, toLow, reach);
    }
}

// The lower envelope along a run of one row of the parabolas (x - u)^2 +
// g(u)^2 of the sites u whose column distance g is below the cap, after
// Felzenszwalb and Huttenlocher. Sites at the cap cannot bring anything
// below it. result[x] = min(result[x], cap^2, min over sites of (x - u)^2 +
// g(u)^2) for the pixels selected by wanted within reach of a site.
template <typename Wanted>
void LowerEnvelope(const std::uint16_t* columnDistance, std::int32_t count, std::uint16_t cap, Wanted wanted,
                   std::vector<std::int32_t>& sites, std::vector<std::int64_t>& starts, std::int32_t* result) {
    const std::int32_t capSquared = static_cast<std::int32_t>(cap) * cap;
    // In a run this short every term fits 32 bits, and a 32-bit division
    // costs a fraction of a 64-bit one.
    const bool short32 = count <= kShortRun;
    // First column where the parabola of u lies below the one of v (v < u).
    auto crossing = [&](std::int32_t v, std::int32_t u) -> std::int64_t {
        const std::int32_t gu = columnDistance[u];
        const std::int32_t gv = columnDistance[v];
        if (short32) return 1 + FloorDivide(u * u - v * v + gu * gu - gv * gv, 2 * (u - v));
        const std::int64_t numerator = static_cast<std::int64_t>(u) * u - static_cast<std::int64_t>(v) * v +
                                       static_cast<std::int64_t>(gu) * gu - static_cast<std::int64_t>(gv) * gv;
        return 1 + FloorDivide(numerator, 2 * (static_cast<std::int64_t>(u) - v));
    };
    std::size_t found = 0;
    for (std::int32_t u = 0; u < count; ++u) {
        if (columnDistance[u] >= cap) continue;
        std::int64_t start = 0;
        while (found > 0) {
            start = crossing(sites[found - 1], u);
            if (start > starts[found - 1]) break;
            --found;
            start = 0;
        }
        sites[found] = u;
        starts[found] = start;
        ++found;
    }
    // Each site is the lowest from its start to the next one's; beyond cap
    // of its site a pixel stays at the cap.
    for (std::size_t segment = 0; segment < found; ++segment) {
        const std::int64_t site = sites[segment];
        const std::int64_t segmentEnd = segment + 1 < found ? starts[segment + 1] : count;
        const std::int64_t from = std::max<std::int64_t>({0, starts[segment], site - cap + 1});
        const std::int64_t to = std::min<std::int64_t>({count, segmentEnd, site + cap});
        // Within cap of the site every term fits 32 bits.
        const std::int32_t u = sites[segment];
        const std::int32_t g = columnDistance[u];
        for (std::int32_t x = static_cast<std::int32_t>(from); x < static_cast<std::int32_t>(to); ++x) {
            if (wanted(x)) result[x] = std::min((x - u) * (x - u) + g * g, capSquared);
        }
    }
}

}  // namespace

void FindOutlineDistances(const std::uint8_t* mask, std::int32_t width, std::int32_t height, std::int32_t reach,
                          OutlineDistances& distances) {
    distances.width = width;
    distances.height = height;
    distances.reach = static_cast<std::uint16_t>(reach);
    // A pixel below the cap lies within reach - 1 of a site, which lies next
    // to a pixel marked by its change of side.
    FindOutlineTiles(mask, width, height, 0x80, reach, distances.tiles);
    const OutlineTiles& tiles = distances.tiles;
    distances.slots.assign(tiles.nearOutline.size(), -1);
    std::int32_t nearCount = 0;
    for (std::size_t tile = 0; tile < tiles.nearOutline.size(); ++tile) {
        if (tiles.nearOutline[tile] != 0) distances.slots[tile] = nearCount++;
    }
    const std::size_t values = static_cast<std::size_t>(nearCount) * kTileValues;
    // Left unset: only the near tiles are written and read.
    distances.toHigh.reset(new std::uint16_t[values]);
    distances.toLow.reset(new std::uint16_t[values]);
    distances.rowToHigh.resize(static_cast<std::size_t>(width));
    distances.rowToLow.resize(static_cast<std::size_t>(width));
    distances.sites.resize(static_cast<std::size_t>(width));
    distances.starts.resize(static_cast<std::size_t>(width));
    for (std::int32_t tileColumn = 0; tileColumn < tiles.across; ++tileColumn) {
        ForEachNearRun(tiles.nearOutline.data() + tileColumn, tiles.down, tiles.across,
                       [&](std::int32_t first, std::int32_t end) {
                           ColumnDistancesInRun(mask, distances, tileColumn, first, end);
                       });
    }
}

void RowSquaredDistances(const std::uint8_t* mask, OutlineDistances& distances, std::int32_t y, std::int32_t first,
                         std::int32_t end, std::int32_t* squared) {
    const std::uint16_t cap = distances.reach;
    const std::int32_t count = end - first;
    const std::int32_t tileRow = y / kTileSide;
    const std::size_t inTile = static_cast<std::size_t>(y % kTileSide) * kTileSide;
    // Gather the row's column distances from its tiles.
    for (std::int32_t x = first; x < end; x += kTileSide) {
        const std::size_t at = TileOffset(distances, tileRow, x / kTileSide) + inTile;
        const std::int32_t n = std::min(kTileSide, end - x);
        std::copy_n(distances.toHigh.get() + at, n, distances.rowToHigh.data() + (x - first));
        std::copy_n(distances.toLow.get() + at, n, distances.rowToLow.data() + (x - first));
    }
    std::fill(squared, squared + count, static_cast<std::int32_t>(cap) * cap);
    const std::uint8_t* maskRow = mask + static_cast<std::size_t>(y) * static_cast<std::size_t>(distances.width) +
                                  first;
    // Low pixels measure to the high side's outline, high pixels to the low side's.
    LowerEnvelope(
        distances.rowToHigh.data(), count, cap, [maskRow](std::int32_t x) { return !OnHighSide(maskRow[x]); },
        distances.sites, distances.starts, squared);
    LowerEnvelope(
        distances.rowToLow.data(), count, cap, [maskRow](std::int32_t x) { return OnHighSide(maskRow[x]); },
        distances.sites, distances.starts, squared);
}

void SquaredDistanceToOtherSide(const std::uint8_t* mask, std::int32_t width, std::int32_t height, std::int32_t reach,
                                std::vector<std::int32_t>& squaredDistance) {
    OutlineDistances distances;
    FindOutlineDistances(mask, width, height, reach, distances);
    const std::size_t rowLength = static_cast<std::size_t>(width);
    squaredDistance.assign(rowLength * static_cast<std::size_t>(height), reach * reach);
    const OutlineTiles& tiles = distances.tiles;
    for (std::int32_t y = 0; y < height; ++y) {
        std::int32_t* row = squaredDistance.data() + static_cast<std::size_t>(y) * rowLength;
        const std::uint8_t* nearInRow = tiles.nearOutline.data() +
                                        static_cast<std::size_t>(y / kTileSide) * tiles.across;
        ForEachNearRun(nearInRow, tiles.across, 1, [&](std::int32_t first, std::int32_t end) {
            const std::int32_t left = first * kTileSide, right = std::min(width, end * kTileSide);
            RowSquaredDistances(mask, distances, y, left, right, row + left);
        });
    }
}
