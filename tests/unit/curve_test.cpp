/*
 * Checks the early and late shape curves, which run through eleven knots a tenth apart and
 * continue past their seam by two wrap entries. The double-precision side works on a
 * CurveWorkState whose knots must be loaded before any evaluation, which the fixture does; the
 * single-precision side reads the float tables directly. The tests go from the table contents to
 * the values on knots, across the seam and outside the range, then compare the two precisions and
 * check the knot search against a plain loop.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "shape/curve_double.h"
#include "shape/curve_segment.h"
#include "shape/curve_sse.h"
#include "shape/curve_tables.h"

namespace {

// Written as doubles because the tables are in single precision: 0.45f widened to double is not
// 0.45, and the double curves are compared exactly. The last value repeats the first, as the curve
// closes on itself.
constexpr double kEarlyDecimals[11] = {0.40, 0.45, 0.42, 0.43, 0.40, 0.45, 0.50, 0.40, 0.45, 0.38, 0.40};
constexpr double kLateDecimals[11] = {0.80, 0.90, 0.85, 0.90, 0.75, 0.80, 0.70, 0.80, 0.95, 0.90, 0.80};

class CurveTest : public ::testing::Test {
protected:
    CurveWorkState state{};
    void SetUp() override { LoadCurveWorkKnots(state); }
    double Early(double t) { return EvalEarlyCurve(state, t); }
    double Late(double t) { return EvalLateCurve(state, t); }
    static float EarlySse(float t) { return EvalShapeCurveSse(11, t, kEarlyCurveSelector); }
    static float LateSse(float t) { return EvalShapeCurveSse(11, t, kLateCurveSelector); }
};

// Entry 11 lies one step right of the last knot and takes the value of knot 1; entry 12 lies one
// step left of knot 0 and takes that of knot 9.
TEST_F(CurveTest, TablesHoldTheKnotsAndTheirWrapEntries) {
    EXPECT_EQ(ReadCurveKnotCount(), 11);
    EXPECT_EQ(CurveKnots[11], 1.1f);
    EXPECT_EQ(CurveKnots[12], -0.1f);
    EXPECT_EQ(EarlyCurve[11], EarlyCurve[1]);
    EXPECT_EQ(EarlyCurve[12], EarlyCurve[9]);
    EXPECT_EQ(LateCurve[11], LateCurve[1]);
    EXPECT_EQ(LateCurve[12], LateCurve[9]);
    for (int k = 13; k < kCurveTableSize; ++k) EXPECT_EQ(CurveKnots[k] + EarlyCurve[k] + LateCurve[k], 0.0f);
    // The work knots hold the decimal in double precision, not the widened float, so these compare
    // equal only to the double literals.
    EXPECT_EQ(state.CurveWorkKnots[11], 1.1);
    EXPECT_EQ(state.CurveWorkKnots[12], -0.1);
}

// Both loaders fill the same CurveWorkValues array, so the second replaces the first one's values
// and the late checks must follow the late load.
TEST_F(CurveTest, LoadersPlaceTheWrapEntriesAtTheKnotCount) {
    LoadEarlyCurveValues(state);
    EXPECT_EQ(state.CurveWorkValues[11], 0.45);
    EXPECT_EQ(state.CurveWorkValues[12], 0.38);
    LoadLateCurveValues(state);
    EXPECT_EQ(state.CurveWorkValues[11], 0.90);
    EXPECT_EQ(state.CurveWorkValues[12], 0.90);
    EXPECT_EQ(state.CurveWorkValues[9], 0.90);
}

// u = 0 on a knot, so both precisions give the table value exactly.
TEST_F(CurveTest, KnotsGiveTheirValuesExactly) {
    // Knot 10 is left out: t = 1.0 is computed from the far end of segment 9 and meets its value
    // only within rounding.
    for (int k = 0; k < 10; ++k) {
        // Dividing k by 10.0 rounds to the same double as the decimal literal, so t hits the work
        // knot exactly.
        EXPECT_EQ(Early(k / 10.0), kEarlyDecimals[k]) << k;
        EXPECT_EQ(Late(k / 10.0), kLateDecimals[k]) << k;
        EXPECT_EQ(EarlySse(CurveKnots[k]), EarlyCurve[k]) << k;
        EXPECT_EQ(LateSse(CurveKnots[k]), LateCurve[k]) << k;
    }
}

TEST_F(CurveTest, LastKnotEndsTheSegmentBeforeIt) {
    EXPECT_NEAR(Early(1.0), 0.40, 1e-15);
    EXPECT_NEAR(Late(1.0), 0.80, 1e-15);
    // The single-precision path works with reciprocal estimates, hence the much wider tolerance.
    EXPECT_NEAR(EarlySse(1.0f), 0.40, 1.3e-5);
    EXPECT_NEAR(LateSse(1.0f), 0.80, 1.3e-5);
    // Segment 9 with u = h: the value is not exactly V[10] but close.
    const double u = SetupCurveSegment(state, 11, 1.0);
    // In doubles this difference is slightly less than 0.1, so the expectation is written as the
    // subtraction itself.
    EXPECT_EQ(u, 1.0 - 0.9);
}

TEST_F(CurveTest, WrapSegmentContinuesPastTheSeam) {
    // Halfway between 0.40 and 0.45 a straight line would give 0.425; the curve's bend brings it
    // to 0.423125.
    EXPECT_NEAR(Early(1.05), 0.423125, 1e-15);
    EXPECT_NEAR(Late(1.05), 0.8375, 1e-15);
    // The largest parameter the renderers produce, at an angle of +pi.
    const double tDouble = ((3.141592653589793 + 3.14159) / 3.14159) / 2.0;
    EXPECT_NEAR(tDouble, 1.0000004223322894, 1e-16);
    EXPECT_NEAR(Early(tDouble), 0.40000015, 5e-9);
    EXPECT_NEAR(Late(tDouble), 0.80000000, 5e-9);
    // Rounded to single only at the end, this lands three float steps above 1, at 1 + 3 x 2^-23.
    const float tSingle = static_cast<float>(((3.141592653589793 + double(3.14159f)) / double(3.14159f)) / 2.0);
    EXPECT_NEAR(tSingle, 1.0000003576, 1e-10);
    EXPECT_NEAR(EarlySse(tSingle), 0.40000013, 2e-5);
    EXPECT_NEAR(LateSse(tSingle), 0.80000001, 2e-5);
}

TEST_F(CurveTest, OutsideTheRangeTheCurvesAreZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The upper end is exclusive: 1.1 itself already counts as outside, while 1.05 above still
    // gave a value.
    for (double t : {-4e-7, -0.05, -1.0, 1.1, 1.2, 50.0, -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(Early(t), 0.0) << t;
        EXPECT_EQ(Late(t), 0.0) << t;
        // The evaluation also clears this entry of the shared state, so nothing of an earlier
        // segment is left in it.
        EXPECT_EQ(state.CurveSegment[3], 0.0);
        EXPECT_EQ(EarlySse(float(t)), 0.0f) << t;
        EXPECT_EQ(LateSse(float(t)), 0.0f) << t;
    }
    // Not a number is passed on instead of becoming zero, unlike the infinities above.
    EXPECT_TRUE(std::isnan(Early(nan)));
    EXPECT_TRUE(std::isnan(Late(nan)));
    EXPECT_TRUE(std::isnan(EarlySse(std::numeric_limits<float>::quiet_NaN())));
}

TEST_F(CurveTest, SelectorThreeIsEarlyEverythingElseLate) {
    const float t = 0.33f;
    const float late = LateSse(t);
    // Shows that the two curves differ at this t; without it the equalities below would prove
    // nothing.
    EXPECT_NE(EvalShapeCurveSse(11, t, 3), late);
    for (std::int32_t selector : {4, 0, -1, 2, 5, INT32_MAX}) EXPECT_EQ(EvalShapeCurveSse(11, t, selector), late);
}

// The SSE path's reciprocal estimates keep it within about 5e-5 of the
// double-precision evaluation everywhere on [0, 1], and its bounds hold in both precisions.
TEST_F(CurveTest, SinglePrecisionTracksDoublePrecision) {
    double earlyMin = 1, earlyMax = 0, lateMin = 1, lateMax = 0, worst = 0;
    for (int step = 0; step <= 20000; ++step) {
        // Both precisions get the same rounded t, so the rounding of the parameter is not counted
        // as curve error.
        const float t = static_cast<float>(step / 20000.0);
        const double early = Early(t);
        const double late = Late(t);
        worst = std::fmax(worst, std::fabs(EarlySse(t) - early));
        worst = std::fmax(worst, std::fabs(LateSse(t) - late));
        earlyMin = std::fmin(earlyMin, early);
        earlyMax = std::fmax(earlyMax, early);
        // The single-precision value goes into the minimum too, since the lower bound of 0.7 must
        // hold in both precisions.
        lateMin = std::fmin(lateMin, std::fmin(late, double(LateSse(t))));
        lateMax = std::fmax(lateMax, late);
    }
    EXPECT_LT(worst, 5.2e-5);
    EXPECT_NEAR(earlyMin, 0.3778, 1e-4);
    EXPECT_NEAR(earlyMax, 0.5011, 1e-4);
    // 0.7f is slightly below 0.7, so the bound is widened from the float to let a value on the
    // knot pass.
    EXPECT_GE(lateMin, double(0.7f));
    EXPECT_NEAR(lateMax, 0.9538, 1e-4);
}

// The knot a plain scan finds: the first k with t <= knots[k], else count.
template <typename Real>
std::int32_t PlainKnotScan(const Real* knots, std::int32_t count, Real t) {
    // Every comparison with a NaN is false, so it runs through to count, as does a t above all the
    // knots.
    for (std::int32_t k = 0; k < count; ++k)
        if (t <= knots[k]) return k;
    return count;
}

// The five-at-a-time scan finds what a plain scan finds, in both precisions'
// knot tables and for every count around the passes' ends, for parameters
// on, just off and between every knot, outside the range and not a number.
TEST_F(CurveTest, SegmentChoiceMatchesAPlainScan) {
    std::vector<double> parameters = {
        -1.0, -0.1, 1.1, 1.2, 50.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    // An offset of 1e-9 separates doubles but mostly vanishes when rounded to single, where
    // neighbouring values near 1 are about 1e-7 apart.
    for (int k = 0; k <= 12; ++k)
        for (double offset : {-1e-9, 0.0, 1e-9, 0.05}) parameters.push_back(k / 10.0 + offset);
    for (std::int32_t count = 2; count <= kCurveEntryCount; ++count) {
        for (double t : parameters) {
            EXPECT_EQ(FindCurveKnot(state.CurveWorkKnots, count, t), PlainKnotScan(state.CurveWorkKnots, count, t))
                << "double, count " << count << ", t " << t;
            const float single = static_cast<float>(t);
            EXPECT_EQ(FindCurveKnot(CurveKnots, count, single), PlainKnotScan(CurveKnots, count, single))
                << "single, count " << count << ", t " << single;
        }
    }
    // Each knot itself, in its own precision.
    for (std::int32_t k = 0; k < kCurveEntryCount; ++k) {
        EXPECT_EQ(FindCurveKnot(state.CurveWorkKnots, kCurveKnots, state.CurveWorkKnots[k]),
                  PlainKnotScan(state.CurveWorkKnots, kCurveKnots, state.CurveWorkKnots[k]));
        EXPECT_EQ(FindCurveKnot(CurveKnots, kCurveKnots, CurveKnots[k]),
                  PlainKnotScan(CurveKnots, kCurveKnots, CurveKnots[k]));
    }
    for (int k = 0; k <= 11; ++k) {
        for (double offset : {-1e-9, 0.0, 1e-9, 0.05}) {
            const double t = k / 10.0 + offset;
            const double u = SetupCurveSegment(state, 11, t);
            // u is the distance from the segment's first knot: t = 0.35 gives about 0.05 from 0.3.
            // Outside the range it is 0.
            if (t < 0.0 || t >= 1.1) {
                EXPECT_EQ(u, 0.0);
                continue;
            }
            EXPECT_GE(u, 0.0) << t;
            EXPECT_LE(u, 0.1 + 1e-12) << t;
        }
    }
}

}  // namespace
