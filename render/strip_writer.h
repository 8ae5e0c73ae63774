// A band of rows of a mask strip, decided in tiers. Per row, the runs
// wholly inside or outside every possible outline are filled at once. The
// pixels between them are taken by tiles of 16 x 16: a tile whose distances
// and directions put it wholly inside or outside the outline is filled; in
// the others each pixel is decided by the tile's limits or else by its own
// direction bin's, and only those near the outline are left to the
// renderer's exact evaluation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/mask_coverage.h"
#include "render/mask_strip.h"
#include "render/outline_limits.h"
#include "render/row_runs.h"
#include "render/strip_coverage.h"
#include "render/tile_verdict.h"
#include "tiles/tile_grid.h"

// Writes columns [first, end) of the strip, at most kStripColumns, for every
// row of the band; with coverageTiles (the band's entries from the strip's
// first tile on), only the tiles that hold both values.
template <typename ExactByte>
void WriteBandStrip(const StripColumns& columns, const BandRows& band, const OutlineLimits& limits,
                    std::uint8_t insideValue, std::uint8_t outsideValue, ExactByte& exactByte,
                    std::uint8_t* coverageTiles) {
    const float* x = columns.x - columns.first;
    // A band wholly on one side of the centre's row has the limits of its
    // two quarters; one that holds the centre's row those of every direction.
    DistanceLimits left = limits.everyDirection, right = limits.everyDirection;
    if (band.y[band.count - 1] < 0.0f || band.y[0] > 0.0f) {
        const bool yNegative = band.y[band.count - 1] < 0.0f;
        left = limits.quarter[QuarterOf(true, yNegative)];
        right = limits.quarter[QuarterOf(false, yNegative)];
    }
    RowRuns runs[kTileSide];
    for (std::int32_t r = 0; r < band.count; ++r)
        runs[r] = FindRowRuns(columns, band.ySquared[r], left, right, r > 0 ? &runs[r - 1] : nullptr);

    // Every tile some row's spans reach is judged once, and each knows where
    // its run of tiles of one verdict ends, so that a row fills a run at once.
    TileVerdict verdicts[kStripTiles];
    DistanceLimits tileLimits[kStripTiles];
    std::int32_t runEnd[kStripTiles];
    const std::int32_t tileCount = TilesCovering(columns.end - columns.first);
    for (std::int32_t tile = 0; tile < tileCount; ++tile) verdicts[tile] = TileVerdict::Unknown;
    auto judgeTiles = [&](std::int32_t from, std::int32_t to) {
        if (from >= to) return;
        for (std::int32_t tile = (from - columns.first) / kTileSide; tile <= (to - 1 - columns.first) / kTileSide;
             ++tile) {
            if (verdicts[tile] != TileVerdict::Unknown) continue;
            const std::int32_t tileFrom = columns.first + tile * kTileSide;
            const std::int32_t tileTo = tileFrom + kTileSide < columns.end ? tileFrom + kTileSide : columns.end;
            verdicts[tile] = JudgeTile(columns, band, tileFrom, tileTo, limits, tileLimits[tile]);
        }
    };
    std::int32_t leftFrom = columns.end, leftTo = columns.first, rightFrom = columns.end, rightTo = columns.first;
    for (std::int32_t r = 0; r < band.count; ++r) {
        if (runs[r].insideStart > runs[r].outsideLeftEnd) {
            if (runs[r].outsideLeftEnd < leftFrom) leftFrom = runs[r].outsideLeftEnd;
            if (runs[r].insideStart > leftTo) leftTo = runs[r].insideStart;
        }
        if (runs[r].outsideRightStart > runs[r].insideEnd) {
            if (runs[r].insideEnd < rightFrom) rightFrom = runs[r].insideEnd;
            if (runs[r].outsideRightStart > rightTo) rightTo = runs[r].outsideRightStart;
        }
    }
    judgeTiles(leftFrom, leftTo);
    judgeTiles(rightFrom, rightTo);
    for (std::int32_t tile = tileCount - 1; tile >= 0; --tile) {
        const TileVerdict verdict = verdicts[tile];
        const bool runGoesOn = tile + 1 < tileCount && verdicts[tile + 1] == verdict &&
                               (verdict == TileVerdict::Inside || verdict == TileVerdict::Outside);
        runEnd[tile] = runGoesOn ? runEnd[tile + 1] : tile + 1;
    }

    // Columns [from, to) of row r: its three runs filled, and its two spans
    // tile by tile.
    auto writeRowPart = [&](std::int32_t r, std::int32_t from, std::int32_t to) {
        std::uint8_t* bytes = band.bytes[r];
        const RowRuns& run = runs[r];
        auto fill = [&](std::int32_t start, std::int32_t end, std::uint8_t value) {
            if (start < from) start = from;
            if (end > to) end = to;
            if (end > start) std::memset(bytes + start, value, std::size_t(end - start));
        };
        fill(columns.first, run.outsideLeftEnd, outsideValue);
        fill(run.insideStart, run.insideEnd, insideValue);
        fill(run.outsideRightStart, columns.end, outsideValue);
        const std::int32_t spans[2][2] = {{run.outsideLeftEnd, run.insideStart},
                                          {run.insideEnd, run.outsideRightStart}};
        for (const auto& span : spans) {
            std::int32_t j = span[0] > from ? span[0] : from;
            const std::int32_t spanEnd = span[1] < to ? span[1] : to;
            while (j < spanEnd) {
                const std::int32_t tile = (j - columns.first) / kTileSide;
                const TileVerdict verdict = verdicts[tile];
                std::int32_t runTo = columns.first + runEnd[tile] * kTileSide;
                if (runTo > spanEnd) runTo = spanEnd;
                if (verdict == TileVerdict::Mixed) {
                    DecideByDirection(bytes, x, j, runTo, band.y[r], band.ySquared[r], limits, tileLimits[tile],
                                      insideValue, outsideValue, exactByte, band.firstRow + r);
                } else {
                    std::memset(bytes + j, verdict == TileVerdict::Inside ? insideValue : outsideValue,
                                std::size_t(runTo - j));
                }
                j = runTo;
            }
        }
    };

    if (coverageTiles == nullptr) {
        for (std::int32_t r = 0; r < band.count; ++r) writeRowPart(r, columns.first, columns.end);
        return;
    }
    CoverBandStrip(columns, band, runs, verdicts, tileCount, insideValue, outsideValue, coverageTiles);
    ForEachRunOf(kTileWritten, coverageTiles, tileCount, 1, [&](std::int32_t firstTile, std::int32_t endTile) {
        const std::int32_t from = columns.first + firstTile * kTileSide;
        const std::int32_t to = columns.first + endTile * kTileSide < columns.end ? columns.first + endTile * kTileSide
                                                                                  : columns.end;
        for (std::int32_t r = 0; r < band.count; ++r) writeRowPart(r, from, to);
    });
}

