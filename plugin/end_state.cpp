/*
 * Spots the frames that need no mask and copies their region straight from one clip.
 */
#include "plugin/end_state.h"

#include <cstring>

EndState EndStateOf(float progress) {
    if (progress == 0.0f) return EndState::Outgoing;
    if (progress == 1.0f) return EndState::Incoming;
    return EndState::None;
}

void CopyRegionRows(const FrameRegion& region, const std::uint8_t* source) {
    std::uint8_t* destinationRow = region.destination;
    const std::size_t rowBytes = std::size_t{3} * static_cast<std::size_t>(region.width);
    for (std::int32_t row = 0; row < region.height; ++row) {
        std::memcpy(destinationRow, source, rowBytes);
        destinationRow += region.rowStride;
        // Both pointers advance by the same stride, so source must lie in a frame laid out like
        // the destination.
        source += region.rowStride;
    }
}
