// The native twin of the host libraries: the record it keeps of every call,
// its controls, and its use from several threads at once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "hostlibs/cpuinf/sse_query.h"
#include "hostlibs/native/native_host.h"
#include "hostlibs/zeb32/blend_by_mask.h"
#include "hostlibs/zeb32/feather_mask.h"
#include "hostlibs/zebrc/effect_texts.h"
#include "tests/support/scoped_environment.h"

namespace {

// The log and the controls are reached through free functions, not held in the fixture, so a
// forced answer could carry over into the next test of the process. Resetting on both sides lets
// each test start from an empty log and default answers.
class NativeHostTest : public testing::Test {
protected:
    void SetUp() override { NativeHostReset(); }
    void TearDown() override { NativeHostReset(); }
};

TEST_F(NativeHostTest, BlendIsRecordedWithItsArgumentsAndMask) {
    // A 2 x 2 region in frames of 3 pixels (stride 12).
    std::vector<std::uint8_t> outgoing(24, 200), incoming(24, 10), destination(24, 0xEE);
    // The weights mix 200 with 10: 0xFF keeps the outgoing 200, 0x00 gives the incoming 10, 0x80
    // lands halfway at 105, and 0x01 gives 11, since about 10.7 is rounded and not cut off.
    const std::uint8_t mask[4] = {0xFF, 0x00, 0x80, 0x01};
    // A row of the region is 2 pixels of 3 bytes, so bytes 6 to 11 of the 12 in each row lie
    // outside it and must keep their 0xEE.
    EXPECT_EQ(BlendByMask(destination.data(), outgoing.data(), incoming.data(), mask, -4, 2, 2, 12, 1, 0), 1);

    const NativeHostLog log = NativeHostCalls();
    ASSERT_EQ(log.blendCalls.size(), 1u);
    const BlendByMaskCall& call = log.blendCalls[0];
    EXPECT_EQ(call.destination, destination.data());
    EXPECT_EQ(call.outgoing, outgoing.data());
    EXPECT_EQ(call.incoming, incoming.data());
    EXPECT_EQ(call.weightMask, mask);
    EXPECT_EQ(call.blendParam, -4);
    EXPECT_EQ(call.width, 2);
    EXPECT_EQ(call.height, 2);
    EXPECT_EQ(call.rowStride, 12);
    EXPECT_EQ(call.optionTransformFlag, 1);
    EXPECT_EQ(call.paramTransformFlag, 0);
    EXPECT_EQ(call.weightBytes, std::vector<std::uint8_t>(mask, mask + 4));
    // And the blend itself happened, in the region only.
    const std::vector<std::uint8_t> expected = {200, 200, 200, 10, 10, 10, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                                                105, 105, 105, 11, 11, 11, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(destination, expected);
}

TEST_F(NativeHostTest, TransformIsRecordedWithTheMasksAsHandedOver) {
    std::vector<std::uint8_t> source(8 * 4);
    for (std::size_t at = 0; at < source.size(); ++at) source[at] = at % 8 < 4 ? 0x00 : 0xFF;
    std::vector<std::uint8_t> target(source.size(), 0);
    std::vector<std::uint8_t> expected(source.size());
    // The expected bytes come from the feather called directly with options 0x40. The recorded
    // call passes 0x41, so the match also shows that the lowest bit does not change the result for
    // this mask.
    ASSERT_EQ(FeatherMaskOutline(source.data(), expected.data(), 8, 4, 2, 0x40), 0);

    EXPECT_EQ(TransformMask(source.data(), target.data(), 8, 4, 2, 0x41, 0xDEADBEEF), 0);
    EXPECT_EQ(target, expected);

    const NativeHostLog log = NativeHostCalls();
    ASSERT_EQ(log.transformCalls.size(), 1u);
    const TransformMaskCall& call = log.transformCalls[0];
    EXPECT_EQ(call.sourceMask, source.data());
    EXPECT_EQ(call.targetMask, target.data());
    EXPECT_EQ(call.width, 8);
    EXPECT_EQ(call.height, 4);
    EXPECT_EQ(call.maskParam, 2);
    EXPECT_EQ(call.options, 0x41u);
    EXPECT_EQ(call.hostValue, 0xDEADBEEFu);
    EXPECT_EQ(call.sourceBytes, source);
    // By now target holds the feathered mask, so zeros here show that the record copied the
    // target's bytes before the transform wrote to them.
    EXPECT_EQ(call.targetBytes, std::vector<std::uint8_t>(source.size(), 0));
    EXPECT_EQ(call.result, 0);
}

TEST_F(NativeHostTest, RefusedTransformRecordsItsResult) {
    std::vector<std::uint8_t> mask(16, 0xFF), target(16, 0x42);
    // The 300 is the mask parameter; the 4 x 4 size itself is accepted in the next test. A refused
    // call must leave the target untouched and still enter the log with its result.
    EXPECT_EQ(TransformMask(mask.data(), target.data(), 4, 4, 300, 0, 0), kTransformBadWidth);
    EXPECT_EQ(target, std::vector<std::uint8_t>(16, 0x42));
    ASSERT_EQ(NativeHostCalls().transformCalls.size(), 1u);
    EXPECT_EQ(NativeHostCalls().transformCalls[0].result, kTransformBadWidth);
}

TEST_F(NativeHostTest, ForcedTransformFailureLeavesTheTarget) {
    std::vector<std::uint8_t> mask(16, 0x00), target(16, 0x42);
    mask[5] = 0xFF;
    NativeHostFailTransform(-9);
    EXPECT_EQ(TransformMask(mask.data(), target.data(), 4, 4, 1, 0, 0), -9);
    EXPECT_EQ(target, std::vector<std::uint8_t>(16, 0x42));
    EXPECT_EQ(NativeHostCalls().transformCalls.at(0).result, -9);

    NativeHostFailTransform(0);
    EXPECT_EQ(TransformMask(mask.data(), target.data(), 4, 4, 1, 0, 0), 0);
    // A changed target shows that 0 lets the transform run again and is not merely handed back as
    // a forced result.
    EXPECT_NE(target, std::vector<std::uint8_t>(16, 0x42));
}

TEST_F(NativeHostTest, CpuAnswerPrefersTheControlThenTheEnvironmentThenTheProcessor) {
    // The variable stays at 0 while the control answers 5, so the control must win. Clearing the
    // control uncovers the variable, and the inner scope then takes the variable away so that the
    // processor decides.
    ScopedEnvironment environment(kSseOverrideVariable, "0");
    NativeHostSetCpuAnswer(5);
    EXPECT_EQ(CpuSupportsSse(), 5);
    NativeHostClearCpuAnswer();
    EXPECT_EQ(CpuSupportsSse(), 0);
    {
        ScopedEnvironment unset(kSseOverrideVariable, nullptr);
        EXPECT_EQ(CpuSupportsSse(), ProcessorExecutesSse() ? 1 : 0);
    }
    EXPECT_EQ(NativeHostCalls().cpuQueryCalls, 3);
}

TEST_F(NativeHostTest, ResourceModuleHoldsTheEffectTexts) {
    const HINSTANCE module = GetZEBRCInstance();
    ASSERT_EQ(module, NativeHostDefaultResourceModule());
    EXPECT_STREQ(module->findString(61), REVEAL_TEXT_EFFECT_NAME);
    EXPECT_STREQ(module->findString(62), REVEAL_TEXT_GROUP_NAME);
    EXPECT_STREQ(module->findString(63), REVEAL_TEXT_DESCRIPTION);
    EXPECT_EQ(module->findString(60), nullptr);
    EXPECT_EQ(module->findString(64), nullptr);

    const HINSTANCE longTexts = NativeHostLongTextResourceModule();
    EXPECT_GT(std::strlen(longTexts->findString(61)), 19u);
    EXPECT_GT(std::strlen(longTexts->findString(62)), 24u);
    EXPECT_EQ(std::strlen(longTexts->findString(63)), 200u);

    NativeHostSetResourceModule(longTexts);
    EXPECT_EQ(GetZEBRCInstance(), longTexts);
    NativeHostSetResourceModule(nullptr);
    EXPECT_EQ(GetZEBRCInstance(), nullptr);
    // Counts calls of GetZEBRCInstance alone: one at the top and one after each change of module,
    // the null one included.
    EXPECT_EQ(NativeHostCalls().resourceInstanceCalls, 3);
}

TEST_F(NativeHostTest, RecordingCanBeSwitchedOffAndResetRestoresDefaults) {
    std::vector<std::uint8_t> mask(4, 0xFF), target(4), frame(12, 7), destination(12);
    NativeHostRecord(false);
    NativeHostSetCpuAnswer(9);
    NativeHostFailTransform(-2);
    NativeHostSetResourceModule(nullptr);
    EXPECT_EQ(TransformMask(mask.data(), target.data(), 2, 2, 1, 0, 0), -2);
    // Both inputs are the same frame, so the blend must reproduce it whatever the weights, and 2
    // pixels of 3 bytes fill the stride of 6 without padding.
    BlendByMask(destination.data(), frame.data(), frame.data(), mask.data(), 0, 2, 2, 6, 0, 0);
    EXPECT_EQ(destination, frame) << "an unrecorded blend still blends";
    CpuSupportsSse();
    GetZEBRCInstance();
    const NativeHostLog silent = NativeHostCalls();
    EXPECT_TRUE(silent.blendCalls.empty());
    EXPECT_TRUE(silent.transformCalls.empty());
    EXPECT_EQ(silent.cpuQueryCalls, 0);
    EXPECT_EQ(silent.resourceInstanceCalls, 0);

    // One reset has to undo all four settings made above; the checks below take them in turn:
    // module, forced failure, recording, CPU answer.
    NativeHostReset();
    EXPECT_EQ(GetZEBRCInstance(), NativeHostDefaultResourceModule());
    EXPECT_EQ(TransformMask(mask.data(), target.data(), 2, 2, 1, 0, 0), 0);
    EXPECT_EQ(NativeHostCalls().transformCalls.size(), 1u) << "recording is on again";
    ScopedEnvironment environment(kSseOverrideVariable, "4");
    EXPECT_EQ(CpuSupportsSse(), 4) << "the control's answer is gone";
}

TEST_F(NativeHostTest, CallsFromManyThreadsAreAllRecorded) {
    constexpr int kThreads = 8;
    constexpr int kCallsEach = 40;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        // The number is captured by value, because the loop goes on changing its variable while
        // the threads run.
        threads.emplace_back([thread] {
            // Each thread's width tells its records apart.
            const std::int32_t width = thread + 1;
            // The fill value follows the width: thread 7 has width 8 and bytes of 7 * 16 = 112, so
            // a record that mixed two calls would show below.
            std::vector<std::uint8_t> mask(width * 3, static_cast<std::uint8_t>(thread * 16));
            std::vector<std::uint8_t> target(mask.size());
            std::vector<std::uint8_t> frame(width * 9, 50), destination(width * 9);
            for (int call = 0; call < kCallsEach; ++call) {
                TransformMask(mask.data(), target.data(), width, 3, 1, 0, static_cast<std::uint32_t>(thread));
                BlendByMask(destination.data(), frame.data(), frame.data(), mask.data(), 0, width, 3, width * 3, 0, 0);
                CpuSupportsSse();
            }
        });
    }
    // Joining before the log is read ensures that all 320 calls of each kind have ended.
    for (std::thread& thread : threads) thread.join();

    const NativeHostLog log = NativeHostCalls();
    EXPECT_EQ(log.cpuQueryCalls, kThreads * kCallsEach);
    ASSERT_EQ(log.transformCalls.size(), std::size_t{kThreads * kCallsEach});
    ASSERT_EQ(log.blendCalls.size(), std::size_t{kThreads * kCallsEach});
    std::vector<int> perThread(kThreads, 0);
    for (const TransformMaskCall& call : log.transformCalls) {
        ASSERT_EQ(call.hostValue, static_cast<std::uint32_t>(call.width - 1));
        ASSERT_EQ(call.sourceBytes,
                  std::vector<std::uint8_t>(call.width * 3, static_cast<std::uint8_t>((call.width - 1) * 16)));
        ++perThread[call.width - 1];
    }
    for (const BlendByMaskCall& call : log.blendCalls) {
        ASSERT_EQ(call.weightBytes,
                  std::vector<std::uint8_t>(call.width * 3, static_cast<std::uint8_t>((call.width - 1) * 16)));
    }
    // The total of 320 alone would miss one thread's call lost and another's logged twice.
    EXPECT_EQ(perThread, std::vector<int>(kThreads, kCallsEach));
}

}  // namespace
