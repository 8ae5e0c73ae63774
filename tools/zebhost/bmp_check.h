// A BMP whose pixel rows are cut short: the image reader would fill the
// missing rows with black and accept it, so it is refused before decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// True unless bytes are an uncompressed BMP (BI_RGB or BI_BITFIELDS) with
// fewer bytes after its pixel-data offset than its rows need; then reason
// says how many there are ("file is cut short: N of M bytes of pixel
// data"). Anything that is not such a BMP, or whose headers are themselves
// broken, passes: the image reader refuses those with its own reason.
bool BmpPixelDataComplete(const std::uint8_t* bytes, std::size_t size, std::string* reason);
