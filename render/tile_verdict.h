// The verdicts on the tiles of a band between a row's runs: a tile wholly
// inside or outside the outline by its distances and directions, or mixed,
// its pixels then decided one by one by the tile's limits, their own
// direction bin's, and last the renderer's exact evaluation.
#pragma once

#include <cmath>
#include <cstdint>

#include "render/mask_strip.h"
#include "render/outline_limits.h"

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
inline TileVerdict JudgeTile(const StripColumns& columns, const BandRows& band, std::int32_t from, std::int32_t to,
                             const OutlineLimits& limits, DistanceLimits& tileLimits) {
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
        const std::int32_t corners[4] = {DirectionBin(xLow, yLow), DirectionBin(xLow, yHigh), DirectionBin(xHigh, yLow),
                                         DirectionBin(xHigh, yHigh)};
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
void DecideByDirection(std::uint8_t* bytes, const float* x, std::int32_t from, std::int32_t to, float y, float ySquared,
                       const OutlineLimits& limits, DistanceLimits tileLimits, std::uint8_t insideValue,
                       std::uint8_t outsideValue, ExactByte& exactByte, std::int32_t row) {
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
