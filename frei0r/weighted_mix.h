// The blend of two RGBA frames under a weight mask: weight 0xFF gives the
// outgoing pixel, 0x00 the incoming one, each byte exactly; in between every
// channel, alpha included, is mixed linearly and rounded to nearest.
#pragma once

#include <cstdint>

// All frames hold width x height pixels of 4 bytes, rows top-down.
void MixByWeight(const std::uint8_t* outgoing, const std::uint8_t* incoming, const std::uint8_t* weights,
                 std::uint8_t* output, std::int32_t width, std::int32_t height);
