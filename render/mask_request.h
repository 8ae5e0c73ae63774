// What a reveal mask depends on, in plain values: the mask library knows no
// host and no host record.
#pragma once

#include <cstdint>

// The largest width or height a host that draws its own masks takes (the
// frei0r module, the MLT service): keeps every pixel count and byte offset
// well inside the hosts' int sizes and the mask library's 32-bit ones, and
// their sizes inside 64 bits.
constexpr std::int32_t kLargestSide = 32768;

struct MaskRequest {
    std::int32_t width;   // bytes per mask row
    std::int32_t height;  // mask rows
    float progress;       // 0 at the outgoing clip, 1 at the incoming clip
    // The shape's centre as fractions of the mask: centreX 0 at its first
    // column, 1 at its last; centreY 0 at its last row, 1 at its first.
    float centreX;
    float centreY;
    // The shape closes around the centre instead of opening, and the inside
    // and outside values swap.
    bool reverse;
};
