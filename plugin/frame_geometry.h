// Addressing of the region in the host's 24-bit frames.
#pragma once

#include <cstdint>

#include "host/eff_frame_params.h"

// The region of the three frames that one call renders: pointers to its first
// pixel in each frame, the frames' shared row stride and the region's size.
struct FrameRegion {
    std::uint8_t* destination;
    const std::uint8_t* outgoing;
    const std::uint8_t* incoming;
    std::int32_t rowStride;
    std::int32_t width;
    std::int32_t height;
};

// Bytes from one row to the next of a 24-bit frame biWidth pixels wide:
// 3 x biWidth rounded up to a multiple of 4.
std::int32_t RowStride(std::int32_t biWidth);

// Byte offset of the region's first pixel within each frame.
std::int32_t RegionOffset(std::int32_t regionX, std::int32_t regionY, std::int32_t rowStride);

FrameRegion LocateRegion(const EffFrameParams& params);
