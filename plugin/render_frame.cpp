#include "plugin/render_frame.h"

#include <cstdint>

#include "platform/floating_point_state.h"
#include "plugin/end_state.h"
#include "plugin/frame_geometry.h"
#include "plugin/record_request.h"
#include "plugin/compositing.h"
#include "plugin/scratch_block.h"

std::int32_t RenderFrame(std::int32_t enabled, const EffFrameParams* params, std::uint32_t hostValue,
                         const MaskKernel& kernel) {
    if (enabled == 0) return 1;
    [[maybe_unused]] const FloatingPointStateScope floatingPointState;
    const EffFrameParams& record = *params;
    const FrameRegion region = LocateRegion(record);
    // Outside the host's contract, and a copy of it would run wild.
    if (region.width < 0 || region.height < 0) return -1;

    switch (EndStateOf(record.progress)) {
    case EndState::Outgoing:
        CopyRegionRows(region, region.outgoing);
        return 1;
    case EndState::Incoming:
        CopyRegionRows(region, region.incoming);
        return 1;
    case EndState::None:
        break;
    }

    // No pixels, nothing to render.
    if (region.width == 0 || region.height == 0) return 1;
    // The mask size must fit the host's signed 32-bit sizes.
    const std::int64_t maskBytes = std::int64_t{region.width} * region.height;
    if (maskBytes > INT32_MAX) return -1;

    // The curves are made ready before the mask block is obtained.
    PreparedMask prepared = PrepareMask(kernel, MaskRequestOf(record));
    ScratchBlock revealMask;
    if (!AcquireScratchBlock(static_cast<std::uint32_t>(maskBytes), revealMask)) return -1;
    WritePreparedMask(prepared, revealMask.bytes);
    return CompositeMask(record, region, revealMask, hostValue);
}
