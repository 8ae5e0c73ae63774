// Reading pictures from image files and encoding pictures as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/zebhost/picture.h"

// Reads a PNG, JPEG or BMP (anything stb_image decodes) as an RGB picture.
// On failure the one-line error says whether the file could not be read,
// not be decoded (a BMP cut short in its rows included) or holds no pixels.
bool ReadImageFile(const std::string& path, Picture* picture, std::string* error);

// Reads only the image's size; the same checks, short of decoding.
bool ReadImageSize(const std::string& path, int* width, int* height, std::string* error);

std::vector<std::uint8_t> EncodePng(const Picture& picture);
std::vector<std::uint8_t> EncodePng(const GreyPicture& picture);
