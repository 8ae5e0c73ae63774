// The name of a mask kernel: which renderer, and whether it evaluates every
// pixel or only those near the outline.
#pragma once

// The two renderers: single-precision curves on SSE, and double precision
// throughout on the x87 unit.
enum class Renderer { Sse, Fpu };

// Fast: runs and direction bins, each pixel evaluated only near the outline.
// PerPixel: every pixel evaluated, the definition the fast kernels match.
enum class Evaluation { Fast, PerPixel };

struct MaskKernel {
    Renderer renderer;
    Evaluation evaluation;
};

inline const char* RendererName(Renderer renderer) { return renderer == Renderer::Sse ? "Sse" : "Fpu"; }
inline const char* EvaluationName(Evaluation evaluation) {
    return evaluation == Evaluation::Fast ? "Fast" : "PerPixel";
}
