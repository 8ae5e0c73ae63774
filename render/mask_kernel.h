// The name of a mask kernel: which renderer, and whether it evaluates every
// pixel or only those near the outline.
#pragma once

#include <cstdint>

#include "tiles/tile_grid.h"

// The two renderers: single-precision curves on SSE, and double precision
// throughout on the x87 unit.
enum class Renderer { Sse, Fpu };

// Fast: runs and direction bins, each pixel evaluated only near the outline.
// PerPixel: every pixel evaluated, the definition the fast kernels match.
enum class Evaluation { Fast, PerPixel };

struct PreparedMask;

struct MaskKernel {
    Renderer renderer;
    Evaluation evaluation;
    // The fast kernels' work once per frame, before any rows are written:
    // the outline limits into the prepared mask. Null for the per-pixel
    // kernels.
    void (*prepare)(PreparedMask& prepared);
    // Writes the prepared mask. Reached through the kernel alone, so a caller
    // reaches only the code of the kernels it names: the module's x87 side
    // never reaches the SSE renderer's code.
    void (*write)(PreparedMask& prepared, std::uint8_t* mask);
    // The fast kernels also write rows [firstRow, endRow) alone, firstRow a
    // multiple of kTileSide, so that bands of one mask can be written at
    // the same time (each on its own copy of the prepared mask), in as many
    // calls as they like; null for the per-pixel kernels.
    void (*writeRows)(PreparedMask& prepared, std::uint8_t* mask, std::int32_t firstRow, std::int32_t endRow);
};

// Each defined beside its kernel's code.
extern const MaskKernel kFastSseKernel;
extern const MaskKernel kPerPixelSseKernel;
extern const MaskKernel kFastFpuKernel;
extern const MaskKernel kPerPixelFpuKernel;

// One of the four by its names.
const MaskKernel& MaskKernelOf(Renderer renderer, Evaluation evaluation);

// The one spelling of a renderer's name, in test and benchmark names as on
// the command line (render/renderer_choice.h).
inline const char* RendererName(Renderer renderer) { return renderer == Renderer::Sse ? "sse" : "fpu"; }
inline const char* EvaluationName(Evaluation evaluation) {
    return evaluation == Evaluation::Fast ? "Fast" : "PerPixel";
}
