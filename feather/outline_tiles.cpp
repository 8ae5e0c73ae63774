/*
 * Maps which square tiles of a mask lie near a place where neighbouring bytes differ in chosen
 * bits. A marking function, by vectors or by plain code, first flags the tiles holding such a
 * change, one row of tiles per call. SpreadOutlineTiles then widens those flags by a pixel reach,
 * rounded up to tiles, into tiles.nearOutline; a caller with flags of its own can start there.
 * CopyFarTiles uses the finished map to copy the tiles left at 0. Flags must be exactly 0 or 1,
 * because marks are searched for by the value 1.
 */
#include "feather/outline_tiles.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Ors into changes[x], for every x of one row, the bits in which the byte
// at x differs from the one to its right and the one below (nothing for
// the last column and row), eight bytes at a time.
void CollectChanges(const std::uint8_t* row, const std::uint8_t* below, std::int32_t width, std::uint8_t* changes) {
    std::int32_t at = 0;
    // The right neighbours of eight bytes reach to at + 8, so a step needs nine bytes left in the
    // row. With width 16 only bytes 0 to 7 go this way, and the loop below takes 8 to 15; width 17
    // allows two steps.
    for (; at + 9 <= width; at += 8) {
        std::uint64_t here = 0, right = 0, down = 0, seen = 0;
        std::memcpy(&here, row + at, 8);
        std::memcpy(&right, row + at + 1, 8);
        std::memcpy(&down, below + at, 8);
        std::memcpy(&seen, changes + at, 8);
        // Xor and or work on each byte separately, so the result does not depend on the machine's
        // byte order.
        seen |= (here ^ right) | (here ^ down);
        std::memcpy(changes + at, &seen, 8);
    }
    for (; at < width; ++at) {
        // The last column is compared with itself, which gives 0, instead of with a byte past the
        // row.
        const std::uint8_t right = at + 1 < width ? row[at + 1] : row[at];
        changes[at] |= static_cast<std::uint8_t>((row[at] ^ right) | (row[at] ^ below[at]));
    }
}

// flags[tile] = 1 for each tile of the rows [top, bottom) that holds a
// change in sideBits, by rows of the mask.
void MarkChangedTilesByRows(const std::uint8_t* mask, std::int32_t width, std::int32_t height, std::int32_t top,
                            std::int32_t bottom, std::uint8_t sideBits, std::vector<std::uint8_t>& changes,
                            std::uint8_t* flags) {
    const std::size_t rowLength = static_cast<std::size_t>(width);
    changes.assign(rowLength, 0);
    for (std::int32_t y = top; y < bottom; ++y) {
        const std::uint8_t* row = mask + static_cast<std::size_t>(y) * rowLength;
        // The mask's last row serves as its own row below, so it adds no downward change. The last
        // row of a tile is still compared with the first row of the tile beneath, and that change
        // counts for the upper tile alone; likewise a change across a vertical tile border counts
        // for the left tile.
        CollectChanges(row, y + 1 < height ? row + rowLength : row, width, changes.data());
    }
    const std::int32_t across = TilesCovering(width);
    for (std::int32_t tile = 0; tile < across; ++tile) {
        const std::int32_t first = tile * kTileSide;
        const std::int32_t last = std::min(width, first + kTileSide);
        std::uint8_t seen = 0;
        for (std::int32_t x = first; x < last; ++x) seen |= changes[static_cast<std::size_t>(x)];
        // Differences outside sideBits are dropped here, once per tile. With sideBits 0x80,
        // neighbours 0x10 and 0x20 differ by 0x30 and leave the tile unmarked, while 0x7F and 0x80
        // differ by 0xFF and mark it.
        flags[tile] = (seen & sideBits) != 0 ? 1 : 0;
    }
}

