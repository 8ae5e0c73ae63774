/*
 * Turns a host record into the pointers, stride and size that the copying and compositing work
 * from, with one byte offset serving all three frames.
 */
#include "plugin/frame_geometry.h"

namespace {

// The host's arithmetic is 32-bit two's complement; wrap rather than
// overflow for records outside its contract.
std::int32_t Wrap32(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

}  // namespace

std::int32_t RowStride(std::int32_t biWidth) {
    // Adding 3 before the truncating division rounds up: a width of 5 gives 18, then 18 / 4 = 4,
    // and a stride of 16.
    std::int32_t rowBytesPlus3 = Wrap32(std::int64_t{3} * biWidth + 3);
    return Wrap32(std::int64_t{rowBytesPlus3 / 4} * 4);
}

std::int32_t RegionOffset(std::int32_t regionX, std::int32_t regionY, std::int32_t rowStride) {
    return Wrap32(std::int64_t{regionX} * 3 + std::int64_t{regionY} * rowStride);
}

FrameRegion LocateRegion(const EffFrameParams& params) {
    FrameRegion region;
    region.rowStride = RowStride(params.frameHeader->biWidth);
    std::int32_t offset = RegionOffset(params.regionX, params.regionY, region.rowStride);
    region.destination = params.dstBits + offset;
    region.outgoing = params.outgoingBits + offset;
    region.incoming = params.incomingBits + offset;
    // Negative sizes pass through unchanged; RenderFrame turns them away before a row is copied.
    region.width = params.regionWidth;
    region.height = params.regionHeight;
    return region;
}
