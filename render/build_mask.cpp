#include "render/build_mask.h"

#include "render/fast_mask_fpu.h"
#include "render/fast_mask_sse.h"
#include "render/mask_fpu.h"
#include "render/mask_sse.h"
#include "shape/curve_tables.h"

PreparedMask PrepareMask(MaskKernel kernel, const MaskRequest& request) {
    PreparedMask prepared{};
    prepared.kernel = kernel;
    prepared.frame = SetupRevealFrame(request);
    if (kernel.renderer == Renderer::Sse) {
        SetCurveKnotCount();
    } else {
        // Sets the knot count as well.
        LoadCurveWorkKnots(prepared.curves);
    }
    return prepared;
}

void WritePreparedMask(PreparedMask& prepared, std::uint8_t* mask) {
    const RevealFrame& frame = prepared.frame;
    const bool fast = prepared.kernel.evaluation == Evaluation::Fast;
    if (prepared.kernel.renderer == Renderer::Sse) {
        if (fast) BuildFastRevealMaskSse(frame, mask);
        else BuildRevealMaskSse(frame, mask);
    } else {
        if (fast) BuildFastRevealMaskFpu(frame, prepared.curves, mask);
        else BuildRevealMaskFpu(frame, prepared.curves, mask);
    }
}

void BuildMask(MaskKernel kernel, const MaskRequest& request, std::uint8_t* mask) {
    PreparedMask prepared = PrepareMask(kernel, request);
    WritePreparedMask(prepared, mask);
}
