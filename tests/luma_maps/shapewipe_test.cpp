// GStreamer's shapewipe with our maps, 16-bit grey PNGs through pngdec,
// at fixed positions: the positions of a 25-frame and a 30-frame transition
// and the round percents (which a rounded map gets wrong). The element
// makes a pixel transparent where the clip beneath shows; those pixels must
// be the mask library's opening at the same progress.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "luma_fixture.h"
#include "tools/zebhost/luma/host_codes.h"

namespace {

namespace fs = std::filesystem;

bool GstLaunchAvailable() {
    return std::system(
               "command -v gst-launch-1.0 >/dev/null 2>&1 && gst-inspect-1.0 shapewipe >/dev/null 2>&1 && "
               "gst-inspect-1.0 pngdec >/dev/null 2>&1") == 0;
}

std::vector<float> Positions() {
    std::vector<float> positions;
    for (int n = 1; n < 25; n += 2) positions.push_back(LumaFrameProgress(n, 25));
    for (int n = 2; n < 30; n += 3) positions.push_back(LumaFrameProgress(n, 30));
    for (int percent = 1; percent < 100; percent += 7) positions.push_back(float(percent / 100.0));
    return positions;
}

// An opaque white picture through shapewipe at position: the pixels it
// makes transparent.
std::vector<bool> ShapewipeOpening(const MapCase& map, const fs::path& mapFile, float position,
                                   const fs::path& folder) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(position));
    const fs::path out = folder / (mapFile.stem().string() + "-" + text + ".argb");
    const std::string caps = "video/x-raw,format=ARGB,width=" + std::to_string(map.width) +
                             ",height=" + std::to_string(map.height);
    // shapewipe waits for its mask for ever if the mask never comes.
    const std::string command = "timeout 60 gst-launch-1.0 -q videotestsrc pattern=white num-buffers=1 ! " + caps +
                                " ! shapewipe name=wipe border=0 position=" + text + " ! " + caps +
                                " ! filesink location='" + out.string() + "' filesrc location='" + mapFile.string() +
                                "' ! pngdec ! videoconvert ! video/x-raw,format=GRAY16_LE ! wipe.mask_sink";
    EXPECT_TRUE(RunCommand(command, out.string() + ".log")) << command;
    const std::size_t pixels = std::size_t(map.width) * std::size_t(map.height);
    const std::vector<std::vector<std::uint8_t>> frames = ReadFrames(out, pixels * 4);
    EXPECT_EQ(frames.size(), 1u) << command;
    std::vector<bool> opening(pixels);
    if (frames.size() != 1) return opening;
    long partial = 0;
    for (std::size_t k = 0; k < pixels; ++k) {
        const std::uint8_t alpha = frames[0][4 * k];
        opening[k] = alpha == 0x00;
        partial += alpha != 0x00 && alpha != 0xFF;
    }
    EXPECT_EQ(partial, 0) << "pixels neither transparent nor opaque at " << text;
    fs::remove(out);
    return opening;
}

// The positions at which the map's opening is not the mask's.
int WrongPositions(const MapCase& map, const fs::path& mapFile, const fs::path& folder) {
    int wrong = 0;
    for (float position : Positions()) {
        const long differing = DifferingPixels(ShapewipeOpening(map, mapFile, position, folder),
                                               MaskOpening(map, position));
        wrong += differing != 0;
        if (differing != 0) std::printf("  position %.9g: %ld pixels differ\n", double(position), differing);
    }
    return wrong;
}

class Shapewipe : public ::testing::TestWithParam<MapCase> {
protected:
    void SetUp() override {
        if (!GstLaunchAvailable()) GTEST_SKIP() << "gst-launch-1.0, shapewipe or pngdec is not installed";
    }
};

TEST_P(Shapewipe, EveryPositionIsTheMaskAtThatProgress) {
    const fs::path folder = TestFolder("shapewipe");
    const int wrong = WrongPositions(GetParam(), MakeMap(GetParam(), LumaHost::Shapewipe, folder), folder);
    std::printf("[ measure  ] shapewipe, our map: %d of %zu positions differ from the mask\n", wrong,
                Positions().size());
    EXPECT_EQ(wrong, 0);
}

const MapCase kCases[] = {{320, 180, 0.5f, 0.5f, false}, {640, 360, 0.3f, 0.7f, true}};

INSTANTIATE_TEST_SUITE_P(Maps, Shapewipe, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MapCase>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
                                    (info.param.reverse ? "_closing" : "_opening");
                         });

// The rounded map is a ring off at many of the same positions.
TEST(ShapewipeRoundedMap, IsARingOffAtManyPositions) {
    if (!GstLaunchAvailable()) GTEST_SKIP() << "gst-launch-1.0, shapewipe or pngdec is not installed";
    const MapCase map{320, 180, 0.5f, 0.5f, false};
    const fs::path folder = TestFolder("shapewipe");
    const int wrong = WrongPositions(map, MakeRoundedMap(map, LumaHost::Shapewipe, folder), folder);
    std::printf("[ measure  ] shapewipe, rounded map: %d of %zu positions differ from the mask\n", wrong,
                Positions().size());
    EXPECT_GE(wrong, int(Positions().size() / 4));
}

}  // namespace
