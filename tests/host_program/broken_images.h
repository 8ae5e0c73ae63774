// Image files for the host program's input tests: a good PNG, JPEG and BMP,
// and each with one defect, so that a case shows exactly what is wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A good PNG of the standard outgoing clip. Its header chunk: width at 16,
// height at 20, bit depth at 24, colour type at 25, checksum at 29; its one
// image-data chunk starts at kPngDataChunk.
Bytes GoodPng();
constexpr std::size_t kPngDataChunk = 33;
// The PNG with its header rewritten, checksum included, so that only the
// header's values are wrong.
Bytes PngWithHeader(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth, std::uint8_t colourType);
// The good PNG with an empty chunk of this type after the header chunk,
// checksum included. A type whose first letter is not lower case is a
// critical chunk the reader must know.
Bytes PngWithChunk(const std::string& type);

// A good baseline JPEG, 17 x 11 with 4:2:0 chroma, made by ffmpeg (one of
// the image fuzzer's seeds; stb's JPEG writer shifts negative values, which
// the sanitizer build refuses).
Bytes GoodJpeg();
// The good JPEG with the last of the sixteen code counts of its first
// Huffman table set to count.
Bytes JpegWithHuffmanCount(std::uint8_t count);
// The good JPEG with its frame header claiming another size.
Bytes JpegClaimingSize(std::uint16_t width, std::uint16_t height);
// The good JPEG with its scan naming DC and AC table 2 for its first
// component; the file defines tables 0 and 1.
Bytes JpegScanNamingTable2();

// A 24-bit bottom-up BMP of the standard outgoing clip: file header (14
// bytes), BITMAPINFOHEADER (width at 18, height at 22, bit count at 28,
// compression at 30), then the padded rows.
Bytes GoodBmp();
// The good BMP with a little-endian value of width bytes written at at.
Bytes BmpWith(std::size_t at, std::uint32_t value, int width);

void PutBigEndian32(Bytes& bytes, std::size_t at, std::uint32_t value);
void PutLittleEndian(Bytes& bytes, std::size_t at, std::uint32_t value, int width);
// The first size bytes.
Bytes Prefix(Bytes bytes, std::size_t size);
