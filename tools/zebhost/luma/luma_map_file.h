// A luma map's file: rows from the top edge down, one code a pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/zebhost/luma/luma_host.h"

// A binary 16-bit PGM (the high byte first) for MLT's luma and composite,
// a 16-bit grey PNG
// for shapewipe, an 8-bit grey PNG for OBS; empty if libpng fails.
std::vector<std::uint8_t> EncodeLumaMap(LumaHost host, int width, int height, const std::vector<std::uint16_t>& codes);

// ".pgm" or ".png".
const char* LumaMapExtension(LumaHost host);
