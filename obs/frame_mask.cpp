#include "obs/frame_mask.h"

#include <cstddef>

#include "feather/edge_feather.h"
#include "platform/floating_point_state.h"
#include "render/build_mask.h"

namespace {

void Resize(FrameMask& frame, std::int32_t width, std::int32_t height, bool soft) {
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    frame.width = width;
    frame.height = height;
    frame.mask.resize(pixels);
    if (soft) {
        frame.featherScratch.resize(pixels);
        frame.columnSums.resize(std::size_t(width));
    }
}

const OutlineBinCurves* BinCurvesOf(FrameMask& frame, Renderer renderer) {
    const int which = renderer == Renderer::Sse ? 0 : 1;
    if (!frame.binCurvesFormed[which]) {
        ComputeRendererBinCurves(renderer, frame.binCurves[which]);
        frame.binCurvesFormed[which] = true;
    }
    return &frame.binCurves[which];
}

}  // namespace

void DrawFrameMask(FrameMask& frame, const RevealObsSettings& settings, std::int32_t width, std::int32_t height,
                   float progress) {
    // The caller's rounding or flush-to-zero would move the outline.
    [[maybe_unused]] const FloatingPointStateScope floatingPointState;
    const std::int32_t radius = FeatherRadius(settings.softEdge, width, height);
    Resize(frame, width, height, radius > 0);
    // The library's centreY counts from the mask's last row, which is the
    // picture's top: the same sense as OBS's down the picture.
    const MaskRequest request{width, height, progress, settings.centreX, settings.centreY, settings.reverse};
    const MaskKernel& kernel = MaskKernelOf(settings.renderer, Evaluation::Fast);
    PreparedMask prepared = PrepareMask(kernel, request, BinCurvesOf(frame, settings.renderer));
    WritePreparedMask(prepared, frame.mask.data());
    // A box average does not mind that the rows are bottom-up.
    if (radius > 0)
        FeatherMask(frame.mask.data(), frame.mask.data(), frame.featherScratch.data(), frame.columnSums.data(), width,
                    height, radius);
}
