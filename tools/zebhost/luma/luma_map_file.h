// A luma map's file: rows from the top edge down, one code a pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/zebhost/luma/luma_host.h"

// A binary PGM of maximum 65535 (two bytes a pixel, the high byte first)
// for MLT and shapewipe; an 8-bit grey PNG for OBS.
std::vector<std::uint8_t> EncodeLumaMap(LumaHost host, int width, int height,
                                        const std::vector<std::uint16_t>& codes);

// ".pgm" or ".png".
const char* LumaMapExtension(LumaHost host);
