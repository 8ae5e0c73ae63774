// Double-precision evaluation of the radius curves. Each caller owns a
// working state, so overlapping frame calls cannot disturb one another.
// One value takes three steps that always run together: load the curve's
// values, set up the segment of t, evaluate the segment at u.
#pragma once

#include <cstdint>

#include "shape/curve_tables.h"

struct CurveWorkState {
    double CurveWorkKnots[kCurveEntryCount];
    double CurveWorkValues[kCurveEntryCount];
    double CurveSegment[4];  // c0, c1, c2, c3
};

// Knots 0.0 ... 1.0, 1.1, -0.1; also sets CurveKnotCount to 11.
void LoadCurveWorkKnots(CurveWorkState& state);
// The curve's 11 values, then the wrap entries at n = CurveKnotCount.
void LoadEarlyCurveValues(CurveWorkState& state);
void LoadLateCurveValues(CurveWorkState& state);
// Chooses t's segment, stores its cubic, returns u, t less the segment's
// left knot (0 and a zero cubic outside the curve's range).
double SetupCurveSegment(CurveWorkState& state, std::int32_t count, double t);
double EvalCurveSegment(const CurveWorkState& state, double u);

// Setup and evaluation on the values loaded last.
inline double EvalLoadedCurve(CurveWorkState& state, double t) {
    const double u = SetupCurveSegment(state, ReadCurveKnotCount(), t);
    return EvalCurveSegment(state, u);
}
inline double EvalEarlyCurve(CurveWorkState& state, double t) {
    LoadEarlyCurveValues(state);
    return EvalLoadedCurve(state, t);
}
inline double EvalLateCurve(CurveWorkState& state, double t) {
    LoadLateCurveValues(state);
    return EvalLoadedCurve(state, t);
}
