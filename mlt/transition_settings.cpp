/*
 * Plain arithmetic that holds a place, a number and a thread count to what drawing can use.
 */
#include "mlt/transition_settings.h"

#include <algorithm>

double ProgressOfPlace(std::int64_t position, std::int64_t in, std::int64_t out) {
    if (out <= in) return 1.0;
    if (position <= in) return 0.0;
    if (position >= out) return 1.0;
    return double(position - in) / double(out - in);
}

double HeldInRange(double value, double low, double high, double fallback) {
    // Only NaN differs from itself, and clamp would hand it through.
    if (value != value) return fallback;
    return std::clamp(value, low, high);
}

std::int32_t BandCountOf(std::int32_t threads, std::int32_t poolSize, std::int32_t rows) {
    std::int32_t bands = threads == 0 ? poolSize : threads;
    if (bands < 1) bands = 1;
    // With 8 threads, 5 rows give 5 bands; 0 rows still give 1.
    return std::max(1, std::min(bands, rows));
}
