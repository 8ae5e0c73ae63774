// One row of a mask strip, decided in three tiers: runs wholly inside or
// outside every possible outline are filled at once, the pixels between
// them are decided by their direction bin's limits, and only those near the
// outline are left to the renderer's exact per-pixel evaluation.
#pragma once

#include <cstdint>
#include <cstring>

#include "render/outline_limits.h"

// The single-precision x of the strip's columns, non-decreasing.
struct StripColumns {
    const float* x;          // x[j - first] for first <= j < end
    std::int32_t first;
    std::int32_t end;
    std::int32_t centre;     // the first column with x >= 0, or end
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

// The first column of [from, to) where beyond(column) turns from true to
// false (true once more and then false again is impossible on either side of
// the centre: the squared distance only falls before it and only grows after).
template <typename Predicate>
std::int32_t FirstColumnWhereNot(std::int32_t from, std::int32_t to, Predicate holds) {
    while (from < to) {
        const std::int32_t middle = from + (to - from) / 2;
        if (holds(middle)) from = middle + 1;
        else to = middle;
    }
    return from;
}

// Decides columns [from, to) one by one; exactByte(j) gives the exact byte.
template <typename ExactByte>
void DecideByDirection(std::uint8_t* row, const StripColumns& columns, std::int32_t from, std::int32_t to,
                       float y, float ySquared, const OutlineLimits& limits, std::uint8_t insideValue,
                       std::uint8_t outsideValue, ExactByte& exactByte) {
    const float* x = columns.x - columns.first;
    for (std::int32_t j = from; j < to; ++j) {
        const float distance = SquaredDistance(x[j], ySquared);
        const std::int32_t bin = DirectionBin(x[j], y);
        if (bin >= 0) {
            const DistanceLimits& limit = limits.direction[bin];
            if (distance < limit.inside) {
                row[j] = insideValue;
                continue;
            }
            if (distance > limit.outside) {
                row[j] = outsideValue;
                continue;
            }
        }
        row[j] = exactByte(j);
    }
}

// Writes row[first .. end) of the strip for the row at y.
template <typename ExactByte>
void WriteRowStrip(std::uint8_t* row, const StripColumns& columns, float y, float ySquared,
                   const OutlineLimits& limits, std::uint8_t insideValue, std::uint8_t outsideValue,
                   ExactByte& exactByte) {
    const float* x = columns.x - columns.first;
    const DistanceLimits all = limits.everyDirection;
    auto surelyOutside = [&](std::int32_t j) { return SquaredDistance(x[j], ySquared) > all.outside; };
    auto surelyInside = [&](std::int32_t j) { return SquaredDistance(x[j], ySquared) < all.inside; };
    auto notSurelyOutside = [&](std::int32_t j) { return !surelyOutside(j); };
    auto notSurelyInside = [&](std::int32_t j) { return !surelyInside(j); };

    // Left of the centre the squared distance falls with the column, right
    // of it it grows: outside, between, inside, between, outside.
    const std::int32_t outsideLeftEnd = FirstColumnWhereNot(columns.first, columns.centre, surelyOutside);
    const std::int32_t outsideRightStart = FirstColumnWhereNot(columns.centre, columns.end, notSurelyOutside);
    const std::int32_t insideStart = FirstColumnWhereNot(outsideLeftEnd, columns.centre, notSurelyInside);
    const std::int32_t insideEnd = FirstColumnWhereNot(columns.centre, outsideRightStart, surelyInside);

    if (outsideLeftEnd > columns.first)
        std::memset(row + columns.first, outsideValue, std::size_t(outsideLeftEnd - columns.first));
    DecideByDirection(row, columns, outsideLeftEnd, insideStart, y, ySquared, limits, insideValue, outsideValue,
                      exactByte);
    if (insideEnd > insideStart) std::memset(row + insideStart, insideValue, std::size_t(insideEnd - insideStart));
    DecideByDirection(row, columns, insideEnd, outsideRightStart, y, ySquared, limits, insideValue, outsideValue,
                      exactByte);
    if (columns.end > outsideRightStart)
        std::memset(row + outsideRightStart, outsideValue, std::size_t(columns.end - outsideRightStart));
}
