/*
 * Writes the double-precision mask by giving the strip writer three callbacks: the x of a strip's
 * columns, the y of a row, and the exact byte of one pixel. Preparation builds the frame's setup
 * and then the outline limits from it; whole masks and bands of rows both go through the same row
 * writer on those two. The exact byte is evaluated on the mutable curve state, which is why bands
 * written at the same time cannot share one prepared mask.
 */
#include "render/build_mask.h"
#include "render/mask_fpu.h"
#include "render/outline_limits.h"
#include "render/strip_writer.h"
#include "render/reveal_angle.h"

namespace {

// The margin and angle constants must be the ones ComputeRendererBinCurves uses for this renderer,
// or ComputeOutlineLimits passes over the kept curves and computes its own for each frame.
FrameShape FpuFrameShape(const FpuMaskSetup& setup) {
    return FrameShape{setup.percent,     setup.percentReal,  setup.percentPast60,  setup.lateOffset,
                      setup.radiusScale, kDoubleCurveMargin, kDoubleAngleConstants};
}

// Rows [firstRow, endRow) on the frame's setup and limits.
void WriteFpuRowsByStrips(const RevealFrame& frame, const FpuMaskSetup& setup, CurveWorkState& state,
                          const OutlineLimits& limits, std::int32_t firstRow, std::int32_t endRow,
                          const MaskCoverage& coverage, std::uint8_t* mask) {
    const std::int32_t width = frame.width;
    if (WriteThinMaskRows(width, frame.height, firstRow, endRow, setup.outsideValue, coverage, mask)) return;
    WriteMaskByStrips(
        width, firstRow, endRow, limits, setup.insideValue, setup.outsideValue,
        [&](std::int32_t first, std::int32_t count, float* x) {
            // The rounding to single affects only the strip writer's table; an exactly evaluated
            // pixel forms its x again in double.
            for (std::int32_t k = 0; k < count; ++k) x[k] = static_cast<float>(FpuColumnX(setup, first + k));
        },
        [&](std::int32_t i) { return FpuRowY(setup, i); },
        [&](std::int32_t i, std::int32_t j, float) {
            // The table's x is left unused: the byte must come from the same double x and y as in
            // BuildRevealMaskFpu, or pixels near the outline could differ from the per-pixel mask.
            const double y = FpuRowY(setup, i);
            const double x = FpuColumnX(setup, j);
            return FpuPixelByte(setup, state, x, y * y, RevealAngle(x, y, kDoubleAngleConstants));
        },
        coverage, mask);
}

void PrepareFastFpu(PreparedMask& prepared) {
    // The limits are derived from the setup, so it comes first.
    prepared.fpuSetup = SetupFpuMask(prepared.frame, prepared.curves);
    ComputeOutlineLimits(FpuFrameShape(prepared.fpuSetup), prepared.binCurves, prepared.limits);
}

void WriteFastFpuRows(PreparedMask& prepared, std::uint8_t* mask, std::int32_t firstRow, std::int32_t endRow) {
    WriteFpuRowsByStrips(prepared.frame, prepared.fpuSetup, prepared.curves, prepared.limits, firstRow, endRow,
                         prepared.coverage, mask);
}

void WriteFastFpu(PreparedMask& prepared, std::uint8_t* mask) {
    WriteFastFpuRows(prepared, mask, 0, prepared.frame.height);
}

}  // namespace

const MaskKernel kFastFpuKernel{Renderer::Fpu, Evaluation::Fast, PrepareFastFpu, WriteFastFpu, WriteFastFpuRows};
