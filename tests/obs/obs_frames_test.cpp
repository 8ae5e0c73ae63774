// OBS's own output frames with Reveal held at given progress values, read
// back from libobs under Xvfb: each must be the mix of the two scenes under
// the library's mask, byte for byte. OBS's own sources are checked first at
// every size used, so that a difference is the transition's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "feather/edge_feather.h"
#include "render/build_mask.h"
#include "tests/obs/obs_session.h"

namespace {

struct Size {
    std::uint32_t width;
    std::uint32_t height;
};

void PrintTo(const Size& size, std::ostream* out) { *out << size.width << "x" << size.height; }

// 1080p, and an odd size at which OBS reads its own sources back exactly.
constexpr Size kSizes[] = {{1920, 1080}, {REVEAL_OBS_ODD_WIDTH, REVEAL_OBS_ODD_HEIGHT}};

// Where two frames differ, for the failure message.
std::string Difference(const OutputFrame& frame, const std::vector<std::uint8_t>& expected) {
    if (frame.rgba.size() != expected.size()) return "the frame has another size";
    std::size_t count = 0, first = 0;
    for (std::size_t pixel = 0; pixel < expected.size() / 4; ++pixel) {
        if (!std::equal(&expected[pixel * 4], &expected[pixel * 4] + 4, &frame.rgba[pixel * 4])) {
            if (count++ == 0) first = pixel;
        }
    }
    if (count == 0) return "";
    char text[200];
    const std::uint8_t* got = &frame.rgba[first * 4];
    const std::uint8_t* want = &expected[first * 4];
    std::snprintf(text, sizeof text, "%zu pixels differ; the first at column %zu, row %zu: %u,%u,%u,%u for %u,%u,%u,%u",
                  count, first % frame.width, first / frame.width, got[0], got[1], got[2], got[3], want[0], want[1],
                  want[2], want[3]);
    return text;
}

// The library's definition of the mask (the per-pixel kernel), its rows
// turned top-down, the box feather of the other hosts for a soft edge, and
// every channel mixed and rounded to nearest.
std::vector<std::uint8_t> ExpectedMix(const std::vector<std::uint8_t>& outgoing,
                                      const std::vector<std::uint8_t>& incoming, Size size, Renderer renderer,
                                      float progress, float centreX, float centreY, bool reverse, double softEdge) {
    const std::int32_t width = std::int32_t(size.width), height = std::int32_t(size.height);
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    std::vector<std::uint8_t> bottomUp(pixels), mask(pixels), scratch(pixels);
    std::vector<std::uint32_t> sums(size.width);
    BuildMask(MaskKernelOf(renderer, Evaluation::PerPixel),
              MaskRequest{width, height, progress, centreX, centreY, reverse}, bottomUp.data());
    for (std::int32_t row = 0; row < height; ++row)
        std::copy_n(&bottomUp[std::size_t(height - 1 - row) * width], width, &mask[std::size_t(row) * width]);
    const std::int32_t radius = FeatherRadius(softEdge, width, height);
    if (radius > 0) FeatherMask(mask.data(), mask.data(), scratch.data(), sums.data(), width, height, radius);
    std::vector<std::uint8_t> mix(pixels * 4);
    for (std::size_t k = 0; k < mix.size(); ++k) {
        const unsigned weight = mask[k / 4];
        mix[k] = std::uint8_t((outgoing[k] * weight + incoming[k] * (255 - weight) + 127) / 255);
    }
    return mix;
}

// What OBS shows of transition, once settled, against the picture it
// should show. The canvas (drawn again at its own size, every size) must be
// the picture itself. Where the output is the canvas unscaled, the output
// frame must be what OBS puts out for that picture shown plainly by a
// source: OBS's read back moves some low values of a still picture by one,
// and that is not the transition's doing.
void ExpectShown(obs_source_t* shown, const std::vector<std::uint8_t>& expected, Size size, const std::string& what) {
    OutputFrame frame;
    if (OutputIsCanvas()) {
        obs_source_t* still = PictureSource("expected", expected, size.width, size.height);
        ASSERT_NE(still, nullptr);
        obs_set_output_source(0, still);
        OutputFrame stillFrame;
        const bool settled = SettledFrame(stillFrame, FrameSource::Output);
        obs_set_output_source(0, shown);
        obs_source_release(still);
        ASSERT_TRUE(settled) << what;
        ASSERT_TRUE(SettledFrame(frame, FrameSource::Output)) << what;
        EXPECT_EQ(Difference(frame, stillFrame.rgba), "") << "output frame, " << what;
    }
    ASSERT_TRUE(SettledFrame(frame, FrameSource::Canvas)) << what;
    EXPECT_EQ(Difference(frame, expected), "") << "canvas, " << what;
}

// libobs with the modules the cases use: OBS's own sources and
// transitions from the system, Reveal from the build tree.
class ObsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(StartObs());
        ASSERT_TRUE(ResetVideo(kSizes[0].width, kSizes[0].height));
        ASSERT_TRUE(LoadObsModule(std::string(REVEAL_SYSTEM_OBS_PLUGIN_DIR) + "/image-source.so",
                                  std::string(REVEAL_SYSTEM_OBS_DATA_DIR) + "/image-source"));
        ASSERT_TRUE(LoadObsModule(REVEAL_OBS_MODULE, REVEAL_OBS_MODULE_DATA_DIR));
        RegisterPictureSource();
    }
    void TearDown() override { StopObs(); }
};

