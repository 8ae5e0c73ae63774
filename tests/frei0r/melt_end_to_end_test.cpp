// One transition rendered by MLT's melt with the module found through
// FREI0R_PATH: two colour clips, 26 frames at 25 fps, written as PNG files.
// MLT passes the seconds since the transition's first frame, so frame k
// of the transition gets the time k / 25 and the last one exactly 1.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frei0r_module.h"
#include "stb_image.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kFramesPerSecond = 25;
constexpr int kTransitionFrames = 26;

bool MeltAvailable() { return std::system("command -v melt >/dev/null 2>&1") == 0; }

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

Picture ReadPng(const fs::path& file) {
    Picture picture;
    int channels = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &picture.width, &picture.height, &channels, 3);
    if (!pixels) {
        ADD_FAILURE() << "cannot read " << file << ": " << stbi_failure_reason();
        return picture;
    }
    picture.rgb.assign(pixels, pixels + std::size_t(picture.width) * picture.height * 3);
    stbi_image_free(pixels);
    return picture;
}

enum class Colour { Red, Blue, Other };

Colour ColourAt(const Picture& picture, std::size_t pixel) {
    const unsigned char* p = &picture.rgb[pixel * 3];
    if (p[0] == 255 && p[1] == 0 && p[2] == 0) return Colour::Red;
    if (p[0] == 0 && p[1] == 0 && p[2] == 255) return Colour::Blue;
    return Colour::Other;
}

long Count(const Picture& picture, Colour colour) {
    long count = 0;
    for (std::size_t k = 0; k < picture.rgb.size() / 3; ++k) count += ColourAt(picture, k) == colour;
    return count;
}

class MeltTransition : public ::testing::Test {
protected:
    void SetUp() override {
        if (!MeltAvailable()) GTEST_SKIP() << "melt is not installed";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "a module built with a sanitizer cannot load into a melt built without one";
#endif
        work_ = fs::path(REVEAL_FREI0R_TEST_WORK_DIR) / "melt";
        fs::remove_all(work_);
        fs::create_directories(work_ / "frames");
        std::ofstream profile(work_ / "small.profile");
        profile << "description=160x120 25 fps\n"
                << "frame_rate_num=" << kFramesPerSecond << "\nframe_rate_den=1\n"
                << "width=" << kWidth << "\nheight=" << kHeight << "\n"
                << "progressive=1\nsample_aspect_num=1\nsample_aspect_den=1\n"
                << "display_aspect_num=4\ndisplay_aspect_den=3\ncolorspace=601\n";
    }

    // Renders the transition with extra properties; returns the frames in order.
    std::vector<fs::path> Render(const std::string& transitionProperties) {
        const std::string last = std::to_string(kTransitionFrames - 1);
        const std::string command =
            "FREI0R_PATH='" + fs::path(REVEAL_FREI0R_MODULE).parent_path().string() + "' melt -silent -profile '" +
            (work_ / "small.profile").string() + "' color:red out=" + last + " -track color:blue out=" + last +
            " -transition frei0r.reveal in=0 out=" + last + " a_track=0 b_track=1 " + transitionProperties +
            " -consumer avformat:'" + (work_ / "frames").string() + "/frame%03d.png' vcodec=png pix_fmt=rgb24" +
            " > '" + (work_ / "melt.log").string() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<fs::path> frames;
        for (const auto& entry : fs::directory_iterator(work_ / "frames")) frames.push_back(entry.path());
        std::sort(frames.begin(), frames.end());
        return frames;
    }

    fs::path work_;
};

TEST_F(MeltTransition, RevealsTheSecondClipThroughTheZebShape) {
    const std::vector<fs::path> frames = Render("renderer=fpu");
    ASSERT_EQ(frames.size(), std::size_t(kTransitionFrames)) << "see " << (work_ / "melt.log");

    const Picture first = ReadPng(frames.front());
    const Picture last = ReadPng(frames.back());
    ASSERT_EQ(first.width, kWidth);
    ASSERT_EQ(first.height, kHeight);
    EXPECT_EQ(Count(first, Colour::Red), long(kWidth) * kHeight) << "time 0 shows the first clip";
    EXPECT_EQ(Count(last, Colour::Blue), long(kWidth) * kHeight) << "time 1 shows the second clip";

    // The middle frame: blue exactly where the .zeb's mask lets the incoming
    // clip through, with the host's bottom-up rows turned top-down.
    const int middle = kTransitionFrames / 2;
    const Picture picture = ReadPng(frames[middle]);
    ASSERT_EQ(picture.rgb.size(), std::size_t(kWidth) * kHeight * 3);
    const float progress = static_cast<float>(double(middle) / kFramesPerSecond);
    const std::vector<std::uint8_t> mask =
        FlipRows(ZebMask(false, kWidth, kHeight, progress, 0.5f, 0.5f, false), kWidth, kHeight);
    ASSERT_EQ(mask.size(), std::size_t(kWidth) * kHeight);
    long mismatches = 0;
    for (std::size_t k = 0; k < mask.size(); ++k)
        mismatches += ColourAt(picture, k) != (mask[k] == 0xFF ? Colour::Red : Colour::Blue);
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(Count(picture, Colour::Red), 0);
    EXPECT_GT(Count(picture, Colour::Blue), 0);
}

}  // namespace
