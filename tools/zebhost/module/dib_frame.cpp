#include "tools/zebhost/module/dib_frame.h"

#include <cstddef>
#include <cstring>

int DibRowStride(int width) { return (width * 3 + 3) / 4 * 4; }

namespace {

// The bytes are left as they were: a frame of the same size is refilled
// every frame, and whoever shapes it writes every row in full, padding
// included.
void ShapeDib(DibFrame* frame, int width, int height) {
    frame->width = width;
    frame->height = height;
    frame->rowStride = DibRowStride(width);
    frame->bits.resize(static_cast<std::size_t>(frame->rowStride) * height);
}

void ClearPadding(const DibFrame& frame, std::uint8_t* row) {
    for (int pad = frame.width * 3; pad < frame.rowStride; ++pad) row[pad] = 0;
}

// Memory row of the frame that shows picture row y (counted from the top).
std::uint8_t* DibRowForPictureRow(DibFrame* frame, int y) {
    return frame->bits.data() + static_cast<std::size_t>(frame->height - 1 - y) * frame->rowStride;
}

const std::uint8_t* DibRowForPictureRow(const DibFrame& frame, int y) {
    return frame.bits.data() + static_cast<std::size_t>(frame.height - 1 - y) * frame.rowStride;
}

// Red, green, blue pixels to blue, green, red. Four pixels at a time as
// three 32-bit words: both builds run on little-endian x86, where the
// first byte in memory is a word's lowest.
void SwapRedAndBlue(const std::uint8_t* source, std::uint8_t* target, int pixelCount) {
    int x = 0;
    for (; x + 4 <= pixelCount; x += 4, source += 12, target += 12) {
        // in:  r0 g0 b0 r1 | g1 b1 r2 g2 | b2 r3 g3 b3
        // out: b0 g0 r0 b1 | g1 r1 b2 g2 | r2 b3 g3 r3
        std::uint32_t in0, in1, in2;
        std::memcpy(&in0, source, 4);
        std::memcpy(&in1, source + 4, 4);
        std::memcpy(&in2, source + 8, 4);
        std::uint32_t out0 = ((in0 >> 16) & 0xFFu) | (in0 & 0xFF00u) | ((in0 & 0xFFu) << 16) | ((in1 & 0xFF00u) << 16);
        std::uint32_t out1 = (in1 & 0xFFu) | ((in0 >> 16) & 0xFF00u) | ((in2 & 0xFFu) << 16) | (in1 & 0xFF000000u);
        std::uint32_t out2 = ((in1 >> 16) & 0xFFu) | ((in2 >> 16) & 0xFF00u) | (in2 & 0xFF0000u) |
                             ((in2 & 0xFF00u) << 16);
        std::memcpy(target, &out0, 4);
        std::memcpy(target + 4, &out1, 4);
        std::memcpy(target + 8, &out2, 4);
    }
    for (; x < pixelCount; ++x, source += 3, target += 3) {
        std::uint8_t red = source[0];
        target[0] = source[2];
        target[1] = source[1];
        target[2] = red;
    }
}

}  // namespace

void FillDibFrame(DibFrame* frame, int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    ShapeDib(frame, width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = DibRowForPictureRow(frame, y);
        for (int x = 0; x < width; ++x) {
            row[x * 3 + 0] = blue;
            row[x * 3 + 1] = green;
            row[x * 3 + 2] = red;
        }
        ClearPadding(*frame, row);
    }
}

void PictureToDib(const Picture& picture, DibFrame* frame) {
    ShapeDib(frame, picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* source = PixelAt(picture, 0, y);
        std::uint8_t* row = DibRowForPictureRow(frame, y);
        SwapRedAndBlue(source, row, picture.width);
        ClearPadding(*frame, row);
    }
}

void DibToPicture(const DibFrame& frame, Picture* picture) {
    ResizePicture(picture, frame.width, frame.height);
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* row = DibRowForPictureRow(frame, y);
        std::uint8_t* target = PixelAt(picture, 0, y);
        for (int x = 0; x < frame.width; ++x) {
            target[x * 3 + 0] = row[x * 3 + 2];
            target[x * 3 + 1] = row[x * 3 + 1];
            target[x * 3 + 2] = row[x * 3 + 0];
        }
    }
}

void DibToGrey(const DibFrame& frame, GreyPicture* picture) {
    picture->width = frame.width;
    picture->height = frame.height;
    picture->grey.assign(static_cast<std::size_t>(frame.width) * frame.height, 0);
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* row = DibRowForPictureRow(frame, y);
        std::uint8_t* target = picture->grey.data() + static_cast<std::size_t>(y) * frame.width;
        for (int x = 0; x < frame.width; ++x) target[x] = row[x * 3];
    }
}
