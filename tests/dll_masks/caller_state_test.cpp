// The built DLL under Wine, called from every floating-point state of the
// table: each must give the plain caller's masks on both renderers and get
// its own x87 control word and MXCSR back from every call.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/caller_states.h"
#include "tests/support/host_frames.h"
#include "tests/support/loaded_module.h"
#include "tests/support/mask_cases.h"

namespace {

// The compared records, and one whose mask a directed rounding of the x87
// unit changes on both renderers: down, up and toward zero each move one
// pixel of it on the SSE path, down one on the FPU path.
const std::vector<MaskRecord>& CallerStateRecords() {
    static const std::vector<MaskRecord> records = [] {
        std::vector<MaskRecord> list = ComparedMaskRecords();
        list.push_back({320, 240, 0.72f, 0.7f, 0.2f, 0});
        return list;
    }();
    return records;
}

struct Rendered {
    std::vector<std::uint8_t> mask;
    FloatingPointState left;
};

Rendered RenderUnder(const CallerState& caller, const MaskRecord& record) {
    HostFrames frames = MakeMaskFrames(record);
    std::int32_t result = 0;
    const FloatingPointState left =
        CallUnder(caller, [&] { result = RevealModule().applyEffect(1, &frames.params, 0); });
    EXPECT_EQ(result, 1) << record;
    return {MaskFromDestination(frames), left};
}

// The plain caller's masks of every record, by renderer.
const std::vector<std::vector<std::uint8_t>>& PlainMasks(Renderer renderer) {
    static std::map<Renderer, std::vector<std::vector<std::uint8_t>>> masks;
    auto [entry, added] = masks.try_emplace(renderer);
    if (added) {
        ForceRenderer(renderer);
        for (const MaskRecord& record : CallerStateRecords())
            entry->second.push_back(RenderUnder(PlainCallerState(), record).mask);
    }
    return entry->second;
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
    const std::vector<std::vector<std::uint8_t>>& plain = PlainMasks(renderer);
    ForceRenderer(renderer);
    const std::vector<MaskRecord>& records = CallerStateRecords();
    int differingMasks = 0;
    for (std::size_t index = 0; index < records.size(); ++index) {
        const Rendered rendered = RenderUnder(caller, records[index]);
        EXPECT_EQ(rendered.left, StateOf(caller)) << "caller's state not restored after " << records[index];
        if (rendered.mask == plain[index]) continue;
        ++differingMasks;
        long bytes = 0;
        for (std::size_t at = 0; at < rendered.mask.size(); ++at) bytes += rendered.mask[at] != plain[index][at];
        ADD_FAILURE() << records[index] << ": " << bytes << " bytes differ from the plain caller's mask";
    }
    EXPECT_EQ(differingMasks, 0) << "of " << records.size() << " masks";
}

INSTANTIATE_TEST_SUITE_P(EveryCallerState, DllCallerStateTest,
                         ::testing::Combine(::testing::Values(Renderer::Sse, Renderer::Fpu),
                                            ::testing::ValuesIn(AllCallerStates())),
                         [](const auto& info) {
                             return std::string(RendererName(std::get<0>(info.param))) + std::get<1>(info.param).name;
                         });

}  // namespace
