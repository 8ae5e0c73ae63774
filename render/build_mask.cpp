/*
 * Turns a kernel and a request into mask bytes in two steps: preparation gathers the frame, the
 * curve data and the kernel's own setup into one PreparedMask, then the kernel's write function
 * runs on it. The renderer picks the curve data, and the margin and angle constants for the bin
 * curves. The SSE kernels also rely on a knot count shared outside the prepared mask, so
 * preparation must come before writing.
 */
#include "render/build_mask.h"

#include "shape/curve_tables.h"

PreparedMask PrepareMask(const MaskKernel& kernel, const MaskRequest& request, const OutlineBinCurves* binCurves) {
    PreparedMask prepared{};
    prepared.kernel = kernel;
    prepared.binCurves = binCurves;
    prepared.frame = SetupRevealFrame(request);
    if (kernel.renderer == Renderer::Sse) {
        SetCurveKnotCount();
    } else {
        // Sets the knot count as well.
        LoadCurveWorkKnots(prepared.curves);
    }
    // Runs last because the fast kernels' prepare functions read the frame, curves and bin curves
    // filled in above.
    if (kernel.prepare) kernel.prepare(prepared);
    return prepared;
}

void WritePreparedMask(PreparedMask& prepared, std::uint8_t* mask) {
    prepared.kernel.write(prepared, mask);
    // The per-pixel kernels do not look at the map, so it is filled in for them here.
    if (prepared.coverage.tiles && prepared.kernel.evaluation == Evaluation::PerPixel)
        CoverWholeRows(prepared.coverage, 0, prepared.frame.height, kTileWritten);
}

void BuildMask(const MaskKernel& kernel, const MaskRequest& request, std::uint8_t* mask) {
    PreparedMask prepared = PrepareMask(kernel, request);
    WritePreparedMask(prepared, mask);
}

void ComputeRendererBinCurves(Renderer renderer, OutlineBinCurves& curves) {
    if (renderer == Renderer::Sse) {
        ComputeOutlineBinCurves(kSingleCurveMargin, kSingleAngleConstants, curves);
    } else {
        ComputeOutlineBinCurves(kDoubleCurveMargin, kDoubleAngleConstants, curves);
    }
}

const MaskKernel& MaskKernelOf(Renderer renderer, Evaluation evaluation) {
    if (renderer == Renderer::Sse) return evaluation == Evaluation::Fast ? kFastSseKernel : kPerPixelSseKernel;
    return evaluation == Evaluation::Fast ? kFastFpuKernel : kPerPixelFpuKernel;
}