#if defined(__SSE2__)
// The same sixteen bytes a step, each tile's changes gathered in one
// vector: a whole tile whose right neighbours would lie past the row takes
// them from its own bytes shifted, with the last column, which has none,
// cleared; a narrower last tile goes byte by byte.
void MarkChangedTilesByVectors(const std::uint8_t* mask, std::int32_t width, std::int32_t height, std::int32_t top,
                               std::int32_t bottom, std::uint8_t sideBits, std::vector<std::uint8_t>& changes,
                               std::uint8_t* flags) {
    const std::size_t rowLength = static_cast<std::size_t>(width);
    // The two counts differ only when the width is a multiple of the tile side: width 32 has two
    // whole tiles but one open one, as the last tile's right neighbours would include byte 32.
    // Width 33 has two of each.
    const std::int32_t wholeTiles = width / kTileSide;
    // Tiles whose right neighbours all lie in the row.
    const std::int32_t openTiles = (width - 1) / kTileSide;
    changes.assign(static_cast<std::size_t>(wholeTiles + 1) * kTileSide, 0);
    // The byte buffer serves as one vector per whole tile. Its alignment is not guaranteed to suit
    // vectors, hence the unaligned loads and stores throughout.
    __m128i* seen = reinterpret_cast<__m128i*>(changes.data());
    const __m128i allButLast = _mm_srli_si128(_mm_set1_epi8(-1), 1);
    std::uint8_t lastSeen = 0;
    for (std::int32_t y = top; y < bottom; ++y) {
        const std::uint8_t* row = mask + static_cast<std::size_t>(y) * rowLength;
        const std::uint8_t* below = y + 1 < height ? row + rowLength : row;
        std::int32_t tile = 0;
        for (; tile < openTiles; ++tile) {
            const std::size_t left = static_cast<std::size_t>(tile) * kTileSide;
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + left));
            const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + left + 1));
            const __m128i down = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + left));
            const __m128i changed = _mm_or_si128(_mm_xor_si128(here, right), _mm_xor_si128(here, down));
            _mm_storeu_si128(seen + tile, _mm_or_si128(_mm_loadu_si128(seen + tile), changed));
        }
        // The loop above stops at openTiles, so one tile of the row remains: a whole one at width
        // 32 (bytes 16 to 31), or a narrower one at width 40 (bytes 32 to 39).
        const std::size_t left = static_cast<std::size_t>(tile) * kTileSide;
        if (tile < wholeTiles) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + left));
            const __m128i down = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + left));
            // The shift brings each byte's right neighbour into its place but a zero into the
            // last. Without the mask, any nonzero byte in the last column would pass for a change.
            const __m128i across = _mm_and_si128(_mm_xor_si128(here, _mm_srli_si128(here, 1)), allButLast);
            const __m128i changed = _mm_or_si128(across, _mm_xor_si128(here, down));
            _mm_storeu_si128(seen + tile, _mm_or_si128(_mm_loadu_si128(seen + tile), changed));
        } else {
            for (std::size_t x = left; x < rowLength; ++x) {
                const std::uint8_t right = x + 1 < rowLength ? row[x + 1] : row[x];
                lastSeen |= static_cast<std::uint8_t>((row[x] ^ right) | (row[x] ^ below[x]));
            }
        }
    }
    const __m128i bits = _mm_set1_epi8(static_cast<char>(sideBits));
    for (std::int32_t tile = 0; tile < wholeTiles; ++tile) {
        const __m128i unchanged = _mm_cmpeq_epi8(_mm_and_si128(_mm_loadu_si128(seen + tile), bits),
                                                 _mm_setzero_si128());
        // A byte of unchanged is 0xFF where no wanted bit differed, so the mask is 0xFFFF only if
        // all sixteen columns stayed the same in every row.
        flags[tile] = _mm_movemask_epi8(unchanged) != 0xFFFF ? 1 : 0;
    }
    if (wholeTiles * kTileSide < width) flags[wholeTiles] = (lastSeen & sideBits) != 0 ? 1 : 0;
}
#endif

using MarkChangedTiles = void (*)(const std::uint8_t*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                  std::uint8_t, std::vector<std::uint8_t>&, std::uint8_t*);

// Marks, in near (across x down, cleared), every tile within spread tiles
// of a marked one along both axes: first along the rows into alongRows,
// then down the columns. Each pass sets a run about each mark, from where
// the run of the mark before ended, so no flag is set twice.
void SpreadMarks(const std::uint8_t* marked, std::int32_t across, std::int32_t down, std::int32_t spread,
                 std::vector<std::uint8_t>& alongRows, std::vector<std::int32_t>& filledEnd, std::uint8_t* near) {
    const std::size_t stride = static_cast<std::size_t>(across);
    alongRows.assign(stride * static_cast<std::size_t>(down), 0);
    // The next mark of a row at or after from, or nullptr.
    auto nextMark = [](const std::uint8_t* row, std::int32_t from, std::int32_t count) {
        return static_cast<const std::uint8_t*>(std::memchr(row + from, 1, static_cast<std::size_t>(count - from)));
    };
    for (std::int32_t row = 0; row < down; ++row) {
        const std::uint8_t* in = marked + static_cast<std::size_t>(row) * stride;
        std::uint8_t* out = alongRows.data() + static_cast<std::size_t>(row) * stride;
        std::int32_t filled = 0;
        // The search resumes one past each mark, and the test against the row's end keeps it from
        // starting beyond the row when the last tile is marked.
        for (const std::uint8_t* mark = nextMark(in, 0, across); mark != nullptr;
             mark = mark + 1 < in + across ? nextMark(in, static_cast<std::int32_t>(mark + 1 - in), across) : nullptr) {
            const std::int32_t at = static_cast<std::int32_t>(mark - in);
            // With spread 2 and marks at 3 and 5 in a row of ten, the first sets 1 to 5 and leaves
            // filled at 6; the second would begin at 3 but sets only 6 and 7.
            const std::int32_t from = std::max(filled, at - spread), to = std::min(across, at + spread + 1);
            if (from < to) std::memset(out + from, 1, static_cast<std::size_t>(to - from));
            filled = std::max(filled, to);
        }
    }
    // The second pass also scans row by row, so the end of the last run has to be kept for each
    // column. It reads alongRows and writes near; were they one array, flags just set would be
    // found as new marks and spread on without limit.
    filledEnd.assign(stride, 0);
    for (std::int32_t row = 0; row < down; ++row) {
        const std::uint8_t* in = alongRows.data() + static_cast<std::size_t>(row) * stride;
        for (const std::uint8_t* mark = nextMark(in, 0, across); mark != nullptr;
             mark = mark + 1 < in + across ? nextMark(in, static_cast<std::int32_t>(mark + 1 - in), across) : nullptr) {
            const std::size_t column = static_cast<std::size_t>(mark - in);
            const std::int32_t from = std::max(filledEnd[column], row - spread), to = std::min(down, row + spread + 1);
            for (std::int32_t r = from; r < to; ++r) near[static_cast<std::size_t>(r) * stride + column] = 1;
            filledEnd[column] = std::max(filledEnd[column], to);
        }
    }
}

