// PNGs the image reader would mishandle, found before decoding: a chunk
// that runs past the end of the file (the reader sets aside the length it
// declares, up to gigabytes, before finding the bytes missing), and image
// data too short for the picture its header claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// True unless bytes are a PNG with one of those faults; then reason says
// which. Deflate packs at most 1032 bytes into one, so image data of N bytes
// cannot hold more than 1032 N bytes of pixels; a PNG the reader can decode
// always passes.
bool PngChunksComplete(const std::uint8_t* bytes, std::size_t size, std::string* reason);

// A copy of a PNG without its image-data chunks of length zero, which the
// format allows and the reader would copy from a null pointer; empty when
// bytes are not a PNG or have no such chunk.
std::vector<std::uint8_t> PngWithoutEmptyDataChunks(const std::uint8_t* bytes, std::size_t size);
