// The reveal mask on the SSE path, decided by runs and direction bins and
// evaluated per pixel only near the outline. Byte for byte the mask of
// BuildRevealMaskSse for any reciprocal estimate within its documented error.
#pragma once

#include <cstdint>

#include "render/mask_sse.h"
#include "render/reveal_frame.h"

// The exact byte of one pixel, as SsePixelByte gives it.
using SsePixelDecision = std::uint8_t (*)(const SseMaskSetup& setup, float x, float ySquared, double angle);

// Writes W x H bytes; CurveKnotCount must be set.
void BuildFastRevealMaskSse(const RevealFrame& frame, std::uint8_t* mask);

// The same on a given setup, with decide for the pixels near the outline:
// lets a test stand in curves of another processor's reciprocal estimate.
void BuildFastRevealMaskSseWith(const RevealFrame& frame, const SseMaskSetup& setup, SsePixelDecision decide,
                                std::uint8_t* mask);
