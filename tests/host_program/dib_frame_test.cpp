// The conversion between pictures and the host's bottom-up, padded frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "tools/zebhost/module/dib_frame.h"

namespace {

// Each pixel's bytes name its column, its row and the channel.
Picture CodedPicture(int width, int height) {
    Picture picture;
    ResizePicture(&picture, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = PixelAt(&picture, x, y);
            pixel[0] = static_cast<std::uint8_t>(0x10 * x + 1);  // red
            pixel[1] = static_cast<std::uint8_t>(0x10 * y + 2);  // green
            pixel[2] = 0xB0;                                     // blue
        }
    }
    return picture;
}

class DibFrameWidth : public ::testing::TestWithParam<int> {};

TEST_P(DibFrameWidth, BottomRowFirstInBlueGreenRedOrderWithZeroPadding) {
    const int width = GetParam();
    const int height = 3;
    Picture picture = CodedPicture(width, height);
    DibFrame frame;
    PictureToDib(picture, &frame);

    ASSERT_EQ(frame.rowStride, (3 * width + 3) / 4 * 4);
    ASSERT_EQ(frame.bits.size(), static_cast<std::size_t>(frame.rowStride) * height);
    for (int memoryRow = 0; memoryRow < height; ++memoryRow) {
        const int pictureRow = height - 1 - memoryRow;  // memory starts at the bottom edge
        const std::uint8_t* row = frame.bits.data() + memoryRow * frame.rowStride;
        for (int x = 0; x < width; ++x) {
            EXPECT_EQ(row[3 * x + 0], 0xB0);
            EXPECT_EQ(row[3 * x + 1], 0x10 * pictureRow + 2);
            EXPECT_EQ(row[3 * x + 2], 0x10 * x + 1);
        }
        for (int pad = 3 * width; pad < frame.rowStride; ++pad) EXPECT_EQ(row[pad], 0);
    }

    Picture back;
    DibToPicture(frame, &back);
    EXPECT_EQ(back.rgb, picture.rgb);
}

// The host keeps its frames from one transition frame to the next: every
// byte, padding included, must be written again.
TEST_P(DibFrameWidth, ReusedFrameComesOutAsAFreshOne) {
    const int width = GetParam();
    const Picture picture = CodedPicture(width, 3);
    DibFrame fresh, reused, freshFill, reusedFill;
    PictureToDib(picture, &fresh);
    FillDibFrame(&freshFill, width, 3, 10, 20, 30);
    for (DibFrame* frame : {&reused, &reusedFill}) {
        FillDibFrame(frame, width, 3, 0, 0, 0);
        std::fill(frame->bits.begin(), frame->bits.end(), std::uint8_t{0xEE});
    }
    PictureToDib(picture, &reused);
    FillDibFrame(&reusedFill, width, 3, 10, 20, 30);
    EXPECT_EQ(reused.bits, fresh.bits);
    EXPECT_EQ(reusedFill.bits, freshFill.bits);
}

INSTANTIATE_TEST_SUITE_P(Widths, DibFrameWidth, ::testing::Values(1, 2, 3, 4, 5, 7, 8, 9));

TEST(DibFrame, GreyTakesTheTopRowFromTheLastRowInMemory) {
    DibFrame frame;
    FillDibFrame(&frame, 2, 2, 0, 0, 0);
    frame.bits[frame.rowStride * 1 + 0] = 200;  // last memory row, first pixel
    GreyPicture grey;
    DibToGrey(frame, &grey);
    EXPECT_EQ(grey.grey, (std::vector<std::uint8_t>{200, 0, 0, 0}));
}

}  // namespace
