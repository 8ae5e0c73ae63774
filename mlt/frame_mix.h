// The two clips of one frame mixed under a reveal mask, in MLT's own image
// layouts, a band of rows at a time. The outgoing image is also the output:
// where the mask keeps it nothing is written.
//
// The mask is the mask library's, rows bottom-up: picture row r (from the
// top) takes mask row height - 1 - r, so no reversal pass is needed. A mask
// byte 0xFF keeps the outgoing pixel, 0x00 gives the incoming one, each byte
// exactly; in between every byte is mixed linearly and rounded to nearest.
#pragma once

#include <cstdint>

#include "render/mask_coverage.h"

// The widest image a band may be, for the runs of its rows of tiles.
constexpr std::int32_t kLargestMixWidth = 32768;

struct MixBand {
    std::uint8_t* outgoing;        // in and out
    const std::uint8_t* incoming;  // same size and layout
    const std::uint8_t* mask;      // width x height, rows bottom-up
    std::int32_t width;            // at most kLargestMixWidth
    std::int32_t height;
    std::int32_t firstRow;  // picture rows [firstRow, endRow)
    std::int32_t endRow;
    // When coverage.tiles is set, the mask's bytes are read only in the
    // tiles it marks written; every other tile is kept or copied whole.
    MaskCoverage coverage;
};

// mlt_image_rgba: 4 bytes a pixel, every channel (alpha too) under the
// pixel's weight.
void MixRgbaBand(const MixBand& band);

// mlt_image_yuv422, packed Y0 U Y1 V: each Y under its pixel's weight; the
// two chroma bytes of a pixel pair under the pair's weight, the rounded mean
// (a + b + 1) / 2 of its two pixels' weights. A last pixel without a partner
// (odd width) has its own weight for its one chroma byte.
void MixYuv422Band(const MixBand& band);

// The weight a pair of pixels' chroma takes.
inline std::uint8_t PairWeight(std::uint8_t left, std::uint8_t right) {
    return static_cast<std::uint8_t>((unsigned(left) + unsigned(right) + 1u) >> 1);
}
