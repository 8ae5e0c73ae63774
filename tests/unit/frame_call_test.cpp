/*
 * Checks one frame call end to end, from the row arithmetic and the end-state test up to the
 * exported entry point. A progress of exactly 0 or 1 copies the region straight from one input,
 * while anything between allocates a weight mask and hands it to a single blend. The tests tell
 * these paths apart by what the call leaves behind: destination bytes, allocation counters, the
 * log of host calls and the shared curve knot count. Those records outlive a call, so a test
 * clears the ones whose counts it checks per call just before making it.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include "frame_fixture.h"
#include "tests/support/both_renderers.h"
#include "plugin/end_state.h"
#include "plugin/exports.h"
#include "shape/curve_tables.h"

namespace {

// The stride is 3 * width rounded up to a multiple of 4: width 5 needs 15 bytes and gets 16, while
// 1920 needs 5760, already a multiple, and gets no padding.
TEST(RowStride, PadsThreeBytesPerPixelToFour) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {{1, 4},  {2, 8},  {3, 12},      {4, 12}, {5, 16},
                                                           {7, 24}, {8, 24}, {1920, 5760}, {0, 0}};
    for (const auto& [width, stride] : cases) EXPECT_EQ(RowStride(width), stride) << "width " << width;
}

// Rows count in strides and columns in 3-byte pixels: column 1, row 2 at stride 16 is 2 * 16 + 1 *
// 3 = 35.
TEST(RegionOffset, CountsColumnsAndRows) {
    EXPECT_EQ(RegionOffset(1, 2, 16), 35);
    EXPECT_EQ(RegionOffset(0, 0, 12), 0);
}

// Negative zero compares equal to zero and so counts as an end. The neighbours of 1, a tiny
// negative and NaN, which equals nothing, must not be rounded or clamped onto one.
TEST(EndState, ExactComparisonsOnly) {
    EXPECT_EQ(EndStateOf(0.0f), EndState::Outgoing);
    EXPECT_EQ(EndStateOf(-0.0f), EndState::Outgoing);
    EXPECT_EQ(EndStateOf(1.0f), EndState::Incoming);
    EXPECT_EQ(EndStateOf(1e-7f), EndState::None);
    EXPECT_EQ(EndStateOf(std::nextafter(1.0f, 0.0f)), EndState::None);
    EXPECT_EQ(EndStateOf(std::nextafter(1.0f, 2.0f)), EndState::None);
    EXPECT_EQ(EndStateOf(-1e-30f), EndState::None);
    EXPECT_EQ(EndStateOf(std::numeric_limits<float>::quiet_NaN()), EndState::None);
}

class FrameCallTest : public HostTest, public ::testing::WithParamInterface<Renderer> {};

// A 5-pixel-wide frame (stride 16) with the region at column 1, row 2,
// 3 x 2 pixels: exactly bytes 3..11 of rows 2 and 3 change.
TEST_P(FrameCallTest, EndStatesCopyOnlyTheRegion) {
    struct Case {
        float progress;
        std::uint32_t options;
        bool fromIncoming;
    };
    // The reverse option, alone or with further bits set, must not swap the inputs: 0 still copies
    // outgoing and 1 still copies incoming.
    const Case cases[] = {{0.0f, 0, false},
                          {-0.0f, 0, false},
                          {1.0f, 0, true},
                          {0.0f, kOptionReverse, false},
                          {1.0f, kOptionReverse | 0x70, true}};
    for (const Case& c : cases) {
        HostFrames frames = MakeHostFrames(5, 6);
        frames.params.regionX = 1;
        frames.params.regionY = 2;
        frames.params.regionWidth = 3;
        frames.params.regionHeight = 2;
        frames.params.progress = c.progress;
        frames.params.options = c.options;
        frames.params.maskParam = 9;
        // Copies taken before the call, so that a renderer writing into its inputs or its
        // parameter record shows up below.
        const std::vector<std::uint8_t> outgoing = frames.outgoing;
        const std::vector<std::uint8_t> incoming = frames.incoming;
        const EffFrameParams record = frames.params;
        NativeMemoryResetCounters();
        ASSERT_EQ(CallRenderer(GetParam(), 1, &frames.params, 0), 1);
        const std::vector<std::uint8_t>& source = c.fromIncoming ? incoming : outgoing;
        for (std::int32_t row = 0; row < 6; ++row) {
            for (std::int32_t column = 0; column < 16; ++column) {
                const std::size_t at = std::size_t(row) * 16 + column;
                // Bytes 12 to 14 are the fifth pixel and byte 15 is row padding, so a copy of
                // whole strides would fail here.
                const bool inRegion = row >= 2 && row <= 3 && column >= 3 && column <= 11;
                EXPECT_EQ(frames.destination[at], inRegion ? source[at] : 0xA5)
                    << "progress " << c.progress << " row " << row << " byte " << column;
            }
        }
        EXPECT_EQ(frames.outgoing, outgoing);
        EXPECT_EQ(frames.incoming, incoming);
        // Comparing bytes rather than values also catches a progress of -0.0 rewritten as 0.0.
        EXPECT_EQ(std::memcmp(&record, &frames.params, sizeof record), 0);
        EXPECT_EQ(NativeMemoryStatistics().allocations, 0);
        EXPECT_TRUE(NativeHostCalls().blendCalls.empty());
        EXPECT_TRUE(NativeHostCalls().transformCalls.empty());
    }
}

TEST_P(FrameCallTest, EmptyRegionsAtTheEndsCopyNothing) {
    for (const auto& [width, height] : {std::pair{0, 3}, std::pair{3, 0}}) {
        HostFrames frames = MakeHostFrames(4, 4);
        frames.params.regionWidth = width;
        frames.params.regionHeight = height;
        frames.params.progress = 0.0f;
        EXPECT_EQ(CallRenderer(GetParam(), 1, &frames.params, 0), 1);
        EXPECT_EQ(CountBytes(frames.destination, 0xA5), long(frames.destination.size()));
    }
}

// Negative sizes are outside the host's contract and would run a copy wild.
TEST_P(FrameCallTest, NegativeRegionIsRefusedOnEveryPath) {
    // Both ends and a middle value, because the copy and the mask path each have to refuse. The -3
    // x -3 region has a positive area of 9, so a check on the product alone would let it through.
    for (float progress : {0.0f, 1.0f, 0.5f}) {
        for (const auto& [width, height] : {std::pair{-1, 3}, std::pair{3, -2}, std::pair{-3, -3}}) {
            HostFrames frames = MakeHostFrames(4, 4);
            frames.params.regionWidth = width;
            frames.params.regionHeight = height;
            frames.params.progress = progress;
            NativeMemoryResetCounters();
            EXPECT_EQ(CallRenderer(GetParam(), 1, &frames.params, 0), -1);
            EXPECT_EQ(CountBytes(frames.destination, 0xA5), long(frames.destination.size()));
            EXPECT_EQ(NativeMemoryStatistics().allocations, 0);
        }
    }
}

TEST_P(FrameCallTest, NearTheEndsTheMaskPathRuns) {
    for (float progress : {1e-7f, std::nextafter(1.0f, 0.0f)}) {
        HostFrames frames = MakeHostFrames(4, 3);
        frames.params.progress = progress;
        NativeHostReset();
        NativeMemoryResetCounters();
        EXPECT_EQ(CallRenderer(GetParam(), 1, &frames.params, 0), 1);
        EXPECT_EQ(NativeMemoryStatistics().allocations, 1);
        EXPECT_EQ(NativeMemoryStatistics().lastAllocFlags, 0x42u);
        // One weight byte per pixel: 4 * 3 = 12.
        EXPECT_EQ(NativeMemoryStatistics().lastAllocBytes, 12u);
        EXPECT_EQ(NativeHostCalls().blendCalls.size(), 1u);
    }
}

// No pixels at a progress between the ends: nothing to do, and no failure.
TEST_P(FrameCallTest, EmptyRegionBetweenTheEndsSucceedsWithoutWork) {
    for (const auto& [width, height] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
        HostFrames frames = MakeHostFrames(5, 5);
        frames.params.regionWidth = width;
        frames.params.regionHeight = height;
        // Zero serves as a marker: a call that reaches the mask work sets the count to 11, so a 0
        // afterwards shows that the call returned earlier.
        CurveKnotCount.store(0);
        NativeMemoryResetCounters();
        EXPECT_EQ(CallRenderer(GetParam(), 1, &frames.params, 0), 1);
        EXPECT_EQ(NativeMemoryStatistics().allocations, 0);
        EXPECT_TRUE(NativeHostCalls().blendCalls.empty());
        EXPECT_EQ(CurveKnotCount.load(), 0);
    }
    // The count is shared by the whole process, so it is set again before other tests run.
    SetCurveKnotCount();
}

// A region whose mask would not fit a signed 32-bit size gets no block.
TEST_P(FrameCallTest, OversizedMaskIsRefusedWithoutAllocating) {
    HostFrames frames = MakeHostFrames(2, 2);
    // 65536 * 32768 is 2^31, one more than a signed 32-bit integer holds. The frames are only 2 x
    // 2, so the refusal has to come before any pixel is touched.
    frames.params.regionWidth = 65536;
    frames.params.regionHeight = 32768;
    NativeMemoryResetCounters();
    EXPECT_EQ(CallRenderer(GetParam(), 1, &frames.params, 0), -1);
    EXPECT_EQ(NativeMemoryStatistics().allocations, 0);
    EXPECT_TRUE(NativeHostCalls().blendCalls.empty());
}

TEST_P(FrameCallTest, EndStatesWriteNoModuleData) {
    HostFrames frames = MakeHostFrames(3, 3);
    frames.params.progress = 1.0f;
    CurveKnotCount.store(0);
    EXPECT_EQ(CallRenderer(GetParam(), 1, &frames.params, 0), 1);
    EXPECT_EQ(CurveKnotCount.load(), 0);
    // The second call proves the marker works: the same record at 0.5 does write the count, which
    // also leaves it set for later tests.
    frames.params.progress = 0.5f;
    EXPECT_EQ(CallRenderer(GetParam(), 1, &frames.params, 0), 1);
    EXPECT_EQ(CurveKnotCount.load(), 11);
}

INSTANTIATE_ON_BOTH_RENDERERS(FrameCallTest);

// Not parameterised by renderer, since the exported call picks one itself from the CPU answer.
class ApplyEffectTest : public HostTest {};

// enabled = 0 reads nothing: a null record proves it. The CPU is still asked.
TEST_F(ApplyEffectTest, DisabledCallAsksTheCpuAndTouchesNothing) {
    for (std::int32_t answer : {0, 1}) {
        NativeHostReset();
        NativeHostSetCpuAnswer(answer);
        EXPECT_EQ(zbDLLApplyEffect(0, nullptr, 0), 1);
        EXPECT_EQ(NativeHostCalls().cpuQueryCalls, 1);
    }
}

// The two renderers place the centre of cx = 0.7 on an 11-wide region in
// different columns (7 on SSE, 6 on the FPU path), which tells them apart.
TEST_F(ApplyEffectTest, EveryNonzeroCpuAnswerTakesTheSseRenderer) {
    const MaskRecord record{11, 11, 0.7f, 0.7f, 0.5f, 0};
    NativeHostSetCpuAnswer(1);
    const std::vector<std::uint8_t> sse = RenderWeightMask(Renderer::Sse, record);
    const std::vector<std::uint8_t> fpu = RenderWeightMask(Renderer::Fpu, record);
    // If the two masks were equal, the comparisons below would pass whichever renderer ran.
    ASSERT_NE(sse, fpu);
    // Values that a narrower test than "not zero" would get wrong: 2 has its lowest bit clear, -1
    // and INT32_MIN are negative, and 0x40000000 becomes 0 when cut to a byte.
    for (std::int32_t answer : {1, 2, -1, 0x40000000, INT32_MIN}) {
        HostFrames frames = MakeHostFrames(11, 11);
        frames.params.progress = record.progress;
        frames.params.centerX = record.centerX;
        NativeHostReset();
        NativeHostSetCpuAnswer(answer);
        ASSERT_EQ(zbDLLApplyEffect(1, &frames.params, 0), 1);
        const NativeHostLog log = NativeHostCalls();
        ASSERT_EQ(log.blendCalls.size(), 1u);
        EXPECT_EQ(log.blendCalls[0].weightBytes, sse) << "answer " << answer;
        EXPECT_EQ(log.cpuQueryCalls, 1);
    }
    HostFrames frames = MakeHostFrames(11, 11);
    frames.params.progress = record.progress;
    frames.params.centerX = record.centerX;
    NativeHostReset();
    NativeHostSetCpuAnswer(0);
    ASSERT_EQ(zbDLLApplyEffect(1, &frames.params, 0), 1);
    EXPECT_EQ(NativeHostCalls().blendCalls.at(0).weightBytes, fpu);
}

// Progress 0 needs no mask, yet each call still asks. The log is not reset between calls, so an
// answer remembered from the first would leave the count at 1.
TEST_F(ApplyEffectTest, CpuIsAskedOnEveryCall) {
    HostFrames frames = MakeHostFrames(3, 3);
    frames.params.progress = 0.0f;
    for (int call = 0; call < 3; ++call) zbDLLApplyEffect(1, &frames.params, 0);
    EXPECT_EQ(NativeHostCalls().cpuQueryCalls, 3);
}

}  // namespace
