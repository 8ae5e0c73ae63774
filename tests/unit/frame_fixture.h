// The native frame-call tests' set-up: the shared host frames, a clean
// stand-in host around every test, and one frame's weight mask.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "hostlibs/native/native_host.h"
#include "host/eff_frame_params.h"
#include "platform/native_win32.h"
#include "render/build_mask.h"
#include "tests/support/host_frames.h"
#include "tests/support/mask_cases.h"
#include "tests/support/mask_record.h"

// Fails the current test when a scratch block taken since start is still
// outstanding, or was freed while still locked (a GlobalUnlock missing).
inline void ExpectScratchReleasedSince(const NativeMemoryStats& start) {
    const NativeMemoryStats now = NativeMemoryStatistics();
    EXPECT_EQ(now.outstandingBlocks, start.outstandingBlocks) << "scratch block leaked";
    EXPECT_EQ(now.freedWhileLocked, start.freedWhileLocked) << "scratch block freed while locked";
}

// Resets the stand-in host and the memory counters around every test, and
// checks that no test leaves a scratch block behind.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        NativeHostReset();
        NativeMemoryResetCounters();
        memoryAtStart_ = NativeMemoryStatistics();
    }
    void TearDown() override {
        ExpectScratchReleasedSince(memoryAtStart_);
        NativeHostReset();
        NativeMemoryResetCounters();
    }

private:
    NativeMemoryStats memoryAtStart_{};
};

// Renders one frame of record through zbDLLApplyEffect on the chosen
// renderer and returns the weight mask the host's blend received.
std::vector<std::uint8_t> RenderWeightMask(Renderer renderer, const MaskRecord& record);

// Calls the renderer directly (no CPU query).
std::int32_t CallRenderer(Renderer renderer, std::int32_t enabled, const EffFrameParams* params,
                          std::uint32_t hostValue);
