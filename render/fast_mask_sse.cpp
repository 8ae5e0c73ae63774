/*
 * Writes the single-precision mask through the strip writer, with callbacks that repeat the
 * per-pixel evaluation's arithmetic step for step, rounding included. The kernel prepares setup
 * and limits once per frame and then writes all rows or a band from them. A second entry takes a
 * ready setup and a replaceable pixel decision, computes its own limits and joins the same row
 * writer.
 */
#include "render/fast_mask_sse.h"

#include "render/build_mask.h"
#include "render/outline_limits.h"
#include "render/strip_writer.h"
#include "render/reveal_angle.h"

namespace {

// Widening the single-precision values to double is exact, so the limits are computed from the
// very numbers the pixels use.
FrameShape SseFrameShape(const SseMaskSetup& setup) {
    return FrameShape{
        setup.percent,     double(setup.percentReal), double(setup.percentPast60), double(setup.lateOffset),
        setup.radiusScale, kSingleCurveMargin,        kSingleAngleConstants};
}

// Rows [firstRow, endRow) on the frame's setup and limits.
void WriteSseRowsByStrips(const RevealFrame& frame, const SseMaskSetup& setup, SsePixelDecision decide,
                          const OutlineLimits& limits, std::int32_t firstRow, std::int32_t endRow,
                          const MaskCoverage& coverage, std::uint8_t* mask) {
    const std::int32_t width = frame.width;
    if (WriteThinMaskRows(width, frame.height, firstRow, endRow, setup.outsideValue, coverage, mask)) return;
    // The sum carries over from one strip to the next, so the column callback ignores the strip's
    // first column and depends on being called once per strip, from left to right.
    float runningX = static_cast<float>(setup.xStart);
    WriteMaskByStrips(
        width, firstRow, endRow, limits, setup.insideValue, setup.outsideValue,
        // The same running sum on every row, as the per-pixel evaluation forms it.
        [&](std::int32_t, std::int32_t count, float* x) {
            for (std::int32_t k = 0; k < count; ++k) {
                x[k] = runningX;
                // The sum is formed in double but rounded to single after each column. Computing x
                // directly from the column number would round differently and could change bytes
                // near the outline.
                runningX = static_cast<float>(double(runningX) + setup.xStep);
            }
        },
        [&](std::int32_t i) { return SseRowY(setup, i); },
        [&](std::int32_t i, std::int32_t, float x) {
            // The angle takes y in double while the distance takes its square rounded to single,
            // as in BuildRevealMaskSseByDecision; x is the running sum from the table.
            const double y = SseRowY(setup, i);
            const float ySquared = static_cast<float>(y * y);
            return decide(setup, x, ySquared, RevealAngle(x, y, kSingleAngleConstants));
        },
        coverage, mask);
}

}  // namespace

void BuildFastRevealMaskSseByDecision(const RevealFrame& frame, const SseMaskSetup& setup, SsePixelDecision decide,
                                      std::uint8_t* mask) {
    OutlineLimits limits;
    // With no kept bin curves the limits are computed from scratch, on the setup passed in and not
    // on a new one.
    ComputeOutlineLimits(SseFrameShape(setup), nullptr, limits);
    WriteSseRowsByStrips(frame, setup, decide, limits, 0, frame.height, MaskCoverage{}, mask);
}

namespace {

void PrepareFastSse(PreparedMask& prepared) {
    // SetupSseMask reads the shared knot count, so PrepareMask sets that before calling here.
    prepared.sseSetup = SetupSseMask(prepared.frame);
    ComputeOutlineLimits(SseFrameShape(prepared.sseSetup), prepared.binCurves, prepared.limits);
}

void WriteFastSseRows(PreparedMask& prepared, std::uint8_t* mask, std::int32_t firstRow, std::int32_t endRow) {
    WriteSseRowsByStrips(prepared.frame, prepared.sseSetup, SsePixelByte, prepared.limits, firstRow, endRow,
                         prepared.coverage, mask);
}

void WriteFastSse(PreparedMask& prepared, std::uint8_t* mask) {
    WriteFastSseRows(prepared, mask, 0, prepared.frame.height);
}

}  // namespace

const MaskKernel kFastSseKernel{Renderer::Sse, Evaluation::Fast, PrepareFastSse, WriteFastSse, WriteFastSseRows};
