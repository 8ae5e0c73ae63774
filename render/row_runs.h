// The runs of one row of a strip: where the row lies wholly outside or
// wholly inside every possible outline, found by binary searches on the
// row's squared distances.
#pragma once

#include <cstdint>

#include "render/mask_strip.h"
#include "render/outline_limits.h"

// The first column of [from, to) that is not left of the centre's axis.
inline std::int32_t FirstColumnNotLeft(const float* x, std::int32_t from, std::int32_t to) {
    while (from < to) {
        const std::int32_t middle = from + (to - from) / 2;
        if (x[middle] < 0.0f) from = middle + 1;
        else
            to = middle;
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
        else
            to = middle;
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
