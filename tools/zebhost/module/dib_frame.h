// The host's frame format: a 24-bit device-independent bitmap with rows from
// the bottom edge up, each padded to a multiple of 4 bytes, pixels in blue,
// green, red order.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/zebhost/images/picture.h"

struct DibFrame {
    int width = 0;
    int height = 0;
    int rowStride = 0;               // bytes from one row in memory to the next
    std::vector<std::uint8_t> bits;  // height x rowStride bytes, first row = bottom edge
};

// 3 x width rounded up to a multiple of 4.
int DibRowStride(int width);

// Allocates a frame of the given size with every pixel set to one colour.
void FillDibFrame(DibFrame* frame, int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

void PictureToDib(const Picture& picture, DibFrame* frame);
void DibToPicture(const DibFrame& frame, Picture* picture);

// The frame's first channel (blue) as a top-down grey picture: for frames
// whose pixels are grey, this is their level.
void DibToGrey(const DibFrame& frame, GreyPicture* picture);
