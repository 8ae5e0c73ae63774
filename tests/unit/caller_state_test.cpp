// The native frame call from every MXCSR state of the table: on x86_64 both
// renderers compute their doubles on SSE, so each state must give the plain
// caller's masks and get its MXCSR back. (The x87 unit computes nothing of a
// frame here; the DLL's tests cover it under Wine.)
#include <string>
#include <tuple>
#include <vector>

#include "frame_fixture.h"
#include "plugin/exports.h"
#include "tests/support/caller_states.h"

namespace {

RenderedFrame RenderUnder(Renderer renderer, const CallerState& caller, const MaskRecord& record) {
    HostFrames frames = MakeMaskFrames(record);
    NativeHostReset();
    NativeHostSetCpuAnswer(renderer == Renderer::Sse ? 1 : 0);
    std::int32_t result = 0;
    const FloatingPointState left = CallUnder(caller, [&] { result = zbDLLApplyEffect(1, &frames.params, 0); });
    NativeHostReset();
    EXPECT_EQ(result, 1) << record;
    return {MaskFromDestination(frames), left};
}

class NativeCallerStateTest : public HostTest,
                              public ::testing::WithParamInterface<std::tuple<Renderer, CallerState>> {};

TEST_P(NativeCallerStateTest, GivesThePlainMasksAndTheCallersStateBack) {
    const auto& [renderer, caller] = GetParam();
    ExpectPlainFramesUnder(caller, [renderer = renderer](const CallerState& state, const MaskRecord& record) {
        return RenderUnder(renderer, state, record);
    });
}

INSTANTIATE_TEST_SUITE_P(EveryMxcsrState, NativeCallerStateTest,
                         ::testing::Combine(::testing::Values(Renderer::Sse, Renderer::Fpu),
                                            ::testing::ValuesIn(MxcsrCallerStates())),
                         [](const auto& info) {
                             return std::string(RendererName(std::get<0>(info.param))) + std::get<1>(info.param).name;
                         });

}  // namespace
