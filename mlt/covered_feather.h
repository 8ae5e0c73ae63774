// The soft edge of a mask that the mask kernel wrote with a coverage map:
// the tiles of one value that the feather reads are filled first, the
// feather works only near the tiles that the map says the outline crosses,
// and the mix then reads the mask only where the feather may have changed it.
#pragma once

#include <cstdint>

#include "render/mask_coverage.h"

// Feathers mask (width x height bytes, written where coverage marks it) in
// place with the box radius; scratch holds width x height bytes. Afterwards
// coverage marks written every tile that the feather may have changed, and
// still gives the value of every other one. May throw std::bad_alloc.
void FeatherCoveredMask(std::uint8_t* mask, std::uint8_t* scratch, std::int32_t width, std::int32_t height,
                        std::int32_t radius, const MaskCoverage& coverage);
