#include "render/outline_limits.h"

#include <cmath>

#include "render/reveal_frame.h"
#include "shape/curve_bounds.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Slack on the curve parameter of a bin: the ratio in single precision moves
// the angle by about 1.2e-7, the fixed quarter turn on the vertical axis lies
// 1.3e-6 from pi/2 (2.1e-7 in t), and single(t) rounds by 6e-8.
constexpr double kParameterSlack = 1e-6;
// Slack on the shape radius for its rounding to single precision.
constexpr double kRadiusSlack = 1e-6;
// Slack on the squared distance for the single-precision sum x*x + y*y
// (at most about 2.5e-7 relative, y and y*y converted included) and the
// rounding of the limits themselves.
constexpr double kInsideFactor = 1.0 - 4e-6;
constexpr double kOutsideFactor = 1.0 + 4e-6;
constexpr double kLargestLimit = 1e38;
constexpr double kSmallestLimit = 1e-30;

CurveRange Widened(CurveRange range, double margin) { return {range.low - margin, range.high + margin}; }

// The phase formulas are linear and non-decreasing in the early and the late
// curve's value for K >= 0 (non-increasing in the early value for K < 0), so
// the extremes lie at the corners.
void ShapeRadiusRange(const FrameShape& shape, CurveRange early, CurveRange late, double& low, double& high) {
    low = INFINITY;
    high = -INFINITY;
    const double earlyEnds[2] = {early.low, early.high};
    const double lateEnds[2] = {late.low, late.high};
    for (double e : earlyEnds) {
        for (double l : lateEnds) {
            const double s = ShapeRadius<double>(shape.percent, e, l, shape.percentReal, shape.percentPast60,
                                                 shape.lateOffset);
            if (s < low) low = s;
            if (s > high) high = s;
        }
    }
    low -= std::fabs(low) * kRadiusSlack;
    high += std::fabs(high) * kRadiusSlack;
}

float InsideLimit(double radius, double scale) {
    if (!(radius > 0.0)) return -1.0f;
    const double scaled = radius * scale;
    const double limit = scaled * scaled * kInsideFactor;
    if (limit < kSmallestLimit) return -1.0f;
    if (limit > kLargestLimit) return float(kLargestLimit);
    return static_cast<float>(limit);
}

float OutsideLimit(double radius, double scale) {
    if (!(radius > 0.0)) return -1.0f;
    const double scaled = radius * scale;
    const double limit = scaled * scaled * kOutsideFactor;
    if (limit < kSmallestLimit) return float(kSmallestLimit);
    if (limit > kLargestLimit) return INFINITY;
    return static_cast<float>(limit);
}

}  // namespace

namespace {

// Calls each(bin, tLow, tHigh) for every direction bin with the curve
// parameters that bound its angles.
template <typename Each>
void ForEachBinParameters(const AngleConstants& angleConstants, Each each) {
    double edge[kRatioBinsPerOctant + 1];
    for (std::int32_t b = 0; b <= kRatioBinsPerOctant; ++b)
        edge[b] = std::atan(double(b) / double(kRatioBinsPerOctant));
    for (std::int32_t sector = 0; sector < 8; ++sector) {
        // Sector s spans the angles -pi + s pi/4 to -pi + (s + 1) pi/4.
        const bool ratioGrows = (sector % 2) == 0;
        const double start = -kPi + sector * (kPi / 4);
        const double end = start + kPi / 4;
        for (std::int32_t k = 0; k < kRatioBinsPerOctant; ++k) {
            double low;
            double high;
            if (ratioGrows) {
                low = start + edge[k];
                high = start + edge[k + 1];
            } else {
                low = end - edge[kRatioBinsPerOctant - k];
                high = end - edge[kRatioBinsPerOctant - 1 - k];
            }
            each(sector * kRatioBinsPerOctant + k, CurveParameter(low, angleConstants) - kParameterSlack,
                 CurveParameter(high, angleConstants) + kParameterSlack);
        }
    }
}

// A bin's limits from the ranges of its curve values.
DistanceLimits BinLimits(const FrameShape& shape, CurveRange early, CurveRange late) {
    double radiusLow;
    double radiusHigh;
    ShapeRadiusRange(shape, early, late, radiusLow, radiusHigh);
    return DistanceLimits{InsideLimit(radiusLow, shape.radiusScale), OutsideLimit(radiusHigh, shape.radiusScale)};
}

void Weaken(DistanceLimits& weakest, const DistanceLimits& bin) {
    if (bin.inside < weakest.inside) weakest.inside = bin.inside;
    if (bin.outside > weakest.outside) weakest.outside = bin.outside;
}

// Sectors 0 and 1 hold x < 0, y < 0; 2 and 3 x >= 0, y < 0; 4 and 5
// x >= 0, y >= 0; 6 and 7 x < 0, y >= 0 (DirectionBin).
constexpr std::int32_t kQuarterOfSector[8] = {QuarterOf(true, true),  QuarterOf(true, true),   QuarterOf(false, true),
                                              QuarterOf(false, true), QuarterOf(false, false), QuarterOf(false, false),
                                              QuarterOf(true, false), QuarterOf(true, false)};

void SetWeakest(OutlineLimits& limits) {
    DistanceLimits weakest{INFINITY, -INFINITY};
    for (DistanceLimits& quarter : limits.quarter) quarter = weakest;
    for (std::int32_t bin = 0; bin < kDirectionBinCount; ++bin) {
        Weaken(weakest, limits.direction[bin]);
        Weaken(limits.quarter[kQuarterOfSector[bin / kRatioBinsPerOctant]], limits.direction[bin]);
    }
    limits.everyDirection = weakest;
}

}  // namespace

void ComputeOutlineBinCurves(double curveMargin, const AngleConstants& angleConstants, OutlineBinCurves& curves) {
    CurveCubics early;
    CurveCubics late;
    LoadEarlyCurveCubics(early);
    LoadLateCurveCubics(late);
    curves.curveMargin = curveMargin;
    curves.angleConstants = angleConstants;
    ForEachBinParameters(angleConstants, [&](std::int32_t bin, double tLow, double tHigh) {
        curves.early[bin] = Widened(BoundCurve(early, tLow, tHigh), curveMargin);
        curves.late[bin] = Widened(BoundCurve(late, tLow, tHigh), curveMargin);
    });
}

void ComputeOutlineLimitsFromBinCurves(const FrameShape& shape, const OutlineBinCurves& curves, OutlineLimits& limits) {
    const bool needsLate = shape.percent > kEarlyPhaseEnd;
    for (std::int32_t bin = 0; bin < kDirectionBinCount; ++bin)
        limits.direction[bin] = BinLimits(shape, curves.early[bin],
                                          needsLate ? curves.late[bin] : CurveRange{0.0, 0.0});
    SetWeakest(limits);
}

void ComputeOutlineLimits(const FrameShape& shape, const OutlineBinCurves* keptCurves, OutlineLimits& limits) {
    if (keptCurves && keptCurves->curveMargin == shape.curveMargin &&
        keptCurves->angleConstants.quarterTurn == shape.angleConstants.quarterTurn &&
        keptCurves->angleConstants.halfTurn == shape.angleConstants.halfTurn) {
        ComputeOutlineLimitsFromBinCurves(shape, *keptCurves, limits);
        return;
    }
    OutlineBinCurves curves;
    ComputeOutlineBinCurves(shape.curveMargin, shape.angleConstants, curves);
    ComputeOutlineLimitsFromBinCurves(shape, curves, limits);
}
