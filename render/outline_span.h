// A band of rows of a mask strip, decided in tiers. Per row, the runs
// wholly inside or outside every possible outline are filled at once. The
// pixels between them are taken by tiles of 16 x 16: a tile whose distances
// and directions put it wholly inside or outside the outline is filled; in
// the others each pixel is decided by the tile's limits or else by its own
// direction bin's, and only those near the outline are left to the
// renderer's exact evaluation.
#pragma once

#include <cstdint>
#include <cstring>

#include "render/mask_coverage.h"
#include "render/mask_kernel.h"
#include "render/outline_limits.h"

// Columns per strip: the kernels keep the x of a strip's columns in a table
// on the stack and write every row of the frame strip by strip. Rows up to
// 2K wide are one strip, so each row's runs are found once.
constexpr std::int32_t kStripColumns = 2048;
constexpr std::int32_t kStripTiles = kStripColumns / kTileSide;

// The single-precision x of a strip's columns, non-decreasing.
struct StripColumns {
    const float* x;          // x[j - first] for first <= j < end
    std::int32_t first;
    std::int32_t end;
    std::int32_t centre;     // the first column with x >= 0, or end
};

// Up to kTileSide rows: their y and y*y in single precision, non-decreasing
// in y, and where their bytes start.
struct BandRows {
    std::int32_t count;
    std::int32_t firstRow;
    float y[kTileSide];
    float ySquared[kTileSide];
    float nearestSquare;   // the least and the greatest of ySquared
    float farthestSquare;
    std::uint8_t* bytes[kTileSide];
};

// The first column of [from, to) that is not left of the centre's axis.
inline std::int32_t FirstColumnNotLeft(const float* x, std::int32_t from, std::int32_t to) {
    while (from < to) {
        const std::int32_t middle = from + (to - from) / 2;
        if (x[middle] < 0.0f) from = middle + 1;
        else to = middle;
    }
    return from;
}

// The first column of [from, to) where holds(column) turns false; holds is
// true on a prefix of the range, false after it.
template <typename Predicate>
std::int32_t FirstColumnWhereNot(std::int32_t from, std::int32_t to, Predicate holds) {
    while (from < to) {
        const std::int32_t middle = from + (to - from) / 2;
        if (holds(middle)) from = middle + 1;
        else to = middle;
    }
    return from;
}

// The same, searched outwards from guess, where the turn lay on a
// neighbouring row: a few tests when it has not moved far.
template <typename Predicate>
std::int32_t FirstColumnWhereNotNear(std::int32_t from, std::int32_t to, std::int32_t guess, Predicate holds) {
    guess = guess < from ? from : (guess > to ? to : guess);
    std::int32_t low = from;
    std::int32_t high = to;
    std::int32_t step = 1;
    if (guess < to && holds(guess)) {
        // The turn lies after guess.
        low = guess + 1;
        for (std::int32_t probe = low; probe < to; probe = low + step - 1) {
            if (!holds(probe)) {
                high = probe;
                break;
            }
            low = probe + 1;
            step *= 2;
        }
    } else {
        // At guess or before it.
        high = guess;
        for (std::int32_t probe = high - 1; probe >= from; probe = high - step) {
            if (holds(probe)) {
                low = probe + 1;
                break;
            }
            high = probe;
            step *= 2;
        }
    }
    return FirstColumnWhereNot(low, high, holds);
}

// A row's runs by the limits over every direction: outside before
// outsideLeftEnd and from outsideRightStart on, inside from insideStart to
// insideEnd, undecided between.
struct RowRuns {
    std::int32_t outsideLeftEnd;
    std::int32_t insideStart;
    std::int32_t insideEnd;
    std::int32_t outsideRightStart;
};

