// Where a pixel can lie relative to the outline, decided without its angle:
// for each of 1024 direction bins (eight sectors of the angle, each cut by
// the ratio of the smaller to the larger of |x| and |y|), the squared distances below which every
// pixel of the bin is surely inside the shape and above which it is surely
// outside, for any curve values within the renderer's error of the double
// curves. Pixels between the two need the exact evaluation.
#pragma once

#include <cmath>
#include <cstdint>

#include "render/reveal_angle.h"
#include "shape/curve_bounds.h"

constexpr std::int32_t kRatioBinsPerOctant = 128;
constexpr std::int32_t kDirectionBinCount = 8 * kRatioBinsPerOctant;

// Limits on the single-precision sum x*x + y*y of a pixel's coordinates: a
// pixel below inside is surely inside, one above outside surely outside.
// A limit of -1 decides nothing (inside) or everything (outside).
struct DistanceLimits {
    float inside;
    float outside;
};

struct OutlineLimits {
    DistanceLimits direction[kDirectionBinCount];  // by DirectionBin, in the angle's order
    DistanceLimits everyDirection;                 // the weakest limits over all bins
    // The weakest over the bins of each quarter of the plane, by
    // QuarterOf: the two sectors whose pixels share the signs of x and y.
    DistanceLimits quarter[4];
};

// The quarter of a pixel with x < 0 or not and y < 0 or not; the centre
// itself, which has no bin, is in none of them.
constexpr std::int32_t QuarterOf(bool xNegative, bool yNegative) { return (yNegative ? 0 : 2) + (xNegative ? 0 : 1); }

// What the shape radius of a frame depends on besides the curves.
struct FrameShape {
    std::int64_t percent;  // K
    double percentReal;    // K as the renderer holds it
    double percentPast60;  // K - 60 as the renderer holds it
    double lateOffset;     // as the renderer holds it
    double radiusScale;    // P
    // How far the renderer's curve values may lie from the double curves.
    double curveMargin;
    AngleConstants angleConstants;
};

// Curve margins of the two renderers. The single-precision curves with any
// reciprocal estimate within its documented error stay within about 5.2e-5
// of the double curves; the double evaluator differs from the exact cubics
// by rounding alone.
constexpr double kSingleCurveMargin = 1e-4;
constexpr double kDoubleCurveMargin = 1e-9;

// The ranges of both curves over each direction bin, widened by a curve
// margin: all of the limits' work that does not change from frame to frame.
// A caller that keeps them (they are about 32 KB) spares each frame that work.
struct OutlineBinCurves {
    double curveMargin;
    AngleConstants angleConstants;
    CurveRange early[kDirectionBinCount];
    CurveRange late[kDirectionBinCount];
};

void ComputeOutlineBinCurves(double curveMargin, const AngleConstants& angleConstants, OutlineBinCurves& curves);
// The limits of a frame's shape from bin curves made for its margin and
// angle constants.
void ComputeOutlineLimitsFromBinCurves(const FrameShape& shape, const OutlineBinCurves& curves, OutlineLimits& limits);
// The limits of a frame's shape: from keptCurves when given and made for
// its margin and angle constants, else from bin curves made here.
void ComputeOutlineLimits(const FrameShape& shape, const OutlineBinCurves* keptCurves, OutlineLimits& limits);

// The direction bin of the pixel at (x, y), or -1 for the centre itself.
// Bins run with the angle from -pi to pi: eight sectors of a quarter of a
// half turn, each cut into equal steps of the ratio of the smaller to the
// larger of |x| and |y| (so a bin spans at most 1/128 of a radian).
// Sectors where that ratio grows with the angle count their bins upwards,
// the others downwards.
inline std::int32_t DirectionBin(float x, float y) {
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    std::int32_t sector;
    bool ratioGrows;
    float ratio;
    if (ax >= ay) {
        if (ax == 0.0f) return -1;
        ratio = ay / ax;
        // x < 0: towards -pi (y < 0) or pi; x > 0: either side of angle 0.
        sector = x < 0.0f ? (y < 0.0f ? 0 : 7) : (y < 0.0f ? 3 : 4);
        ratioGrows = (sector == 0 || sector == 4);
    } else {
        ratio = ax / ay;
        sector = y < 0.0f ? (x < 0.0f ? 1 : 2) : (x < 0.0f ? 6 : 5);
        ratioGrows = (sector == 2 || sector == 6);
    }
    std::int32_t step = static_cast<std::int32_t>(ratio * float(kRatioBinsPerOctant));
    if (step >= kRatioBinsPerOctant) step = kRatioBinsPerOctant - 1;
    return sector * kRatioBinsPerOctant + (ratioGrows ? step : kRatioBinsPerOctant - 1 - step);
}

// The sum that the limits bound, formed the same way everywhere.
inline float SquaredDistance(float x, float ySquared) { return x * x + ySquared; }
