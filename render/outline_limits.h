// Where a pixel can lie relative to the outline, decided without its angle:
// for each of 1024 direction bins (eight octants by the ratio of the smaller
// to the larger of |x| and |y|), the squared distances below which every
// pixel of the bin is surely inside the shape and above which it is surely
// outside, for any curve values within the renderer's error of the double
// curves. Pixels between the two need the exact evaluation.
#pragma once

#include <cmath>
#include <cstdint>

#include "render/reveal_angle.h"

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
    DistanceLimits direction[kDirectionBinCount];
    DistanceLimits everyDirection;  // the weakest limits over all bins
};

// What the shape radius of a frame depends on besides the curves.
struct ShapeBand {
    std::int64_t percent;   // K
    double percentReal;     // K as the renderer holds it
    double percentPast60;   // K - 60 as the renderer holds it
    double lateOffset;      // as the renderer holds it
    double radiusScale;     // P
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

void ComputeOutlineLimits(const ShapeBand& band, OutlineLimits& limits);

// The direction bin of the pixel at (x, y), or -1 for the centre itself.
// Octants 0 to 3 have |x| >= |y| (x negative: +2, y negative: +1), octants
// 4 to 7 have |y| > |x| (y negative: +2, x negative: +1).
inline std::int32_t DirectionBin(float x, float y) {
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    std::int32_t octant;
    float ratio;
    if (ax >= ay) {
        if (ax == 0.0f) return -1;
        ratio = ay / ax;
        octant = (x < 0.0f ? 2 : 0) + (y < 0.0f ? 1 : 0);
    } else {
        ratio = ax / ay;
        octant = 4 + (y < 0.0f ? 2 : 0) + (x < 0.0f ? 1 : 0);
    }
    std::int32_t bin = static_cast<std::int32_t>(ratio * float(kRatioBinsPerOctant));
    if (bin >= kRatioBinsPerOctant) bin = kRatioBinsPerOctant - 1;
    return octant * kRatioBinsPerOctant + bin;
}

// The sum that the limits bound, formed the same way everywhere.
inline float SquaredDistance(float x, float ySquared) { return x * x + ySquared; }