// The two pattern scenes at a size, and the transition between them.
struct Stage {
    Size size;
    std::vector<std::uint8_t> outgoing, incoming;
    obs_source_t* outgoingScene = nullptr;
    obs_source_t* incomingScene = nullptr;
    obs_source_t* transition = nullptr;

    explicit Stage(Size at)
        : size(at), outgoing(Pattern(at.width, at.height, false)), incoming(Pattern(at.width, at.height, true)) {
        if (!ResetVideo(at.width, at.height)) return;
        outgoingImage = PictureSource("outgoing pattern", outgoing, at.width, at.height);
        incomingImage = PictureSource("incoming pattern", incoming, at.width, at.height);
        if (!outgoingImage || !incomingImage) return;
        outgoingScene = SceneOf("outgoing", outgoingImage);
        incomingScene = SceneOf("incoming", incomingImage);
        transition = MakeSource("reveal_transition", "Reveal", "{}");
        if (transition) obs_set_output_source(0, transition);
    }
    ~Stage() {
        obs_set_output_source(0, nullptr);
        for (obs_source_t* source : {transition, outgoingScene, incomingScene, outgoingImage, incomingImage})
            obs_source_release(source);
    }
    bool Ready() const { return transition != nullptr; }

private:
    obs_source_t* outgoingImage = nullptr;
    obs_source_t* incomingImage = nullptr;
};

class ObsSizeTest : public ::testing::TestWithParam<Size> {};

