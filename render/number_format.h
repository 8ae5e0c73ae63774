// Number handling shared by both renderers.
#pragma once

#include <cmath>
#include <cstdint>

// Conversion toward zero as the processor does it: a value out of the 32-bit
// range, or not a number, gives 0x80000000.
inline std::int32_t TruncToInt32(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// atan2 rounded to double. On the x87 unit a library result can arrive with
// a 64-bit mantissa; a store to memory rounds it.
inline double RoundedAtan2(double y, double x) {
#if defined(__i386__)
    volatile double angle = std::atan2(y, x);
    return angle;
#else
    return std::atan2(y, x);
#endif
}

// The inside test of every pixel: strictly inside, a tie or a distance that
// is not a number is outside.
inline std::uint8_t MaskByte(double shapeRadius, double scaledDistance, std::uint8_t insideValue,
                             std::uint8_t outsideValue) {
    return shapeRadius > scaledDistance ? insideValue : outsideValue;
}
