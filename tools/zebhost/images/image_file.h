// Reading pictures from image files and encoding pictures as PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/zebhost/images/picture.h"

// Reads a PNG, JPEG or BMP as an RGB picture, with stb_image after checks
// of the file's structure (bmp_check.h, jpeg_check.h, png_check.h) that
// refuse what the decoder would mishandle or fill in. On failure the
// one-line error says whether the file could not be read, not be decoded
// (a file cut short included) or holds no pixels.
bool ReadImageFile(const std::string& path, Picture* picture, std::string* error);

// Reads only the image's size; the same checks, short of decoding.
bool ReadImageSize(const std::string& path, int* width, int* height, std::string* error);

// The same two on a file's bytes already in memory; name is the path the
// messages give. The program reads every still and sequence image this way.
bool DecodeImage(const std::uint8_t* bytes, std::size_t size, const std::string& name, Picture* picture,
                 std::string* error);
bool DecodeImageSize(const std::uint8_t* bytes, std::size_t size, const std::string& name, int* width, int* height,
                     std::string* error);

std::vector<std::uint8_t> EncodePng(const Picture& picture);
std::vector<std::uint8_t> EncodePng(const GreyPicture& picture);
