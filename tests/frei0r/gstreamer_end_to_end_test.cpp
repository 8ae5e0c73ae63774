// The module in GStreamer: its frei0r wrapper makes the mixer2 module the
// element frei0r-mixer-reveal. A plain gst-launch-1.0 line cannot animate a
// property, so it gets one fixed progress; every frame must be, byte for
// byte, the module's own frame at that progress from the same two inputs.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frei0r_module.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned int kWidth = 160;
constexpr unsigned int kHeight = 120;
constexpr int kFrames = 5;

bool GstLaunchAvailable() { return std::system("command -v gst-launch-1.0 >/dev/null 2>&1") == 0; }

std::vector<std::uint32_t> ReadFrames(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::uint32_t> pixels(bytes.size() / 4);
    std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
    return pixels;
}

class GStreamer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GstLaunchAvailable()) GTEST_SKIP() << "gst-launch-1.0 is not installed";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "a module built with a sanitizer cannot load into GStreamer built without one";
#endif
        work_ = fs::path(REVEAL_FREI0R_TEST_WORK_DIR) / "gstreamer";
        fs::remove_all(work_);
        fs::create_directories(work_);
    }

    // Runs gst-launch-1.0 with the module's folder as the only frei0r
    // folder and a registry of its own, so the module is scanned afresh.
    void Launch(const std::string& pipeline) {
        const std::string command = "FREI0R_PATH='" + fs::path(REVEAL_FREI0R_MODULE).parent_path().string() +
                                    "' GST_REGISTRY='" + (work_ / "registry.bin").string() + "' gst-launch-1.0 -q " +
                                    pipeline + " >> '" + (work_ / "gst.log").string() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }

    std::string Source(const char* pattern) const {
        return std::string("videotestsrc num-buffers=") + std::to_string(kFrames) + " pattern=" + pattern +
               " ! video/x-raw,format=RGBA,width=" + std::to_string(kWidth) + ",height=" + std::to_string(kHeight) +
               ",framerate=25/1";
    }

    fs::path work_;
};

TEST_F(GStreamer, FixedPositionGivesTheModulesFrameByteForByte) {
    // Two inputs that differ in every frame (the ball moves), each also
    // written alone to compute the expected frames from.
    Launch(Source("smpte") + " ! filesink location='" + (work_ / "first.rgba").string() + "'");
    Launch(Source("ball") + " ! filesink location='" + (work_ / "second.rgba").string() + "'");
    Launch("frei0r-mixer-reveal name=mix position=0.5 ! video/x-raw,format=RGBA ! filesink location='" +
           (work_ / "mixed.rgba").string() + "' " + Source("smpte") + " ! mix.sink_0 " + Source("ball") +
           " ! mix.sink_1");
    const std::size_t framePixels = std::size_t(kWidth) * kHeight;
    const auto first = ReadFrames(work_ / "first.rgba");
    const auto second = ReadFrames(work_ / "second.rgba");
    const auto mixed = ReadFrames(work_ / "mixed.rgba");
    ASSERT_EQ(first.size(), framePixels * kFrames) << "see " << (work_ / "gst.log");
    ASSERT_EQ(second.size(), first.size());
    ASSERT_EQ(mixed.size(), first.size()) << "see " << (work_ / "gst.log");

    const TransitionFrame frame{kWidth, kHeight, 0.5, 0.5, 0.5, false, "auto", 0.0};
    for (int k = 0; k < kFrames; ++k) {
        const auto begin = std::ptrdiff_t(k * framePixels), end = std::ptrdiff_t((k + 1) * framePixels);
        const std::vector<std::uint32_t> a(first.begin() + begin, first.begin() + end);
        const std::vector<std::uint32_t> b(second.begin() + begin, second.begin() + end);
        const std::vector<std::uint32_t> got(mixed.begin() + begin, mixed.begin() + end);
        EXPECT_NE(a, b) << "frame " << k;
        EXPECT_TRUE(RunTransition(frame, a, b) == got) << "frame " << k;
    }
}

}  // namespace
