// The imaging library's mask transform: a soft edge, a feather of the mask's
// outline. Integer arithmetic throughout, so every build gives the same bytes.
#pragma once

#include <cstdint>

// Results besides 0 (success).
constexpr std::int32_t kTransformBadMask = -1;      // null pointer, size not positive or over 32 bits
constexpr std::int32_t kTransformBadWidth = -2;     // |maskParam| over kFeatherMaxWidth
constexpr std::int32_t kTransformOutOfMemory = -3;  // no room for the distance tables

// Writes width * height bytes of target from the same bytes of source, which
// it only reads (target may be source itself). The outline runs between the
// high side (bytes 0x80 and up) and the low side. With a feather width F from
// ChooseFeather, a pixel whose centre lies less than F pixels from the outline
// (Euclidean distance to the nearest other-side pixel below F + 0.5) gets
// 255 * c rounded to nearest, where c is how far the ramp has reached towards
// the high side; the low side's values mirror the high side's (255 - value).
// Every other pixel keeps its source byte exactly. F = 0 copies the mask.
std::int32_t FeatherMaskOutline(const std::uint8_t* source, std::uint8_t* target, std::int32_t width,
                                std::int32_t height, std::int32_t maskParam, std::uint32_t options);
