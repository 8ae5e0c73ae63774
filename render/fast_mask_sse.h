// The reveal mask on the SSE path, decided by runs and direction bins and
// evaluated per pixel only near the outline. Byte for byte the mask of
// BuildRevealMaskSse for any reciprocal estimate within its documented error.
#pragma once

#include <cstdint>

#include "render/mask_kernel.h"
#include "render/mask_sse.h"
#include "render/reveal_frame.h"

// Writes W x H bytes; build_mask.h sets the knot count it reads.
void BuildFastRevealMaskSse(const RevealFrame& frame, std::uint8_t* mask);
// Only rows [firstRow, endRow) of the same mask, firstRow a multiple of 16
// (mask is still the whole mask's first byte).
void BuildFastRevealMaskSseRows(const RevealFrame& frame, std::int32_t firstRow, std::int32_t endRow,
                                std::uint8_t* mask);

// The same on a given setup, with decide for the pixels near the outline, as
// BuildRevealMaskSseWith takes them: the whole mask, or rows as above.
void BuildFastRevealMaskSseWith(const RevealFrame& frame, const SseMaskSetup& setup, SsePixelDecision decide,
                                std::uint8_t* mask);
void BuildFastRevealMaskSseWith(const RevealFrame& frame, const SseMaskSetup& setup, SsePixelDecision decide,
                                std::int32_t firstRow, std::int32_t endRow, std::uint8_t* mask);
