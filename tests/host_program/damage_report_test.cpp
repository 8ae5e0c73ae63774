// ffmpeg's messages sorted into the clips' decoding and the rest: an
// encoder and a decoder of the same codec print under the same name, so
// only the context's address tells a damaged clip from a failed write.
#include "tools/zebhost/video/damage_report.h"

#include <gtest/gtest.h>

namespace {

TEST(DamageReport, DecodingLinesGoToTheirInputAndTheRestStays) {
    const std::string text =
        "[aac @ 0x55a1] channel element 2.13 is not allocated\n"
        "Error while decoding stream #2:0: Invalid data found when processing input\n"
        "[aac @ 0x55b7] Too many bits per frame requested\n"
        "[aac @ 0x55a1] Number of bands (40) exceeds limit (36).\n"
        "[mp4 @ 0x55c0] Application provided invalid, non monotonically increasing dts\n"
        "Error while decoding stream #2:0: Invalid data found when processing input\n";
    SortedMessages sorted = SortMessages(text);
    ASSERT_EQ(sorted.decoding.size(), 1u);
    EXPECT_EQ(sorted.decoding[2], (std::vector<std::string>{"aac: channel element 2.13 is not allocated",
                                                            "aac: Number of bands (40) exceeds limit (36)."}));
    EXPECT_EQ(sorted.rest, (std::vector<std::string>{
                               "[aac @ 0x55b7] Too many bits per frame requested",
                               "[mp4 @ 0x55c0] Application provided invalid, non monotonically increasing dts"}));
}

TEST(DamageReport, DecoderWordsSkipThePipeAndNameTheDemuxer) {
    EXPECT_EQ(DecoderWords("av_interleaved_write_frame(): Broken pipe\n"
                           "[rawvideo @ 0x1] Error writing\n"
                           "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x2] stream 0, offset 0x30: partial file\n"),
              "mov: stream 0, offset 0x30: partial file");
    EXPECT_EQ(DecoderWords("[NULL @ 0x3] Invalid NAL unit size (81 > 55).\n"),
              "ffmpeg: Invalid NAL unit size (81 > 55).");
    EXPECT_EQ(DecoderWords("Error while decoding stream #0:0: Invalid data found\n"), "Invalid data found");
    EXPECT_EQ(DecoderWords("Conversion failed!\n"), "");
}

}  // namespace