void FindOutlineTilesMarkedBy(MarkChangedTiles markChangedTiles, const std::uint8_t* mask, std::int32_t width,
                              std::int32_t height, std::uint8_t sideBits, std::int32_t reach, OutlineTiles& tiles) {
    tiles.across = TilesCovering(width);
    tiles.down = TilesCovering(height);
    const std::size_t count = static_cast<std::size_t>(tiles.across) * tiles.down;
    // The marks need an array apart from tiles.nearOutline, which SpreadOutlineTiles clears before
    // it reads them. The changes buffer is shared by all the calls, each of which resets it.
    std::vector<std::uint8_t> marked(count), changes;
    for (std::int32_t tileRow = 0; tileRow < tiles.down; ++tileRow) {
        markChangedTiles(mask, width, height, tileRow * kTileSide, std::min(height, (tileRow + 1) * kTileSide),
                         sideBits, changes, marked.data() + static_cast<std::size_t>(tileRow) * tiles.across);
    }
    SpreadOutlineTiles(marked.data(), tiles.across, tiles.down, reach, tiles);
}

}  // namespace

// Here changed holds across x down flags by rows and must not be the storage of tiles.nearOutline,
// since that is overwritten with zeros before the flags are read.
void SpreadOutlineTiles(const std::uint8_t* changed, std::int32_t across, std::int32_t down, std::int32_t reach,
                        OutlineTiles& tiles) {
    tiles.across = across;
    tiles.down = down;
    std::vector<std::uint8_t> alongRows;
    std::vector<std::int32_t> filledEnd;
    // A pixel reach away from a marked one lies at most this many tiles away.
    const std::int32_t spread = TilesCovering(reach);
    tiles.nearOutline.assign(static_cast<std::size_t>(across) * static_cast<std::size_t>(down), 0);
    // Rounding the reach up matters: with tiles of 16 and a reach of 20, pixel 15 of tile 0
    // reaches pixel 35, in tile 2, so the spread has to be 2. SpreadMarks only sets flags, so it
    // relies on the clearing just done.
    SpreadMarks(changed, across, down, spread, alongRows, filledEnd, tiles.nearOutline.data());
}

void FindOutlineTiles(const std::uint8_t* mask, std::int32_t width, std::int32_t height, std::uint8_t sideBits,
                      std::int32_t reach, OutlineTiles& tiles) {
#if defined(__SSE2__)
    FindOutlineTilesMarkedBy(MarkChangedTilesByVectors, mask, width, height, sideBits, reach, tiles);
#else
    FindOutlineTilesMarkedBy(MarkChangedTilesByRows, mask, width, height, sideBits, reach, tiles);
#endif
}

void FindOutlineTilesPortably(const std::uint8_t* mask, std::int32_t width, std::int32_t height, std::uint8_t sideBits,
                              std::int32_t reach, OutlineTiles& tiles) {
    FindOutlineTilesMarkedBy(MarkChangedTilesByRows, mask, width, height, sideBits, reach, tiles);
}

// Leaves the near tiles of target untouched, for the caller to fill. The tiles must have been made
// for the same width and height, and source and target must not overlap, as the bytes go by
// memcpy.
void CopyFarTiles(const OutlineTiles& tiles, const std::uint8_t* source, std::uint8_t* target, std::int32_t width,
                  std::int32_t height) {
    for (std::int32_t tileRow = 0; tileRow < tiles.down; ++tileRow) {
        const std::int32_t end = std::min(height, (tileRow + 1) * kTileSide);
        ForEachRunOf(0, tiles.nearOutline.data() + static_cast<std::size_t>(tileRow) * tiles.across, tiles.across, 1,
                     [&](std::int32_t firstTile, std::int32_t endTile) {
                         const std::int32_t left = firstTile * kTileSide;
                         // The last tile may stick out past the picture, so the run is cut at the
                         // width: at width 40, tiles 1 and 2 give columns 16 to 39, copied as 24
                         // bytes in each row.
                         const std::int32_t right = std::min(width, endTile * kTileSide);
                         for (std::int32_t y = tileRow * kTileSide; y < end; ++y) {
                             const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                                    left;
                             std::memcpy(target + at, source + at, static_cast<std::size_t>(right - left));
                         }
                     });
    }
}
