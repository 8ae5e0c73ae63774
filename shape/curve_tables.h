// The two closed radius curves: 11 knots at t = 0.0 ... 1.0 plus two wrap
// entries (1.1 carrying the value at 0.1, -0.1 carrying the value at 0.9).
#pragma once

#include <atomic>
#include <cstdint>

constexpr std::int32_t kCurveKnots = 11;
constexpr int kCurveEntryCount = kCurveKnots + 2;  // the knots and the two wrap entries
// The single-precision tables are laid out this long, zero past the entries.
constexpr int kCurveTableSize = 24;

// Curve selectors of EvalShapeCurveSse: 3 is EarlyCurve, anything else LateCurve.
constexpr std::int32_t kEarlyCurveSelector = 3;
constexpr std::int32_t kLateCurveSelector = 4;

// Single-precision tables, constant for the life of the module.
extern const float CurveKnots[kCurveTableSize];
extern const float EarlyCurve[kCurveTableSize];
extern const float LateCurve[kCurveTableSize];

// The shared knot count; every call that builds a mask sets it to 11.
// Relaxed: concurrent calls all store the same value.
extern std::atomic<std::int32_t> CurveKnotCount;

inline std::int32_t ReadCurveKnotCount() { return CurveKnotCount.load(std::memory_order_relaxed); }
inline void SetCurveKnotCount() { CurveKnotCount.store(kCurveKnots, std::memory_order_relaxed); }
