// The reveal mask on the SSE path, decided by runs and direction bins and
// evaluated per pixel only near the outline. Byte for byte the mask of
// BuildRevealMaskSse for any reciprocal estimate within its documented error.
#pragma once

#include <cstdint>

#include "render/mask_kernel.h"
#include "render/mask_sse.h"
#include "render/reveal_frame.h"

// The fast SSE kernel (kFastSseKernel) reaches its code through the kernel
// alone; this is the same mask of W x H bytes on a given setup, with decide
// for the pixels near the outline, as BuildRevealMaskSseByDecision takes them:
// for tests that perturb the decision. build_mask.h sets the knot count it
// reads.
void BuildFastRevealMaskSseByDecision(const RevealFrame& frame, const SseMaskSetup& setup, SsePixelDecision decide,
                                      std::uint8_t* mask);
