// The service end to end in MLT's melt, as a user runs it: two colour clips
// and the transition with no keyframes, written as raw video in the three
// output formats a render asks for (rgba, which the service mixes directly;
// yuyv422, MLT's own 4:2:2; yuv420p, which MLT makes from 4:2:2 after the
// transition). melt loads the module of this build from a module folder of
// its own that also holds every module of the system's MLT.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "service_frames.h"
#include "tests/support/melt_command.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kFrames = 25;
constexpr float kCentreX = 0.3f;
constexpr float kCentreY = 0.7f;

bool MeltAvailable() { return std::system("command -v melt >/dev/null 2>&1") == 0; }

// A module folder and a data folder as MLT's own, with this build's
// service in place of any installed one; one for each test, as ctest runs
// them side by side.
fs::path PrivateMltTree(const fs::path& root) {
    fs::create_directories(root / "modules");
    fs::create_directories(root / "data");
    const fs::path module = REVEAL_MLT_MODULE;
    for (const auto& entry : fs::directory_iterator(REVEAL_SYSTEM_MLT_MODULE_DIR))
        if (entry.path().filename() != module.filename())
            fs::create_symlink(entry.path(), root / "modules" / entry.path().filename());
    fs::create_symlink(module, root / "modules" / module.filename());
    for (const auto& entry : fs::directory_iterator(REVEAL_SYSTEM_MLT_DATA_DIR))
        if (entry.path().filename() != "reveal")
            fs::create_symlink(entry.path(), root / "data" / entry.path().filename());
    fs::create_symlink(fs::path(REVEAL_MLT_BUILD_DATA_DIR) / "reveal", root / "data" / "reveal");
    return root;
}

struct OutputFormat {
    const char* pixelFormat;
    std::size_t frameBytes;
    // The offset of pixel k's luma byte (its R byte in rgba) and the bytes
    // that stand for one pixel there.
    std::size_t (*lumaOffset)(std::size_t pixel);
    std::size_t pixelBytes;
};

const OutputFormat kFormats[] = {
    {"rgba", std::size_t(kWidth) * kHeight * 4, [](std::size_t k) { return 4 * k; }, 4},
    {"yuyv422", std::size_t(kWidth) * kHeight * 2, [](std::size_t k) { return 2 * k; }, 1},
    {"yuv420p", std::size_t(kWidth) * kHeight * 3 / 2, [](std::size_t k) { return k; }, 1},
};

void PrintTo(const OutputFormat& format, std::ostream* out) { *out << format.pixelFormat; }

using Frames = std::vector<std::vector<std::uint8_t>>;

class Melt : public ::testing::TestWithParam<OutputFormat> {
protected:
    void SetUp() override {
        if (!MeltAvailable()) GTEST_SKIP() << "melt is not installed";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "a module built with a sanitizer cannot load into a melt built without one";
#endif
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = test->name();
        std::replace(name.begin(), name.end(), '/', '-');
        work_ = fs::path(REVEAL_MLT_TEST_WORK_DIR) / "melt" / name;
        fs::remove_all(work_);
        fs::create_directories(work_);
        tree_ = PrivateMltTree(work_ / "mlt-tree");
        std::ofstream profile(work_ / "small.profile");
        profile << "description=160x120 25 fps\nframe_rate_num=25\nframe_rate_den=1\n"
                << "width=" << kWidth << "\nheight=" << kHeight << "\n"
                << "progressive=1\nsample_aspect_num=1\nsample_aspect_den=1\n"
                << "display_aspect_num=4\ndisplay_aspect_den=3\ncolorspace=601\n";
    }

    // Runs melt on the producers and transition given, raw video out.
    Frames Run(const std::string& name, const std::string& arguments) {
        const fs::path out = work_ / (name + ".raw");
        const std::string command = "MLT_REPOSITORY='" + (tree_ / "modules").string() + "' MLT_DATA='" +
                                    (tree_ / "data").string() + "' melt -silent -profile '" +
                                    (work_ / "small.profile").string() + "' " + arguments + " -consumer avformat:'" +
                                    out.string() + "' f=rawvideo vcodec=rawvideo pix_fmt=" + GetParam().pixelFormat +
                                    " an=1 real_time=0 terminate_on_pause=1 </dev/null > '" +
                                    (work_ / (name + ".log")).string() + "' 2>&1";
        EXPECT_EQ(RunMelt(command, out), 0) << command;
        std::ifstream file(out, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
        Frames frames;
        const std::size_t size = GetParam().frameBytes;
        for (std::size_t at = 0; at + size <= bytes.size(); at += size)
            frames.emplace_back(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + size));
        return frames;
    }

    // Red crossing to blue over the whole of both clips, no keyframes.
    Frames Transition(const std::string& name, const std::string& properties) {
        const std::string last = std::to_string(kFrames - 1);
        return Run(name, "color:red out=" + last + " -track color:blue out=" + last + " -transition reveal in=0 out=" +
                             last + " a_track=0 b_track=1 centre_x=" + std::to_string(kCentreX) +
                             " centre_y=" + std::to_string(kCentreY) + " " + properties);
    }

    Frames Clip(const char* colour) { return Run(colour, std::string("color:") + colour + " out=0"); }

