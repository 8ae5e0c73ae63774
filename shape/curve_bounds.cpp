/*
 * Bounds a curve over a parameter interval without sampling it. Loading copies each segment's
 * cubic out of a temporary CurveWorkState and stores where its slope vanishes. BoundCurve then
 * evaluates each segment the interval meets at the clipped ends and at the turning points between
 * them, since a cubic has its extremes nowhere else. The cubics must be loaded first; BoundCurve
 * only reads them.
 */
#include "shape/curve_bounds.h"

#include <cmath>

#include "shape/curve_double.h"

namespace {

double CubicValue(const double (&c)[4], double u) { return ((c[3] * u + c[2]) * u + c[1]) * u + c[0]; }

// Roots of the slope 3 c3 u^2 + 2 c2 u + c1 inside [0, width].
void FindTurningPoints(CurveCubics& cubics, int segment, double width) {
    const double* c = cubics.coefficients[segment];
    const double a = 3.0 * c[3];
    const double b = 2.0 * c[2];
    const double k = c[1];
    double roots[2];
    int count = 0;
    if (a == 0.0) {
        if (b != 0.0) roots[count++] = -k / b;
    } else {
        const double discriminant = b * b - 4.0 * a * k;
        if (discriminant >= 0.0) {
            // The stable pair: no cancellation in either root.
            const double root = std::sqrt(discriminant);
            const double q = -0.5 * (b + (b >= 0.0 ? root : -root));
            roots[count++] = q / a;
            // q is 0 only when b and k are both 0, and q / a has then already given the double
            // root 0. For c = {0, 0, 3, -2}, a = -6, b = 6 and k = 0 give q = -6 and the roots 1
            // and 0.
            if (q != 0.0) roots[count++] = k / q;
        }
    }
    cubics.turningPointCount[segment] = 0;
    for (int r = 0; r < count; ++r) {
        if (roots[r] > 0.0 && roots[r] < width)
            cubics.turningPoints[segment][cubics.turningPointCount[segment]++] = roots[r];
    }
}

void LoadCurveCubics(CurveCubics& cubics, void (*loadValues)(CurveWorkState&)) {
    CurveWorkState state;
    LoadCurveWorkKnots(state);
    loadValues(state);
    const std::int32_t count = ReadCurveKnotCount();
    for (int segment = 0; segment <= kCurveSegmentCount; ++segment)
        cubics.segmentStart[segment] = state.CurveWorkKnots[segment];
    for (int segment = 0; segment < kCurveSegmentCount; ++segment) {
        const double start = state.CurveWorkKnots[segment];
        const double end = state.CurveWorkKnots[segment + 1];
        // The midpoint keeps clear of the knots shared with neighbouring segments. The
        // coefficients are for u = t - start, not for t.
        SetupCurveSegment(state, count, 0.5 * (start + end));
        for (int c = 0; c < 4; ++c) cubics.coefficients[segment][c] = state.CurveSegment[c];
        FindTurningPoints(cubics, segment, end - start);
    }
}

void Widen(CurveRange& range, double value) {
    if (value < range.low) range.low = value;
    if (value > range.high) range.high = value;
}

}  // namespace

void LoadEarlyCurveCubics(CurveCubics& cubics) { LoadCurveCubics(cubics, LoadEarlyCurveValues); }
void LoadLateCurveCubics(CurveCubics& cubics) { LoadCurveCubics(cubics, LoadLateCurveValues); }

CurveRange BoundCurve(const CurveCubics& cubics, double tLow, double tHigh) {
    CurveRange range{INFINITY, -INFINITY};
    const double first = cubics.segmentStart[0];
    const double last = cubics.segmentStart[kCurveSegmentCount];
    // The curve counts as 0 before the first knot and from the last knot on, so tHigh == last
    // already brings in 0.
    if (tLow < first || tHigh >= last) Widen(range, 0.0);
    for (int segment = 0; segment < kCurveSegmentCount; ++segment) {
        const double start = cubics.segmentStart[segment];
        const double end = cubics.segmentStart[segment + 1];
        const double from = tLow > start ? tLow : start;
        const double to = tHigh < end ? tHigh : end;
        // An interval that just touches a knot gives from == to and is kept, so the segments on
        // both sides contribute their value there.
        if (from > to) continue;
        const double(&c)[4] = cubics.coefficients[segment];
        const double uFrom = from - start;
        const double uTo = to - start;
        Widen(range, CubicValue(c, uFrom));
        Widen(range, CubicValue(c, uTo));
        for (int r = 0; r < cubics.turningPointCount[segment]; ++r) {
            const double u = cubics.turningPoints[segment][r];
            if (u > uFrom && u < uTo) Widen(range, CubicValue(c, u));
        }
    }
    return range;
}
