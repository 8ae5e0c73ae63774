// Bounds of the double-precision radius curves over intervals of the curve
// parameter, from the cubics of their segments: the extremes of a cubic on
// an interval lie at its ends or where its slope is zero.
#pragma once

#include <cstdint>

#include "shape/curve_tables.h"

// The segments of one curve, one a knot: ten between the knots 0.0 ... 1.0
// and the wrap segment from 1.0 to 1.1. Below 0.0 and from 1.1 on the curve
// is 0.
constexpr int kCurveSegmentCount = kCurveKnots;

struct CurveCubics {
    double segmentStart[kCurveSegmentCount + 1];  // the knots 0.0 ... 1.0, then 1.1
    double coefficients[kCurveSegmentCount][4];   // c0 ... c3 in u, from the segment start
    double turningPoints[kCurveSegmentCount][2];  // u where the slope is 0, within the segment
    std::int32_t turningPointCount[kCurveSegmentCount];
};

struct CurveRange {
    double low;
    double high;
};

// The cubics of EarlyCurve or LateCurve as the double-precision evaluator
// builds them; sets CurveKnotCount to 11.
void LoadEarlyCurveCubics(CurveCubics& cubics);
void LoadLateCurveCubics(CurveCubics& cubics);

// The smallest and largest value of the curve for t in [tLow, tHigh], as
// exact as the double evaluation of the cubics; 0 where t < 0 or t >= 1.1.
CurveRange BoundCurve(const CurveCubics& cubics, double tLow, double tHigh);
