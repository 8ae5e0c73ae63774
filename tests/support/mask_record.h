// The record fields that decide a mask, for tests that render one.
#pragma once

#include <cstdint>

struct MaskRecord {
    std::int32_t width;
    std::int32_t height;
    float progress;
    float centerX;
    float centerY;
    std::uint32_t options;
};
