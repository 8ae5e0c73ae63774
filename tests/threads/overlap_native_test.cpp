// Overlapping frame calls natively, on both renderers: through the export
// with the CPU answer forced, and the two renderers mixed on every thread.
// The ThreadSanitizer preset runs the same test.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "hostlibs/native/native_host.h"
#include "platform/native_win32.h"
#include "plugin/exports.h"
#include "plugin/apply_effect.h"
#include "tests/threads/overlap_render.h"

void RunOnThreads(int threads, ThreadBody body, void* context) {
    std::vector<std::thread> running;
    for (int thread = 0; thread < threads; ++thread) running.emplace_back(body, thread, context);
    for (std::thread& thread : running) thread.join();
}

namespace {

constexpr int kThreads = 8;
constexpr std::uint32_t kSeed = 20240607;

class OverlapTest : public ::testing::Test {
protected:
    void SetUp() override {
        NativeHostReset();
        // The record of host calls would only grow; the destinations carry the masks.
        NativeHostRecord(false);
        blocksAtStart_ = NativeMemoryStatistics().outstandingBlocks;
        freedLockedAtStart_ = NativeMemoryStatistics().freedWhileLocked;
        ASSERT_GT(OverlapFramesPerThread(), 0) << "REVEAL_OVERLAP_FRAMES must be a positive integer";
    }
    void TearDown() override {
        EXPECT_EQ(NativeMemoryStatistics().outstandingBlocks, blocksAtStart_) << "scratch block leaked";
        EXPECT_EQ(NativeMemoryStatistics().freedWhileLocked, freedLockedAtStart_) << "scratch block freed while locked";
        NativeHostReset();
    }

    static OverlapOutcome Render(std::vector<ApplyEffectEntry> entries) {
        const int framesPerThread = OverlapFramesPerThread();
        const OverlapOutcome outcome = RenderOverlapping({kThreads, framesPerThread, kSeed, std::move(entries)});
        EXPECT_EQ(outcome.framesRendered, kThreads * framesPerThread);
        EXPECT_EQ(outcome.framesDifferent, 0) << "first: " << outcome.firstDifference;
        return outcome;
    }

private:
    long blocksAtStart_ = 0;
    long freedLockedAtStart_ = 0;
};

TEST_F(OverlapTest, ThroughTheExportOnEachRenderer) {
    NativeHostSetCpuAnswer(1);
    const OverlapOutcome sse = Render({zbDLLApplyEffect});
    NativeHostSetCpuAnswer(0);
    const OverlapOutcome fpu = Render({zbDLLApplyEffect});
    // The same frames on the other renderer: the forced answer really switched.
    EXPECT_GT(FramesThatDiffer(sse, fpu), 0);
}

// The double-precision renderer's curve evaluation beside the SSE one's
// shared tables, on every thread at once.
TEST_F(OverlapTest, BothRenderersMixedOnEveryThread) { Render({ApplyEffectSse, ApplyEffectFpu}); }

}  // namespace