    // Pixels showing the incoming clip: those whose luma (rgba: all four
    // bytes) is the incoming frame's.
    std::vector<bool> Revealed(const std::vector<std::uint8_t>& frame, const std::vector<std::uint8_t>& incoming) {
        std::vector<bool> revealed(std::size_t(kWidth) * kHeight);
        for (std::size_t k = 0; k < revealed.size(); ++k) {
            const std::size_t at = GetParam().lumaOffset(k);
            revealed[k] = std::equal(frame.begin() + std::ptrdiff_t(at),
                                     frame.begin() + std::ptrdiff_t(at + GetParam().pixelBytes),
                                     incoming.begin() + std::ptrdiff_t(at));
        }
        return revealed;
    }

    fs::path tree_, work_;
};

TEST_P(Melt, OpensOverItsOwnLengthFromTheFirstClipToTheSecond) {
    const Frames frames = Transition("transition", "");
    ASSERT_EQ(frames.size(), std::size_t(kFrames)) << "see " << work_;
    const Frames red = Clip("red"), blue = Clip("blue");
    ASSERT_EQ(red.size(), 1u);
    ASSERT_EQ(blue.size(), 1u);
    EXPECT_TRUE(frames.front() == red[0]) << "the first frame is the outgoing clip";
    EXPECT_TRUE(frames.back() == blue[0]) << "the last frame is the incoming clip";
    long previous = -1;
    for (int k = 0; k < kFrames; ++k) {
        const std::vector<bool> revealed = Revealed(frames[k], blue[0]);
        const long count = long(std::count(revealed.begin(), revealed.end(), true));
        EXPECT_GT(count, previous) << "frame " << k << " opens no further than frame " << k - 1;
        previous = count;
    }
}

// The middle frame's opening, pixel for pixel, is the mask library's for
// the same size, progress and centre; the library's masks are the .zeb's
// (the DLL's dumped masks are compared with it under Wine). Each pixel's
// luma is exactly one clip's.
TEST_P(Melt, MiddleFrameIsTheZebsMask) {
    const Frames frames = Transition("transition", "");
    ASSERT_EQ(frames.size(), std::size_t(kFrames)) << "see " << work_;
    const Frames red = Clip("red"), blue = Clip("blue");
    ASSERT_EQ(blue.size(), 1u);
    const int middle = kFrames / 2;
    const float progress = float(middle) / float(kFrames - 1);
    const std::vector<std::uint8_t> mask = TopDownMask(kWidth, kHeight, progress, kCentreX, kCentreY, false);
    const std::vector<bool> revealed = Revealed(frames[middle], blue[0]);
    const std::vector<bool> kept = Revealed(frames[middle], red[0]);
    long mismatches = 0, neither = 0;
    for (std::size_t k = 0; k < mask.size(); ++k) {
        mismatches += revealed[k] != (mask[k] == 0x00);
        neither += !revealed[k] && !kept[k];
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(neither, 0);
    EXPECT_GT(std::count(mask.begin(), mask.end(), 0x00), long(mask.size() / 10));
}

TEST_P(Melt, FourThreadsGiveTheBytesOfNone) {
    const Frames unthreaded = Transition("unthreaded", "soft_edge=0.05");
    ASSERT_EQ(unthreaded.size(), std::size_t(kFrames)) << "see " << work_;
    const Frames threaded = Transition("threads", "soft_edge=0.05 threads=4");
    ASSERT_EQ(threaded.size(), std::size_t(kFrames)) << "see " << work_;
    for (int k = 0; k < kFrames; ++k) EXPECT_TRUE(threaded[k] == unthreaded[k]) << "frame " << k;
}

INSTANTIATE_TEST_SUITE_P(Outputs, Melt, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<OutputFormat>& info) {
                             return std::string(info.param.pixelFormat);
                         });

// With no environment variable, melt finds the installed service: this
// build's module, and metadata naming every property.
TEST(InstalledService, MeltFindsItAndDescribesEveryProperty) {
    if (!MeltAvailable()) GTEST_SKIP() << "melt is not installed";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the installed module is the plain native build's, not this sanitizer build's";
#endif
    const fs::path installed = fs::path(REVEAL_SYSTEM_MLT_MODULE_DIR) / fs::path(REVEAL_MLT_MODULE).filename();
    ASSERT_TRUE(fs::exists(installed)) << installed << " missing: cmake --install build/native --component mlt";
    const fs::path query = fs::path(REVEAL_MLT_TEST_WORK_DIR) / "query.yml";
    const std::string command = "env -u MLT_REPOSITORY -u MLT_DATA melt -query transition=reveal > '" + query.string() +
                                "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream file(query);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    for (const char* property :
         {"progress", "centre_x", "centre_y", "reverse", "closing", "soft_edge", "renderer", "threads"})
        EXPECT_NE(text.find(std::string("identifier: ") + property), std::string::npos) << property << " in\n" << text;
    const std::string compare = "cmp -s '" + installed.string() + "' '" + std::string(REVEAL_MLT_MODULE) + "'";
    EXPECT_EQ(std::system(compare.c_str()), 0) << installed << " is not this build's: install it again";
}

}  // namespace
