/*
 * Converts between RGB pictures stored from the top row down and DIB frames stored bottom row
 * first, in blue, green, red order with padded rows. Each conversion sizes its target first, then
 * walks the picture rows from the top. DibRowForPictureRow finds the matching memory row, so the
 * vertical flip lives there alone, while the pixel loops swap red and blue.
 */
#include "tools/zebhost/dib_frame.h"

#include <cstddef>

// Rounds the row's bytes up to a multiple of 4: width 5 needs 15 bytes, and (15 + 3) / 4 * 4 gives
// 16.
int DibRowStride(int width) { return (width * 3 + 3) / 4 * 4; }

namespace {

void ShapeDib(DibFrame* frame, int width, int height) {
    frame->width = width;
    frame->height = height;
    frame->rowStride = DibRowStride(width);
    // Also zeroes the padding at the row ends, which the pixel loops never write.
    frame->bits.assign(static_cast<std::size_t>(frame->rowStride) * height, 0);
}

// Memory row of the frame that shows picture row y (counted from the top).
std::uint8_t* DibRowForPictureRow(DibFrame* frame, int y) {
    // In a frame of 3 rows, picture row 0 starts at 2 * rowStride and row 2 at 0.
    return frame->bits.data() + static_cast<std::size_t>(frame->height - 1 - y) * frame->rowStride;
}

const std::uint8_t* DibRowForPictureRow(const DibFrame& frame, int y) {
    return frame.bits.data() + static_cast<std::size_t>(frame.height - 1 - y) * frame.rowStride;
}

}  // namespace

void FillDibFrame(DibFrame* frame, int width, int height, std::uint8_t red, std::uint8_t green,
                  std::uint8_t blue) {
    ShapeDib(frame, width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = DibRowForPictureRow(frame, y);
        for (int x = 0; x < width; ++x) {
            row[x * 3 + 0] = blue;
            row[x * 3 + 1] = green;
            row[x * 3 + 2] = red;
        }
    }
}

void PictureToDib(const Picture& picture, DibFrame* frame) {
    ShapeDib(frame, picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* source = PixelAt(picture, 0, y);
        std::uint8_t* row = DibRowForPictureRow(frame, y);
        for (int x = 0; x < picture.width; ++x) {
            row[x * 3 + 0] = source[x * 3 + 2];
            row[x * 3 + 1] = source[x * 3 + 1];
            row[x * 3 + 2] = source[x * 3 + 0];
        }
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
        // Takes the blue byte alone, which equals the grey value when all three channels match.
        // Target rows have no padding.
        for (int x = 0; x < frame.width; ++x) target[x] = row[x * 3];
    }
}
