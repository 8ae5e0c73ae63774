// Inputs the fuzzer once broke on, as small fixtures. Some of the faults show
// only under a sanitizer; the fuzzing preset's replay of the seeds runs
// them under clang's.
#include <vector>

#include "frame_fixture.h"
#include "tests/support/both_renderers.h"
#include "hostlibs/zeb32/blend_by_mask.h"
#include "plugin/exports.h"

namespace {

class RegressionTest : public HostTest, public ::testing::WithParamInterface<Renderer> {};

// The host's feather looked one byte left of the first column through an
// unsigned index that wrapped round (undefined behaviour, which clang's
// UndefinedBehaviorSanitizer reports).
// Any transform reaches it; this region has the outline in its first column.
TEST_P(RegressionTest, TransformWithTheOutlineInTheFirstColumn) {
    HostFrames frames = MakeHostFrames(6, 4);
    frames.params.regionX = 1;
    frames.params.regionWidth = 4;
    frames.params.regionHeight = 3;
    frames.params.centerX = 0.0f;
    frames.params.progress = 0.45f;
    frames.params.options = 0x10;
    const std::vector<std::uint8_t> before = frames.destination;
    NativeHostSetCpuAnswer(GetParam() == Renderer::Sse ? 1 : 0);

    ASSERT_EQ(zbDLLApplyEffect(1, &frames.params, 0), 1);
    const NativeHostLog log = NativeHostCalls();
    ASSERT_EQ(log.transformCalls.size(), 1u);
    ASSERT_EQ(log.transformCalls[0].result, 0);
    ASSERT_EQ(log.blendCalls.size(), 1u);
    const std::vector<std::uint8_t>& weights = log.blendCalls[0].weightBytes;
    ASSERT_EQ(weights.size(), 12u);
    for (int row = 0; row < 4; ++row) {
        for (int byte = 0; byte < frames.rowStride; ++byte) {
            const std::size_t at = std::size_t(row) * frames.rowStride + byte;
            const bool inRegion = row < 3 && byte >= 3 && byte < 15;
            const std::uint8_t expected = inRegion ? MixByWeight(frames.outgoing[at], frames.incoming[at],
                                                                 weights[row * 4 + (byte - 3) / 3])
                                                   : before[at];
            EXPECT_EQ(frames.destination[at], expected) << row << "," << byte;
        }
    }
}

INSTANTIATE_ON_BOTH_RENDERERS(RegressionTest);

}  // namespace
