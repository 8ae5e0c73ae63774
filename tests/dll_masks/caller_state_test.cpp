// The built DLL under Wine, called from every floating-point state of the
// table: each must give the plain caller's masks on both renderers and get
// its own x87 control word and MXCSR back from every call.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/support/caller_states.h"
#include "tests/support/host_frames.h"
#include "tests/support/loaded_module.h"
#include "tests/support/mask_cases.h"

namespace {

RenderedFrame RenderUnder(const CallerState& caller, const MaskRecord& record) {
    HostFrames frames = MakeMaskFrames(record);
    std::int32_t result = 0;
    const FloatingPointState left = CallUnder(caller,
                                              [&] { result = RevealModule().applyEffect(1, &frames.params, 0); });
    EXPECT_EQ(result, 1) << record;
    return {MaskFromDestination(frames), left};
}

class DllCallerStateTest : public ::testing::TestWithParam<std::tuple<Renderer, CallerState>> {
protected:
    void SetUp() override {
        ASSERT_NE(RevealModule().applyEffect, nullptr) << "reveal.zeb not loaded, error " << RevealModule().loadError;
    }
    void TearDown() override { ReleaseRenderer(); }
};

TEST_P(DllCallerStateTest, GivesThePlainMasksAndTheCallersStateBack) {
    const auto& [renderer, caller] = GetParam();
    ForceRenderer(renderer);
    ExpectPlainFramesUnder(caller, RenderUnder);
}

INSTANTIATE_TEST_SUITE_P(EveryCallerState, DllCallerStateTest,
                         ::testing::Combine(::testing::Values(Renderer::Sse, Renderer::Fpu),
                                            ::testing::ValuesIn(AllCallerStates())),
                         [](const auto& info) {
                             return std::string(RendererName(std::get<0>(info.param))) + std::get<1>(info.param).name;
                         });

}  // namespace
