/*
 * Holds three parallel tables: index i of either curve is the radius at CurveKnots[i], so
 * reordering one means reordering all.
 */
#include "shape/curve_tables.h"

const float CurveKnots[kCurveTableSize] = {
    0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, -0.1f,
};

const float EarlyCurve[kCurveTableSize] = {
    0.40f, 0.45f, 0.42f, 0.43f, 0.40f, 0.45f, 0.50f, 0.40f, 0.45f, 0.38f, 0.40f, 0.45f, 0.38f,
};

const float LateCurve[kCurveTableSize] = {
    0.80f, 0.90f, 0.85f, 0.90f, 0.75f, 0.80f, 0.70f, 0.80f, 0.95f, 0.90f, 0.80f, 0.90f, 0.90f,
};

// Stays zero until SetCurveKnotCount first runs.
std::atomic<std::int32_t> CurveKnotCount{0};
