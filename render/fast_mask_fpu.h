// The reveal mask on the FPU path, decided by runs and direction bins and
// evaluated per pixel only near the outline. Byte for byte the mask of
// BuildRevealMaskFpu.
#pragma once

#include <cstdint>

#include "render/mask_kernel.h"
#include "render/reveal_frame.h"
#include "shape/curve_double.h"

// Writes W x H bytes on the working state that build_mask.h prepares.
void BuildFastRevealMaskFpu(const RevealFrame& frame, CurveWorkState& state, std::uint8_t* mask);
// Only rows [firstRow, endRow) of the same mask, firstRow a multiple of 16
// (mask is still the whole mask's first byte). The state is worked on, so
// calls at the same time each need a copy of it.
void BuildFastRevealMaskFpuRows(const RevealFrame& frame, CurveWorkState& state, std::int32_t firstRow,
                                std::int32_t endRow, std::uint8_t* mask);
