// A BMP whose pixel rows are cut short: the image reader would fill the
// missing rows with black and accept it, so it is refused before decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// True unless bytes are an uncompressed BMP (BI_RGB, BI_BITFIELDS, or a
// negative compression, which the image reader takes for BI_RGB) with
// fewer bytes after its pixel-data offset than its rows need; then reason
// says how many there are ("file is cut short: N of M bytes of pixel
// data"). The headers are read as the image reader reads them, with zeros
// past the end of the file, so a file cut short in its headers is judged
// too. Anything that is not such a BMP passes: the image reader refuses
// those with its own reason.
bool BmpPixelDataComplete(const std::uint8_t* bytes, std::size_t size, std::string* reason);
