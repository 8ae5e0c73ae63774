// The record fields that decide a mask, for tests that render one.
#pragma once

#include <cstdint>
#include <ostream>

struct MaskRecord {
    std::int32_t width;
    std::int32_t height;
    float progress;
    float centerX;
    float centerY;
    std::uint32_t options;
};

inline std::ostream& operator<<(std::ostream& out, const MaskRecord& r) {
    return out << r.width << "x" << r.height << " progress " << r.progress << " centre (" << r.centerX << ", "
               << r.centerY << ") options " << r.options;
}
