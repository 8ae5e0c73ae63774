// Segment choice shared by both curve evaluators, in the precision of the
// caller's tables (float knots for the SSE path, double for the FPU path).
#pragma once

#include <cstdint>

// The segment of t and its neighbour knots, or valid = false where the curve
// is zero (t below the first knot, or a segment of non-positive width).
struct CurveSegmentChoice {
    bool valid;
    std::int32_t index;           // the segment's left knot
    std::int32_t beforeIndex;     // the knot before it
    std::int32_t afterNextIndex;  // the knot after its right end
};

// Smallest k in 0..count-1 with t <= knots[k], else count. False comparisons
// (t not a number) fall through to count. Five knots per pass while they last.
template <typename Real>
std::int32_t FindCurveKnot(const Real* knots, std::int32_t count, Real t) {
    std::int32_t k = 0;
    if (count >= 6) {
        for (; k <= count - 6; k += 5) {
            if (t <= knots[k]) return k;
            if (t <= knots[k + 1]) return k + 1;
            if (t <= knots[k + 2]) return k + 2;
            if (t <= knots[k + 3]) return k + 3;
            if (t <= knots[k + 4]) return k + 4;
        }
    }
    for (; k < count; ++k) {
        if (t <= knots[k]) return k;
    }
    return count;
}

template <typename Real>
CurveSegmentChoice ChooseCurveSegment(const Real* knots, std::int32_t count, Real t) {
    CurveSegmentChoice choice{false, 0, 0, 0};
    const std::int32_t k = FindCurveKnot(knots, count, t);
    std::int32_t i;
    if (t >= knots[k]) {
        // The last knot ends the segment before it instead of starting one.
        i = (k == count - 1) ? count - 2 : k;
    } else {
        i = k - 1;
    }
    if (i == -1) return choice;
    if (!(knots[i + 1] - knots[i] > Real(0))) return choice;
    choice.valid = true;
    choice.index = i;
    choice.beforeIndex = (i - 1 < 0) ? count + 1 : i - 1;
    choice.afterNextIndex = (i + 2 > count - 1) ? count : i + 2;
    return choice;
}
