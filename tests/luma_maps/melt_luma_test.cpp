// MLT's own luma transition with our maps, in melt, as Shotcut, Flowblade
// and Kdenlive's Wipe use it with a hard edge: every frame of the render is
// compared with the mask library's mask at luma's own progress, (float)
// (n / length) on frame n, which never reaches 1.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "luma_fixture.h"
#include "tools/zebhost/luma/host_codes.h"
#include "tests/support/melt_command.h"

namespace {

namespace fs = std::filesystem;

bool MeltAvailable() { return std::system("command -v melt >/dev/null 2>&1") == 0; }

struct MeltCase {
    MapCase map;
    int length;  // frames
};

void PrintTo(const MeltCase& c, std::ostream* out) {
    *out << c.map.width << "x" << c.map.height << " " << c.length << " frames";
}

fs::path WriteProfile(const fs::path& folder, int width, int height) {
    const fs::path file = folder / "frame.profile";
    std::ofstream(file) << "description=luma map test\nframe_rate_num=25\nframe_rate_den=1\nwidth=" << width
                        << "\nheight=" << height
                        << "\nprogressive=1\nsample_aspect_num=1\nsample_aspect_den=1\ndisplay_aspect_num=" << width
                        << "\ndisplay_aspect_den=" << height << "\ncolorspace=709\n";
    return file;
}

// The transition with the map as Shotcut and Flowblade set up luma, and as
// Kdenlive's Wipe sets up composite: its opacity keyframed from 0 % on the
// first frame to 100 % on the last.
std::string TransitionWithMap(LumaHost host, const fs::path& mapFile) {
    if (host == LumaHost::Composite)
        return "-transition composite luma='" + mapFile.string() +
               "' softness=0 luma_invert=0 aligned=0 fill=1 progressive=1 "
               "'geometry=0=0% 0% 100% 100% 0%;-1=0% 0% 100% 100% 100%'";
    return "-transition luma resource='" + mapFile.string() + "' softness=0 progressive=1";
}

// Black crossing to white over length frames through the host's transition
// with the map, yuyv422 out: each pixel's luma byte says which clip it
// shows.
std::vector<std::vector<bool>> MeltOpenings(const MapCase& map, int length, const fs::path& mapFile,
                                            const fs::path& folder, LumaHost host = LumaHost::Mlt) {
    const fs::path out = folder / (mapFile.stem().string() + "-" + std::to_string(length) + ".yuyv");
    const std::string last = std::to_string(length - 1);
    const std::string command = "melt -silent -profile '" + WriteProfile(folder, map.width, map.height).string() +
                                "' color:black out=" + last + " -track color:white out=" + last + " " +
                                TransitionWithMap(host, mapFile) + " in=0 out=" + last +
                                " a_track=0 b_track=1 -consumer avformat:'" + out.string() +
                                "' f=rawvideo vcodec=rawvideo pix_fmt=yuyv422 an=1 real_time=0 terminate_on_pause=1";
    EXPECT_TRUE(RunMeltCommand(command, out, out.string() + ".log")) << command;
    const std::size_t pixels = std::size_t(map.width) * std::size_t(map.height);
    std::vector<std::vector<bool>> openings;
    // MLT's conversions set white's and black's luma (233 or 234, and 16
    // here); a hard edge shows one of the two, whole, at every pixel, and
    // nothing between.
    long mixed = 0;
    for (const std::vector<std::uint8_t>& frame : ReadFrames(out, pixels * 2)) {
        std::vector<bool> opening(pixels);
        for (std::size_t k = 0; k < pixels; ++k) {
            opening[k] = frame[2 * k] >= 128;
            mixed += frame[2 * k] > 24 && frame[2 * k] < 224;
        }
        openings.push_back(std::move(opening));
    }
    EXPECT_EQ(mixed, 0) << "pixels mixing the two clips in " << out;
    if (!::testing::Test::HasFailure()) fs::remove(out);
    return openings;
}

class MeltLuma : public ::testing::TestWithParam<MeltCase> {
protected:
    void SetUp() override {
        if (!MeltAvailable()) GTEST_SKIP() << "melt is not installed";
    }
};

// Two sizes, three lengths, three centres, both directions.
const MeltCase kCases[] = {
    {{320, 180, 0.5f, 0.5f, false}, 25},  {{320, 180, 0.3f, 0.7f, true}, 30},    {{320, 180, 0.8f, 0.2f, false}, 60},
    {{1920, 1080, 0.5f, 0.5f, true}, 25}, {{1920, 1080, 0.3f, 0.7f, false}, 30}, {{1920, 1080, 0.5f, 0.5f, false}, 60},
};

TEST_P(MeltLuma, EveryFrameIsTheMaskAtLumasProgress) {
    const MeltCase c = GetParam();
    const fs::path folder = TestFolder("melt");
    const std::vector<std::vector<bool>> openings = MeltOpenings(c.map, c.length, MakeMap(c.map, LumaHost::Mlt, folder),
                                                                 folder);
    ASSERT_EQ(openings.size(), std::size_t(c.length)) << "see " << folder;
    int wrongFrames = 0;
    for (int n = 0; n < c.length; ++n) {
        const long differing = DifferingPixels(openings[std::size_t(n)],
                                               MaskOpening(c.map, LumaFrameProgress(n, c.length)));
        wrongFrames += differing != 0;
        EXPECT_EQ(differing, 0) << "frame " << n << " of " << c.length;
    }
    std::printf("[ measure  ] melt luma, our map: %d of %d frames differ from the mask\n", wrongFrames, c.length);
}

INSTANTIATE_TEST_SUITE_P(SizesAndLengths, MeltLuma, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MeltCase>& info) {
                             return std::to_string(info.param.map.width) + "x" + std::to_string(info.param.map.height) +
                                    "_" + std::to_string(info.param.length) + "frames";
                         });

