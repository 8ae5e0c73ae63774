// The frei0r module from every MXCSR state of the table, with and without a
// soft edge: a host's rounding or flush-to-zero must not change a frame, and
// the host gets its MXCSR back from every call. (On x86_64 the module's
// doubles run on SSE; the x87 unit computes nothing of a frame.)
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "frei0r_module.h"
#include "tests/support/caller_states.h"

namespace {

// A soft edge of 0.3 on a 240-row frame is 0.3 x 240 / 2 = 36 pixels, a
// product just below an integer that a downward rounding takes to 35.
constexpr double kSoftEdges[] = {0.0, 0.3};

using Param = std::tuple<const char*, double, CallerState>;

class Frei0rCallerStateTest : public ::testing::TestWithParam<Param> {};

TEST_P(Frei0rCallerStateTest, GivesThePlainFramesAndTheCallersStateBack) {
    const auto& [renderer, softEdge, caller] = GetParam();
    ExpectPlainFramesUnder(caller, [renderer = renderer, softEdge = softEdge](const CallerState& state,
                                                                              const MaskRecord& record) {
        const TransitionFrame frame{unsigned(record.width), unsigned(record.height),    record.progress, record.centerX,
                                    record.centerY,         (record.options & 1u) != 0, renderer,        softEdge};
        const std::vector<std::uint32_t> first = PatternFrame(1, frame.width, frame.height, true);
        const std::vector<std::uint32_t> second = PatternFrame(2, frame.width, frame.height, true);
        std::vector<std::uint32_t> output;
        // The host calls the module from its own state throughout.
        const FloatingPointState left = CallUnder(state, [&] { output = RunTransition(frame, first, second); });
        std::vector<std::uint8_t> bytes(output.size() * 4);
        std::memcpy(bytes.data(), output.data(), bytes.size());
        return RenderedFrame{bytes, left};
    });
}

INSTANTIATE_TEST_SUITE_P(EveryMxcsrState, Frei0rCallerStateTest,
                         ::testing::Combine(::testing::Values("sse", "fpu"), ::testing::ValuesIn(kSoftEdges),
                                            ::testing::ValuesIn(MxcsrCallerStates())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) > 0.0 ? "SoftEdge" : "HardEdge") +
                                    std::get<2>(info.param).name;
                         });

}  // namespace
