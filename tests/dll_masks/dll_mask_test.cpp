// The masks of the built DLL under Wine, with the renderer forced through
// the CPU-information library, at both x87 precisions a caller may hold.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/floating_point_state.h"
#include "tests/support/host_frames.h"
#include "tests/support/loaded_module.h"
#include "tests/support/mask_cases.h"

namespace {

constexpr unsigned short kExtendedPrecision = 0x037F;  // the MinGW runtime's default
constexpr unsigned short kDoublePrecision = 0x027F;

struct Setting {
    Renderer renderer;
    unsigned short controlWord;
};

void PrintTo(const Setting& setting, std::ostream* out) {
    *out << RendererName(setting.renderer) << " renderer, caller control word 0x" << std::hex << setting.controlWord;
}

class DllMaskTest : public ::testing::TestWithParam<Setting> {
protected:
    void SetUp() override {
        const LoadedModule& module = RevealModule();
        ASSERT_NE(module.applyEffect, nullptr) << "reveal.zeb not loaded, error " << module.loadError;
        ForceRenderer(GetParam().renderer);
    }
    void TearDown() override { ReleaseRenderer(); }

    std::vector<std::uint8_t> Render(const MaskRecord& c) {
        HostFrames frames = MakeMaskFrames(c);
        const unsigned short callerWord = ReadX87ControlWord();
        WriteX87ControlWord(GetParam().controlWord);
        const std::int32_t result = RevealModule().applyEffect(1, &frames.params, 0);
        const unsigned short afterCall = ReadX87ControlWord();
        WriteX87ControlWord(callerWord);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(afterCall, GetParam().controlWord) << "control word not restored";
        return MaskFromDestination(frames);
    }
};

TEST_P(DllMaskTest, WorkedExample) {
    for (const WorkedMask& worked : WorkedExamples())
        EXPECT_EQ(Render(worked.record), MaskFromRows(worked.rows)) << worked.record;
}

TEST_P(DllMaskTest, InsideCountsAcrossTheBands) {
    for (const auto& [percent, inside] : InsideCountsAcrossTheBands())
        EXPECT_EQ(CountBytes(Render(InsideCountRecord(percent)), 0x00), inside) << "K = " << percent;
}

TEST_P(DllMaskTest, SingleRowOrColumnIsAllOutside) {
    EXPECT_EQ(CountBytes(Render({1, 7, 0.9f, 0.5f, 0.5f, 0}), 0xFF), 7);
    EXPECT_EQ(CountBytes(Render({9, 1, 0.9f, 0.5f, 0.5f, 1}), 0x00), 9);
}

// Which renderer ran shows in the centre column of cx = 0.7 on 11 pixels
// (7 on the SSE path, 6 on the FPU path) and the row of cy = 0.3.
TEST_P(DllMaskTest, CentreShiftShowsTheRendererThatRan) {
    const std::vector<std::uint8_t> column = Render({11, 11, 0.7f, 0.7f, 0.5f, 0});
    const std::vector<std::uint8_t> row = Render({11, 11, 0.7f, 0.5f, 0.3f, 0});
    const bool sse = GetParam().renderer == Renderer::Sse;
    ForceRenderer(sse ? Renderer::Fpu : Renderer::Sse);
    const std::vector<std::uint8_t> otherColumn = Render({11, 11, 0.7f, 0.7f, 0.5f, 0});
    const std::vector<std::uint8_t> otherRow = Render({11, 11, 0.7f, 0.5f, 0.3f, 0});
    const std::vector<std::uint8_t>& sseColumn = sse ? column : otherColumn;
    const std::vector<std::uint8_t>& fpuColumn = sse ? otherColumn : column;
    const std::vector<std::uint8_t>& sseRow = sse ? row : otherRow;
    const std::vector<std::uint8_t>& fpuRow = sse ? otherRow : row;
    ASSERT_NE(sseColumn, fpuColumn);
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j <= 9; ++j) EXPECT_EQ(fpuColumn[i * 11 + j], sseColumn[i * 11 + j + 1]) << i << "," << j;
    for (int i = 0; i <= 9; ++i)
        for (int j = 0; j < 11; ++j) EXPECT_EQ(fpuRow[i * 11 + j], sseRow[(i + 1) * 11 + j]) << i << "," << j;
}

INSTANTIATE_TEST_SUITE_P(RendererAndPrecision, DllMaskTest,
                         ::testing::Values(Setting{Renderer::Sse, kExtendedPrecision},
                                           Setting{Renderer::Sse, kDoublePrecision},
                                           Setting{Renderer::Fpu, kExtendedPrecision},
                                           Setting{Renderer::Fpu, kDoublePrecision}),
                         [](const auto& info) {
                             return std::string(RendererName(info.param.renderer)) +
                                    (info.param.controlWord == kExtendedPrecision ? "Caller64Bit" : "Caller53Bit");
                         });

// The caller's precision must not reach the frames: every compared record
// gives the same mask at 64-bit and at 53-bit precision.
TEST(DllMaskPrecision, CallerPrecisionDoesNotChangeTheMask) {
    const LoadedModule& module = RevealModule();
    ASSERT_NE(module.applyEffect, nullptr) << "reveal.zeb not loaded, error " << module.loadError;
    const unsigned short callerWord = ReadX87ControlWord();
    for (Renderer renderer : {Renderer::Sse, Renderer::Fpu}) {
        ForceRenderer(renderer);
        for (const MaskRecord& c : ComparedMaskRecords()) {
            std::vector<std::uint8_t> masks[2];
            const unsigned short words[2] = {kExtendedPrecision, kDoublePrecision};
            for (int k = 0; k < 2; ++k) {
                HostFrames frames = MakeMaskFrames(c);
                WriteX87ControlWord(words[k]);
                const std::int32_t result = module.applyEffect(1, &frames.params, 0);
                WriteX87ControlWord(callerWord);
                ASSERT_EQ(result, 1);
                masks[k] = MaskFromDestination(frames);
            }
            EXPECT_EQ(masks[0], masks[1])
                << RendererName(renderer) << " " << c.width << "x" << c.height << " p " << c.progress;
        }
    }
    ReleaseRenderer();
}

// On the FPU path, 21 x 21 around the middle at K = 40: the pixel three
// columns right of the centre has x = 6 / 20 and, along angle 0, the shape
// radius (0.45 x 40) / 60, the same double. The tie is outside; carried at
// 64-bit precision the radius would come out larger and the pixel inside.
TEST(DllMaskPrecision, TieOnTheAxisIsOutsideAtEveryCallerPrecision) {
    const LoadedModule& module = RevealModule();
    ASSERT_NE(module.applyEffect, nullptr) << "reveal.zeb not loaded, error " << module.loadError;
    const MaskRecord tie{21, 21, 0.405f, 0.5f, 0.5f, 0};
    const unsigned short callerWord = ReadX87ControlWord();
    ForceRenderer(Renderer::Fpu);
    for (unsigned short word : {kExtendedPrecision, kDoublePrecision}) {
        HostFrames frames = MakeMaskFrames(tie);
        WriteX87ControlWord(word);
        const std::int32_t result = module.applyEffect(1, &frames.params, 0);
        WriteX87ControlWord(callerWord);
        ASSERT_EQ(result, 1);
        const std::vector<std::uint8_t> mask = MaskFromDestination(frames);
        EXPECT_EQ(mask[10 * 21 + 13], 0xFF) << "control word 0x" << std::hex << word;
        EXPECT_EQ(mask[10 * 21 + 12], 0x00) << "control word 0x" << std::hex << word;
    }
    ReleaseRenderer();
}

}  // namespace