// The map a naive writer makes, codes level x 65535 / 100 rounded, is a
// ring off on many frames: the comparison above can fail.
TEST(MeltLumaRoundedMap, IsARingOffOnManyFrames) {
    if (!MeltAvailable()) GTEST_SKIP() << "melt is not installed";
    const MapCase map{320, 180, 0.5f, 0.5f, false};
    const int length = 25;
    const fs::path folder = TestFolder("melt");
    const std::vector<std::vector<bool>> openings = MeltOpenings(map, length,
                                                                 MakeRoundedMap(map, LumaHost::Mlt, folder), folder);
    ASSERT_EQ(openings.size(), std::size_t(length));
    int wrongFrames = 0;
    for (int n = 0; n < length; ++n)
        wrongFrames += DifferingPixels(openings[std::size_t(n)], MaskOpening(map, LumaFrameProgress(n, length))) != 0;
    std::printf("[ measure  ] melt luma, rounded map: %d of %d frames differ from the mask\n", wrongFrames, length);
    EXPECT_GE(wrongFrames, length / 4);
}

// Past the lengths where every frame is right, the host's frames are still
// the ones its arithmetic, as zebhost models it to choose the codes,
// predicts: at the first length with a wrong frame, melt shows exactly the
// predicted pixels, frame by frame.
class MeltLongTransition : public ::testing::TestWithParam<LumaHost> {
protected:
    void SetUp() override {
        if (!MeltAvailable()) GTEST_SKIP() << "melt is not installed";
    }
};

TEST_P(MeltLongTransition, ShowsWhatTheHostsArithmeticPredicts) {
    const LumaHost host = GetParam();
    const MapCase map{160, 90, 0.5f, 0.5f, false};
    const fs::path folder = TestFolder("melt");
    const fs::path mapFile = MakeMap(map, host, folder);
    int width = 0, height = 0;
    const std::vector<std::uint16_t> codes = ReadPgm16(mapFile, &width, &height);
    ASSERT_EQ(codes.size(), std::size_t(map.width) * std::size_t(map.height));
    std::array<bool, kLevelCount> present{};
    const HostCodes chosen = ChooseHostCodes(host);
    for (std::uint16_t code : codes)
        for (int level = 0; level < kLevelCount; ++level)
            present[std::size_t(level)] |= chosen.code[std::size_t(level)] == code;
    const int length = MapError(host, chosen, present).firstWrongLength;
    ASSERT_GT(length, 0);
    const std::vector<std::vector<bool>> openings = MeltOpenings(map, length, mapFile, folder, host);
    ASSERT_EQ(openings.size(), std::size_t(length));
    int predictedWrong = 0, wrongPixels = 0;
    for (int n = 0; n < length; ++n) {
        const double progress = HostFrameProgress(host, n, length);
        std::vector<bool> predicted(codes.size());
        for (std::size_t k = 0; k < codes.size(); ++k) predicted[k] = HostReveals(host, codes[k], progress);
        EXPECT_EQ(DifferingPixels(openings[std::size_t(n)], predicted), 0) << "frame " << n;
        const long wrong = DifferingPixels(predicted, MaskOpening(map, float(progress)));
        predictedWrong += wrong != 0;
        wrongPixels += int(wrong);
    }
    std::printf("[ measure  ] melt %s at %d frames: %d frame(s) differ from the mask, %d pixels in all\n",
                LumaHostName(host), length, predictedWrong, wrongPixels);
    EXPECT_GE(predictedWrong, 1);
}