// OBS's own colour source, with nothing of ours: its output frames and its
// canvas must be exact at the size, or no transition could be. Then the
// pattern scenes alone on the canvas.
TEST_P(ObsSizeTest, OwnSourcesComeBackExactly) {
    const Size size = GetParam();
    ASSERT_TRUE(ResetVideo(size.width, size.height));
    for (const std::uint32_t rgba : {0x3C82D2FFu, 0x050600FFu}) {
        obs_source_t* colour = ColourSource("colour", rgba, size.width, size.height);
        ASSERT_NE(colour, nullptr);
        obs_set_output_source(0, colour);
        std::vector<std::uint8_t> expected(std::size_t(size.width) * size.height * 4);
        for (std::size_t k = 0; k < expected.size(); k += 4) {
            for (int channel = 0; channel < 4; ++channel)
                expected[k + channel] = std::uint8_t(rgba >> (24 - 8 * channel));
        }
        OutputFrame frame;
        if (OutputIsCanvas()) {
            ASSERT_TRUE(SettledFrame(frame, FrameSource::Output));
            EXPECT_EQ(Difference(frame, expected), "")
                << "output frame of OBS's own colour source " << std::hex << rgba;
        }
        ASSERT_TRUE(SettledFrame(frame, FrameSource::Canvas));
        EXPECT_EQ(Difference(frame, expected), "") << "canvas of OBS's own colour source " << std::hex << rgba;
        obs_set_output_source(0, nullptr);
        obs_source_release(colour);
    }
    Stage stage(size);
    ASSERT_TRUE(stage.Ready());
    for (const bool incoming : {false, true}) {
        obs_set_output_source(0, incoming ? stage.incomingScene : stage.outgoingScene);
        OutputFrame frame;
        ASSERT_TRUE(SettledFrame(frame, FrameSource::Canvas));
        EXPECT_EQ(Difference(frame, incoming ? stage.incoming : stage.outgoing), "") << "canvas of a pattern scene";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ObsSizeTest, ::testing::ValuesIn(kSizes), [](const auto& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
});

struct RevealCase {
    const char* name;
    float centreX, centreY;
    bool reverse;
    double softEdge;
    const char* renderer;
};

void PrintTo(const RevealCase& which, std::ostream* out) { *out << which.name; }

// The centre off both middles, so that a turned or mirrored mask shows.
constexpr RevealCase kCases[] = {
    {"Opening", 0.3f, 0.7f, false, 0.0, "auto"},        {"Closing", 0.3f, 0.7f, true, 0.0, "auto"},
    {"OpeningSoft", 0.62f, 0.25f, false, 0.04, "auto"}, {"ClosingSoft", 0.62f, 0.25f, true, 0.04, "auto"},
    {"OpeningFpu", 0.85f, 0.4f, false, 0.0, "fpu"},
};

// In the order of a hand on Studio Mode's T-bar, forwards and back, over
// one transition.
constexpr float kProgress[] = {0.0f, 0.5f, 0.07f, 0.64f, 0.25f, 0.999f, 0.93f};

class RevealFrameTest : public ::testing::TestWithParam<std::tuple<Size, RevealCase>> {};

TEST_P(RevealFrameTest, EveryHeldFrameIsTheLibrarysMix) {
    const Size size = std::get<0>(GetParam());
    const RevealCase& which = std::get<1>(GetParam());
    Stage stage(size);
    ASSERT_TRUE(stage.Ready());
    obs_data_t* settings = obs_data_create();
    obs_data_set_double(settings, "centre_x", which.centreX);
    obs_data_set_double(settings, "centre_y", which.centreY);
    obs_data_set_bool(settings, "reverse", which.reverse);
    obs_data_set_double(settings, "soft_edge", which.softEdge);
    obs_data_set_string(settings, "renderer", which.renderer);
    obs_source_update(stage.transition, settings);
    obs_data_release(settings);
    const Renderer renderer = std::string(which.renderer) == "fpu" ? Renderer::Fpu : Renderer::Sse;
    StartByHand(stage.transition, stage.outgoingScene, stage.incomingScene);
    for (const float progress : kProgress) {
        obs_transition_set_manual_time(stage.transition, progress);
        const std::vector<std::uint8_t> expected = progress == 0.0f
                                                       ? stage.outgoing
                                                       : ExpectedMix(stage.outgoing, stage.incoming, size, renderer,
                                                                     progress, which.centreX, which.centreY,
                                                                     which.reverse, which.softEdge);
        ExpectShown(stage.transition, expected, size, "at progress " + std::to_string(progress));
    }
    obs_transition_force_stop(stage.transition);
}

INSTANTIATE_TEST_SUITE_P(Cases, RevealFrameTest,
                         ::testing::Combine(::testing::ValuesIn(kSizes), ::testing::ValuesIn(kCases)),
                         [](const auto& info) {
                             const Size size = std::get<0>(info.param);
                             return std::string(std::get<1>(info.param).name) + "_" + std::to_string(size.width) + "x" +
                                    std::to_string(size.height);
                         });

}  // namespace

int RunFrameTests(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ObsEnvironment);
    return RUN_ALL_TESTS();
}