// Left of the centre the squared distance falls with the column, right of it
// it grows (both x*x and the sum round monotonically), so the runs are
// outside, undecided, inside, undecided, outside. left holds for every
// pixel of the row left of the centre's axis, right for the others.
// The runs of a neighbouring row, when given, are where the search starts.
inline RowRuns FindRowRuns(const StripColumns& columns, float ySquared, DistanceLimits left, DistanceLimits right,
                           const RowRuns* neighbour) {
    const float* x = columns.x - columns.first;
    auto surelyOutsideLeft = [&](std::int32_t j) { return SquaredDistance(x[j], ySquared) > left.outside; };
    auto surelyInsideLeft = [&](std::int32_t j) { return SquaredDistance(x[j], ySquared) < left.inside; };
    auto surelyOutsideRight = [&](std::int32_t j) { return SquaredDistance(x[j], ySquared) > right.outside; };
    auto surelyInsideRight = [&](std::int32_t j) { return SquaredDistance(x[j], ySquared) < right.inside; };
    auto notSurelyOutside = [&](std::int32_t j) { return !surelyOutsideRight(j); };
    auto notSurelyInside = [&](std::int32_t j) { return !surelyInsideLeft(j); };
    auto search = [&](std::int32_t from, std::int32_t to, std::int32_t RowRuns::*turn, auto holds) {
        return neighbour ? FirstColumnWhereNotNear(from, to, neighbour->*turn, holds)
                         : FirstColumnWhereNot(from, to, holds);
    };
    RowRuns runs;
    runs.outsideLeftEnd = search(columns.first, columns.centre, &RowRuns::outsideLeftEnd, surelyOutsideLeft);
    runs.outsideRightStart = search(columns.centre, columns.end, &RowRuns::outsideRightStart, notSurelyOutside);
    runs.insideStart = search(runs.outsideLeftEnd, columns.centre, &RowRuns::insideStart, notSurelyInside);
    runs.insideEnd = search(columns.centre, runs.outsideRightStart, &RowRuns::insideEnd, surelyInsideRight);
    return runs;
}

enum class TileVerdict : std::uint8_t { Unknown, Inside, Outside, Mixed };

// Limits that hold for every direction bin from first to last (in the
// angle's order); the weakest limits when that range is wide.
inline DistanceLimits LimitsOverBins(const OutlineLimits& limits, std::int32_t first, std::int32_t last,
                                     DistanceLimits combined) {
    for (std::int32_t bin = first; bin <= last; ++bin) {
        const DistanceLimits& limit = limits.direction[bin];
        if (limit.inside < combined.inside) combined.inside = limit.inside;
        if (limit.outside > combined.outside) combined.outside = limit.outside;
    }
    return combined;
}

constexpr std::int32_t kWidestTileBinRange = 2 * kRatioBinsPerOctant;

// Whether every pixel of the tile's columns [from, to) in the band lies
// surely inside or surely outside; tileLimits become limits that hold for
// every pixel of the tile. The pixels' squared distances lie between
// those of the nearest and the farthest corner; the directions of a
// rectangle that does not hold the centre lie between those of its corners.
inline TileVerdict JudgeTile(const StripColumns& columns, const BandRows& band, std::int32_t from,
                             std::int32_t to, const OutlineLimits& limits, DistanceLimits& tileLimits) {
    const float* x = columns.x - columns.first;
    const float xLow = x[from];
    const float xHigh = x[to - 1];
    const float yLow = band.y[0];
    const float yHigh = band.y[band.count - 1];
    const float nearestSquare = band.nearestSquare;
    const float farthestSquare = band.farthestSquare;
    const float xLowSize = std::fabs(xLow);
    const float xHighSize = std::fabs(xHigh);
    const float nearestX = (xLow <= 0.0f && xHigh >= 0.0f) ? 0.0f : (xLowSize < xHighSize ? xLowSize : xHighSize);
    const float farthestX = xLowSize > xHighSize ? xLowSize : xHighSize;
    const float nearest = SquaredDistance(nearestX, nearestSquare);
    const float farthest = SquaredDistance(farthestX, farthestSquare);

    DistanceLimits tile = limits.everyDirection;
    const bool holdsCentre = xLow <= 0.0f && xHigh >= 0.0f && yLow <= 0.0f && yHigh >= 0.0f;
    if (!holdsCentre) {
        const std::int32_t corners[4] = {DirectionBin(xLow, yLow), DirectionBin(xLow, yHigh),
                                         DirectionBin(xHigh, yLow), DirectionBin(xHigh, yHigh)};
        if (xHigh < 0.0f && yLow < 0.0f && yHigh >= 0.0f) {
            // Across the negative x axis, where the angle jumps from pi to -pi
            // (the centre row, y = +0, belongs to pi):
            // from the upper corners up to the last bin, and from the first
            // bin up to the lower corners.
            const std::int32_t upperFrom = corners[1] < corners[3] ? corners[1] : corners[3];
            const std::int32_t lowerTo = corners[0] > corners[2] ? corners[0] : corners[2];
            if ((kDirectionBinCount - upperFrom) + lowerTo < kWidestTileBinRange) {
                DistanceLimits combined{INFINITY, -INFINITY};
                combined = LimitsOverBins(limits, upperFrom, kDirectionBinCount - 1, combined);
                tile = LimitsOverBins(limits, 0, lowerTo, combined);
            }
        } else {
            std::int32_t low = corners[0];
            std::int32_t high = corners[0];
            for (std::int32_t corner : corners) {
                if (corner < low) low = corner;
                if (corner > high) high = corner;
            }
            if (high - low < kWidestTileBinRange) tile = LimitsOverBins(limits, low, high, {INFINITY, -INFINITY});
        }
    }
    tileLimits = tile;
    if (farthest < tile.inside) return TileVerdict::Inside;
    if (nearest > tile.outside) return TileVerdict::Outside;
    return TileVerdict::Mixed;
}