INSTANTIATE_TEST_SUITE_P(Hosts, MeltLongTransition, ::testing::Values(LumaHost::Mlt, LumaHost::Composite),
                         [](const ::testing::TestParamInfo<LumaHost>& info) {
                             return std::string(LumaHostName(info.param));
                         });

// Kdenlive's Wipe is MLT's composite, whose comparison differs from luma's
// and whose progress, n / (length - 1), reaches the incoming clip on the
// last frame: its own maps make every frame the mask, the incoming clip
// whole at the end.
class MeltComposite : public ::testing::TestWithParam<MeltCase> {
protected:
    void SetUp() override {
        if (!MeltAvailable()) GTEST_SKIP() << "melt is not installed";
    }
};

int WrongCompositeFrames(const MapCase& map, int length, const std::vector<std::vector<bool>>& openings) {
    int wrong = 0;
    for (int n = 0; n < length; ++n) {
        const long differing = DifferingPixels(
            openings[std::size_t(n)], MaskOpening(map, float(HostFrameProgress(LumaHost::Composite, n, length))));
        if (differing != 0) std::printf("  frame %d of %d: %ld pixels differ\n", n, length, differing);
        wrong += differing != 0;
    }
    return wrong;
}

const MeltCase kCompositeCases[] = {
    {{320, 180, 0.5f, 0.5f, false}, 25},
    {{320, 180, 0.3f, 0.7f, true}, 30},
    {{1920, 1080, 0.5f, 0.5f, false}, 60},
};

TEST_P(MeltComposite, EveryFrameIsTheMaskAtCompositesProgress) {
    const MeltCase c = GetParam();
    const fs::path folder = TestFolder("melt");
    const std::vector<std::vector<bool>> openings = MeltOpenings(
        c.map, c.length, MakeMap(c.map, LumaHost::Composite, folder), folder, LumaHost::Composite);
    ASSERT_EQ(openings.size(), std::size_t(c.length)) << "see " << folder;
    const int wrong = WrongCompositeFrames(c.map, c.length, openings);
    std::printf("[ measure  ] melt composite, its map: %d of %d frames differ from the mask\n", wrong, c.length);
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(SizesAndLengths, MeltComposite, ::testing::ValuesIn(kCompositeCases),
                         [](const ::testing::TestParamInfo<MeltCase>& info) {
                             return std::to_string(info.param.map.width) + "x" + std::to_string(info.param.map.height) +
                                    "_" + std::to_string(info.param.length) + "frames";
                         });

// luma's map is off in composite: the two hosts need their own codes.
TEST(MeltCompositeWithLumasMap, IsARingOffOnSomeFrames) {
    if (!MeltAvailable()) GTEST_SKIP() << "melt is not installed";
    const MapCase map{320, 180, 0.5f, 0.5f, false};
    const int length = 25;
    const fs::path folder = TestFolder("melt");
    const std::vector<std::vector<bool>> openings = MeltOpenings(map, length, MakeMap(map, LumaHost::Mlt, folder),
                                                                 folder, LumaHost::Composite);
    ASSERT_EQ(openings.size(), std::size_t(length));
    const int wrong = WrongCompositeFrames(map, length, openings);
    std::printf("[ measure  ] melt composite, luma's map: %d of %d frames differ from the mask\n", wrong, length);
    EXPECT_GE(wrong, 1);
}

}  // namespace
