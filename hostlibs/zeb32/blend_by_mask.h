// The imaging library's blend: two 24-bit frame regions mixed under a weight
// mask of one byte per pixel.
#pragma once

#include <cstdint>

// Weight 0xFF gives exactly the outgoing byte, 0x00 exactly the incoming one,
// and the weights in between a linear mix rounded to nearest.
inline std::uint8_t MixByWeight(std::uint8_t outgoingByte, std::uint8_t incomingByte, std::uint8_t weight) {
    const unsigned mixed = outgoingByte * unsigned{weight} + incomingByte * (255u - weight) + 127u;
    return static_cast<std::uint8_t>(mixed / 255u);
}

// Writes height rows of 3 * width bytes, rowStride bytes apart, of
// destination from the same bytes of outgoing and incoming; the mask's rows
// are width bytes apart. Nothing else is written: not the row padding, not
// anything outside the region. Non-positive sizes or a null pointer write
// nothing.
void BlendRegionUnderMask(std::uint8_t* destination, const std::uint8_t* outgoing, const std::uint8_t* incoming,
                          const std::uint8_t* weightMask, std::int32_t width, std::int32_t height,
                          std::int32_t rowStride);
