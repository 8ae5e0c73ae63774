// A Shotcut 22.12 project as Shotcut itself saved it (shotcut_project.mlt):
// black, then white, on one track, joined by a transition whose Video list
// is set to Custom with our map, maps/reveal_centre.pgm beside the project,
// softness 0. melt renders it as Shotcut's export does; the transition's
// 25 frames must be the mask at luma's progress, the rest one clip whole.
#include <algorithm>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "luma_fixture.h"
#include "tools/zebhost/luma/host_codes.h"
#include "tests/support/melt_command.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFirstTransitionFrame = 75;
constexpr int kTransitionFrames = 25;
constexpr int kFrames = 175;

bool MeltAvailable() { return std::system("command -v melt >/dev/null 2>&1") == 0; }

// The project's frames, with the map file placed as the project names it;
// how many transition frames differ from the mask, and whether the frames
// around them are each one clip.
int WrongTransitionFrames(const fs::path& mapFile, const fs::path& folder) {
    fs::create_directories(folder / "maps");
    fs::copy_file(mapFile, folder / "maps" / "reveal_centre.pgm", fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(REVEAL_LUMA_FIXTURES) / "shotcut_project.mlt", folder / "project.mlt",
                  fs::copy_options::overwrite_existing);
    const fs::path out = folder / "project.yuyv";
    const std::string command = "melt -silent '" + (folder / "project.mlt").string() + "' -consumer avformat:'" +
                                out.string() +
                                "' f=rawvideo vcodec=rawvideo pix_fmt=yuyv422 an=1 real_time=0 terminate_on_pause=1";
    EXPECT_TRUE(RunMeltCommand(command, out, folder / "melt.log")) << command;
    const MapCase map{640, 360, 0.5f, 0.5f, false};
    const std::size_t pixels = std::size_t(map.width) * std::size_t(map.height);
    const std::vector<std::vector<std::uint8_t>> frames = ReadFrames(out, pixels * 2);
    EXPECT_EQ(frames.size(), std::size_t(kFrames));
    int wrong = 0;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const int n = int(f) - kFirstTransitionFrame;
        std::vector<bool> opening(pixels);
        for (std::size_t k = 0; k < pixels; ++k) opening[k] = frames[f][2 * k] >= 128;
        if (n < 0 || n >= kTransitionFrames) {
            const long shown = long(std::count(opening.begin(), opening.end(), true));
            EXPECT_EQ(shown, n < 0 ? 0 : long(pixels)) << "frame " << f << " is not one clip whole";
            continue;
        }
        wrong += DifferingPixels(opening, MaskOpening(map, LumaFrameProgress(n, kTransitionFrames))) != 0;
    }
    fs::remove(out);
    return wrong;
}

TEST(ShotcutProject, TheCustomWipeIsTheMaskAtLumasProgress) {
    if (!MeltAvailable()) GTEST_SKIP() << "melt is not installed";
    const fs::path folder = TestFolder("shotcut");
    const int wrong = WrongTransitionFrames(MakeMap({640, 360, 0.5f, 0.5f, false}, LumaHost::Mlt, folder), folder);
    std::printf("[ measure  ] Shotcut project, our map: %d of %d transition frames differ from the mask\n", wrong,
                kTransitionFrames);
    EXPECT_EQ(wrong, 0);
}

TEST(ShotcutProject, ARoundedMapIsARingOffOnManyFrames) {
    if (!MeltAvailable()) GTEST_SKIP() << "melt is not installed";
    const fs::path folder = TestFolder("shotcut");
    const int wrong = WrongTransitionFrames(MakeRoundedMap({640, 360, 0.5f, 0.5f, false}, LumaHost::Mlt, folder),
                                            folder);
    std::printf("[ measure  ] Shotcut project, rounded map: %d of %d transition frames differ from the mask\n", wrong,
                kTransitionFrames);
    EXPECT_GE(wrong, kTransitionFrames / 4);
}

}  // namespace
