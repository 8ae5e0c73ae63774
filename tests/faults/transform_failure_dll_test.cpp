// The module under Wine when the host's mask transform fails: ZEB32.dll is
// told to fail through its environment override, and the frame must still
// arrive, blended with the hard reveal mask, with the result 1.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <tuple>
#include <vector>

#include "tests/support/both_renderers.h"
#include "tests/support/host_frames.h"
#include "tests/support/loaded_module.h"
#include "tests/support/scoped_environment.h"

namespace {

constexpr std::int32_t kFrameWidth = 23;
constexpr std::int32_t kFrameRows = 17;
constexpr std::uint8_t kUntouched = 0x5A;

struct TransformRequest {
    const char* name;
    std::uint32_t options;
    std::int32_t maskParam;
};

const TransformRequest kRequests[] = {
    {"MaskParam", 0x01, 6},
    {"OptionBits", 0x30, 0},
    {"Both", 0x41, -2},
};

void PrintTo(const TransformRequest& request, std::ostream* out) { *out << request.name; }

// Mask frames, so the destination shows the mask the blend was given.
struct Frames : HostFrames {
    explicit Frames(const TransformRequest& request) {
        LayOutMaskFrames(*this, kFrameWidth, kFrameRows, kUntouched);
        params.options = request.options;
        params.maskParam = request.maskParam;
        params.centerX = 0.4f;
        params.centerY = 0.6f;
        params.progress = 0.55f;
        params.regionX = 2;
        params.regionY = 1;
        params.regionWidth = 19;
        params.regionHeight = 14;
    }
};

class TransformFailureTest : public ::testing::TestWithParam<std::tuple<Renderer, TransformRequest>> {
protected:
    void SetUp() override {
        ASSERT_NE(RevealModule().handle, nullptr) << "LoadLibrary failed: " << RevealModule().loadError;
        ForceRenderer(std::get<0>(GetParam()));
    }
    void TearDown() override { ReleaseRenderer(); }

    static std::int32_t Render(Frames& frames) { return RevealModule().applyEffect(1, &frames.params, 0x1234); }
};

TEST_P(TransformFailureTest, FailedTransformGivesTheHardMaskedFrame) {
    const TransformRequest& request = std::get<1>(GetParam());
    // The same record without a transform request: the hard-masked frame.
    TransformRequest plain = request;
    plain.options &= ~0x70u;
    plain.maskParam = 0;
    Frames hard(plain);
    ASSERT_EQ(Render(hard), 1);

    Frames transformed(request);
    ASSERT_EQ(Render(transformed), 1);
    ASSERT_NE(transformed.destination, hard.destination) << "the transform changed nothing; the case shows nothing";

    for (const char* failure : {"-1", "-2147483648"}) {
        // ZEB32.dll reads it on every call.
        const ScopedEnvironment fail("REVEAL_ZEB32_FAIL_TRANSFORM", failure);
        Frames fallback(request);
        EXPECT_EQ(Render(fallback), 1) << failure;
        EXPECT_EQ(fallback.destination, hard.destination) << failure;
    }
}

INSTANTIATE_TEST_SUITE_P(BothRenderers, TransformFailureTest,
                         ::testing::Combine(BothRenderers(), ::testing::ValuesIn(kRequests)), [](const auto& info) {
                             return std::string(RendererName(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
