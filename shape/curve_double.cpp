/*
 * Builds the cubic of one curve segment from eleven table values and evaluates it, passing
 * everything through the caller's CurveWorkState. The knots must be loaded first, because that
 * step also sets the count that places the wrap entries. Each setup overwrites the previous cubic,
 * so an evaluation has to follow its own setup.
 */
#include "shape/curve_double.h"

#include "shape/curve_segment.h"

namespace {

// Entries 0 to 10 of each curve as the nearest doubles of their decimals.
constexpr double kEarlyValues[kCurveKnots] = {0.40, 0.45, 0.42, 0.43, 0.40, 0.45, 0.50, 0.40, 0.45, 0.38, 0.40};
constexpr double kLateValues[kCurveKnots] = {0.80, 0.90, 0.85, 0.90, 0.75, 0.80, 0.70, 0.80, 0.95, 0.90, 0.80};

void LoadCurveValues(CurveWorkState& state, const double (&values)[kCurveKnots]) {
    double* work = state.CurveWorkValues;
    for (int k = 0; k < kCurveKnots; ++k) work[k] = values[k];
    // With n = 11, entry 11 repeats the value at 0.1 and entry 12 the one at 0.9, which the loop
    // has just copied.
    const std::int32_t n = ReadCurveKnotCount();
    work[n] = values[1];
    work[n + 1] = work[n - 2];
}

}  // namespace

void LoadCurveWorkKnots(CurveWorkState& state) {
    static constexpr double kKnots[kCurveEntryCount] = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6,
                                                        0.7, 0.8, 0.9, 1.0, 1.1, -0.1};
    for (int k = 0; k < kCurveEntryCount; ++k) state.CurveWorkKnots[k] = kKnots[k];
    SetCurveKnotCount();
}

void LoadEarlyCurveValues(CurveWorkState& state) { LoadCurveValues(state, kEarlyValues); }
void LoadLateCurveValues(CurveWorkState& state) { LoadCurveValues(state, kLateValues); }

// Cubic Hermite segment in u (t less the left knot), with finite-difference
// end slopes.
double SetupCurveSegment(CurveWorkState& state, std::int32_t count, double t) {
    double* coefficients = state.CurveSegment;
    const CurveSegmentChoice segment = ChooseCurveSegment(state.CurveWorkKnots, count, t);
    if (!segment.valid) {
        // Left alone, the previous segment's cubic would give its c0 at u = 0 instead of 0.
        coefficients[0] = coefficients[1] = coefficients[2] = coefficients[3] = 0.0;
        return 0.0;
    }
    const double* knots = state.CurveWorkKnots;
    const double* values = state.CurveWorkValues;
    const std::int32_t i = segment.index;
    const std::int32_t before = segment.beforeIndex;
    const std::int32_t afterNext = segment.afterNextIndex;

    const double r = 1.0 / (knots[i + 1] - knots[i]);
    const double secant = (values[i + 1] - values[i]) * r;
    // Neighbouring segments compute the same slope at their shared knot, so the curve has no kink
    // there. For t = 0.25 on the early curve, i is 2, m0 and m1 are about -0.1 and the value comes
    // to about 0.425.
    const double m0 = (values[i + 1] - values[before]) / (knots[i + 1] - knots[before]);
    const double m1 = (values[afterNext] - values[i]) / (knots[afterNext] - knots[i]);
    coefficients[0] = values[i];
    coefficients[1] = m0;
    coefficients[2] = ((3.0 * secant - 2.0 * m0) - m1) * r;
    coefficients[3] = (r * r) * ((m0 - 2.0 * secant) + m1);
    return t - knots[i];
}

double EvalCurveSegment(const CurveWorkState& state, double u) {
    const double* c = state.CurveSegment;
    return ((c[3] * u + c[2]) * u + c[1]) * u + c[0];
}
