#include "frei0r/screen_mask.h"

#include <algorithm>
#include <cstddef>

#include "plugin/eff_frame_params.h"
#include "render/fast_mask_fpu.h"
#include "render/fast_mask_sse.h"
#include "render/reveal_frame.h"
#include "shape/curve_tables.h"

namespace {

bool ProcessorHasSse() {
#if defined(__i386__) || defined(__x86_64__)
    return __builtin_cpu_supports("sse");
#else
    return false;
#endif
}

// The host's frames are bottom-up, so the .zeb's mask row i is row
// (height - 1 - i) of the picture from the top.
void ReverseRows(std::uint8_t* mask, std::int32_t width, std::int32_t height) {
    const std::size_t rowBytes = std::size_t(width);
    for (std::int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(mask + top * rowBytes, mask + (top + 1) * rowBytes, mask + bottom * rowBytes);
}

}  // namespace

MaskRenderer ResolveMaskRenderer(MaskRenderer choice) {
    if (choice != MaskRenderer::Automatic) return choice;
    return ProcessorHasSse() ? MaskRenderer::Sse : MaskRenderer::Fpu;
}

void BuildScreenMask(const ScreenMaskRequest& request, CurveWorkState& state, std::uint8_t* mask) {
    // The record's centerY counts from the region's last row in memory,
    // which is the picture's top edge: the same sense as a top-down y.
    EffFrameParams record{};
    record.regionWidth = request.width;
    record.regionHeight = request.height;
    record.progress = request.progress;
    record.centerX = request.centreX;
    record.centerY = request.centreY;
    record.options = request.reverse ? kOptionReverse : 0u;
    const RevealFrame frame = SetupRevealFrame(record);
    if (ResolveMaskRenderer(request.renderer) == MaskRenderer::Sse) {
        SetCurveKnotCount();
        BuildFastRevealMaskSse(frame, mask);
    } else {
        LoadCurveWorkKnots(state);
        BuildFastRevealMaskFpu(frame, state, mask);
    }
    ReverseRows(mask, request.width, request.height);
}