// A single column or row divides by zero: every distance is not a number or
// infinite, and every pixel outside. For such a mask, writes rows
// [firstRow, endRow) (or, with a coverage map, marks their tiles) and says
// so; for any other, does nothing.
inline bool WriteThinMaskRows(std::int32_t width, std::int32_t height, std::int32_t firstRow, std::int32_t endRow,
                              std::uint8_t outsideValue, const MaskCoverage& coverage, std::uint8_t* mask) {
    if (width != 1 && height != 1) return false;
    if (coverage.tiles) {
        CoverWholeRows(coverage, firstRow, endRow, outsideValue);
    } else {
        std::memset(mask + std::size_t(firstRow) * std::size_t(width), outsideValue,
                    std::size_t(width) * std::size_t(endRow - firstRow));
    }
    return true;
}

// Writes rows [firstRow, endRow) of a mask of width x height bytes (mask is
// the whole mask's first byte), strip by strip and band by band. firstRow is
// a multiple of kTileSide, so every band is the one a whole mask has, and
// any split of the rows writes the whole mask's bytes.
// fillStripX(first, count, x) writes the single-precision x of columns
// first ... first + count - 1, in order; rowY(i) gives row i's y; and
// exactByte(i, j, x) decides pixel (i, j), whose strip x is x, exactly.
// With coverage.tiles set, only the tiles that hold both values are
// written, and the map says what every tile of the rows holds.
template <typename FillStripX, typename RowY, typename ExactByte>
void WriteMaskByStrips(std::int32_t width, std::int32_t firstRow, std::int32_t endRow, const OutlineLimits& limits,
                       std::uint8_t insideValue, std::uint8_t outsideValue, FillStripX fillStripX, RowY rowY,
                       ExactByte exactByte, const MaskCoverage& coverage, std::uint8_t* mask) {
    float stripX[kStripColumns];
    for (std::int32_t first = 0; first < width; first += kStripColumns) {
        const std::int32_t count = width - first < kStripColumns ? width - first : kStripColumns;
        fillStripX(first, count, stripX);
        const StripColumns columns{stripX, first, first + count, first + FirstColumnNotLeft(stripX, 0, count)};
        auto stripExactByte = [&](std::int32_t i, std::int32_t j) { return exactByte(i, j, stripX[j - first]); };
        for (std::int32_t bandStart = firstRow; bandStart < endRow; bandStart += kTileSide) {
            BandRows band;
            band.firstRow = bandStart;
            band.count = endRow - bandStart < kTileSide ? endRow - bandStart : kTileSide;
            for (std::int32_t r = 0; r < band.count; ++r) {
                const double y = rowY(bandStart + r);
                band.y[r] = static_cast<float>(y);
                band.ySquared[r] = static_cast<float>(y * y);
                band.bytes[r] = mask + std::size_t(bandStart + r) * std::size_t(width);
            }
            band.nearestSquare = band.ySquared[0];
            band.farthestSquare = band.ySquared[0];
            for (std::int32_t r = 1; r < band.count; ++r) {
                if (band.ySquared[r] < band.nearestSquare) band.nearestSquare = band.ySquared[r];
                if (band.ySquared[r] > band.farthestSquare) band.farthestSquare = band.ySquared[r];
            }
            std::uint8_t* coverageTiles = coverage.tiles ? coverage.tiles +
                                                               std::size_t(bandStart / kTileSide) *
                                                                   std::size_t(coverage.tilesAcross) +
                                                               std::size_t(first / kTileSide)
                                                         : nullptr;
            WriteBandStrip(columns, band, limits, insideValue, outsideValue, stripExactByte, coverageTiles);
        }
    }
}
