// The one way to a mask: name a kernel, hand over the plain values, get
// width x height bytes. Whatever a kernel needs besides (the shared knot
// count, the double evaluator's working state) is set up here.
#pragma once

#include <cstdint>

#include "render/mask_coverage.h"
#include "render/mask_fpu.h"
#include "render/mask_kernel.h"
#include "render/mask_request.h"
#include "render/mask_sse.h"
#include "render/outline_limits.h"
#include "render/reveal_frame.h"
#include "shape/curve_double.h"

// A mask with its curves ready: the frame's quantities, the knot count set
// and, on the FPU path, the working knots loaded into its own state; for
// the fast kernels also their renderer's setup of the frame (its late
// minimum takes a curve value per column) and the outline limits, which
// every band of rows then shares. With coverage.tiles set (by the caller,
// after PrepareMask) the fast kernels write only the tiles that hold both
// values and fill in the map; the per-pixel kernels write every byte and
// mark every tile written.
struct PreparedMask {
    MaskKernel kernel;
    RevealFrame frame;
    CurveWorkState curves;
    SseMaskSetup sseSetup;  // the fast SSE kernel's
    FpuMaskSetup fpuSetup;  // the fast FPU kernel's
    OutlineLimits limits;
    MaskCoverage coverage;              // none unless set
    const OutlineBinCurves* binCurves;  // kept by the caller, or null
};

// binCurves, when given, are the fast kernel's renderer's
// (ComputeRendererBinCurves) and spare the limits most of their work.
PreparedMask PrepareMask(const MaskKernel& kernel, const MaskRequest& request,
                         const OutlineBinCurves* binCurves = nullptr);
// The bin curves of a renderer, for a caller to keep across frames.
void ComputeRendererBinCurves(Renderer renderer, OutlineBinCurves& curves);
// Writes frame.width x frame.height bytes, row 0 first.
void WritePreparedMask(PreparedMask& prepared, std::uint8_t* mask);

// Both steps at once: request.width x request.height bytes, each 0x00 or
// 0xFF (inside 0x00 unless reversed).
void BuildMask(const MaskKernel& kernel, const MaskRequest& request, std::uint8_t* mask);