// Decides columns [from, to) of one row of a mixed tile one by one: by the
// tile's limits, which need no direction, then by the pixel's own direction
// bin; exactByte(row, j) gives the exact byte of the few left.
template <typename ExactByte>
void DecideByDirection(std::uint8_t* bytes, const float* x, std::int32_t from, std::int32_t to, float y,
                       float ySquared, const OutlineLimits& limits, DistanceLimits tileLimits,
                       std::uint8_t insideValue, std::uint8_t outsideValue, ExactByte& exactByte, std::int32_t row) {
    for (std::int32_t j = from; j < to; ++j) {
        const float distance = SquaredDistance(x[j], ySquared);
        if (distance < tileLimits.inside) {
            bytes[j] = insideValue;
            continue;
        }
        if (distance > tileLimits.outside) {
            bytes[j] = outsideValue;
            continue;
        }
        const std::int32_t bin = DirectionBin(x[j], y);
        if (bin >= 0) {
            const DistanceLimits& limit = limits.direction[bin];
            if (distance < limit.inside) {
                bytes[j] = insideValue;
                continue;
            }
            if (distance > limit.outside) {
                bytes[j] = outsideValue;
                continue;
            }
        }
        bytes[j] = exactByte(row, j);
    }
}

// Where each tile of the band stands when a coverage map is kept: the value
// of a tile that holds one value throughout, else kTileWritten. A tile
// holds one value when every row's run of that value spans it, or when it
// was judged wholly inside or outside; both are sure, so they never
// disagree. Any other tile is written whole.
inline void CoverBandStrip(const StripColumns& columns, const BandRows& band, const RowRuns* runs,
                           const TileVerdict* verdicts, std::int32_t tileCount, std::uint8_t insideValue,
                           std::uint8_t outsideValue, std::uint8_t* coverageTiles) {
    std::int32_t outsideLeftEnd = runs[0].outsideLeftEnd, outsideRightStart = runs[0].outsideRightStart;
    std::int32_t insideStart = runs[0].insideStart, insideEnd = runs[0].insideEnd;
    for (std::int32_t r = 1; r < band.count; ++r) {
        if (runs[r].outsideLeftEnd < outsideLeftEnd) outsideLeftEnd = runs[r].outsideLeftEnd;
        if (runs[r].outsideRightStart > outsideRightStart) outsideRightStart = runs[r].outsideRightStart;
        if (runs[r].insideStart > insideStart) insideStart = runs[r].insideStart;
        if (runs[r].insideEnd < insideEnd) insideEnd = runs[r].insideEnd;
    }
    for (std::int32_t tile = 0; tile < tileCount; ++tile) {
        const std::int32_t from = columns.first + tile * kTileSide;
        const std::int32_t to = from + kTileSide < columns.end ? from + kTileSide : columns.end;
        std::uint8_t entry = kTileWritten;
        if (to <= outsideLeftEnd || from >= outsideRightStart || verdicts[tile] == TileVerdict::Outside)
            entry = outsideValue;
        else if ((from >= insideStart && to <= insideEnd) || verdicts[tile] == TileVerdict::Inside)
            entry = insideValue;
        coverageTiles[tile] = entry;
    }
}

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
        const std::int32_t spans[2][2] = {{run.outsideLeftEnd, run.insideStart}, {run.insideEnd, run.outsideRightStart}};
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
            std::uint8_t* coverageTiles =
                coverage.tiles ? coverage.tiles + std::size_t(bandStart / kTileSide) * std::size_t(coverage.tilesAcross) +
                                     std::size_t(first / kTileSide)
                               : nullptr;
            WriteBandStrip(columns, band, limits, insideValue, outsideValue, stripExactByte, coverageTiles);
        }
    }
}
