// The masks of the built DLL under Wine, with the renderer forced through
// the CPU-information library, at both x87 precisions a caller may hold.
#include <gtest/gtest.h>

#include <ostream>

#include "mask_cases.h"
#include "tests/support/loaded_module.h"

namespace {

constexpr unsigned short kExtendedPrecision = 0x037F;  // the MinGW runtime's default
constexpr unsigned short kDoublePrecision = 0x027F;

struct Setting {
    bool sse;
    unsigned short controlWord;
};

void PrintTo(const Setting& setting, std::ostream* out) {
    *out << (setting.sse ? "sse" : "fpu") << " renderer, caller control word 0x" << std::hex << setting.controlWord;
}

class DllMaskTest : public ::testing::TestWithParam<Setting> {
protected:
    void SetUp() override {
        const LoadedModule& module = RevealModule();
        ASSERT_NE(module.applyEffect, nullptr) << "reveal.zeb not loaded, error " << module.loadError;
        ForceRenderer(GetParam().sse);
    }
    void TearDown() override { ReleaseRenderer(); }

    std::vector<std::uint8_t> Render(const MaskRecord& c) {
        MaskFrames frames = MakeMaskFrames(c);
        const unsigned short callerWord = X87ControlWord();
        SetX87ControlWord(GetParam().controlWord);
        const std::int32_t result = RevealModule().applyEffect(1, &frames.params, 0);
        const unsigned short afterCall = X87ControlWord();
        SetX87ControlWord(callerWord);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(afterCall, GetParam().controlWord) << "control word not restored";
        return MaskFromDestination(frames, c);
    }
};

std::vector<std::uint8_t> Rows(std::initializer_list<const char*> rows) {
    std::vector<std::uint8_t> mask;
    for (const char* row : rows)
        for (const char* c = row; *c; ++c) mask.push_back(*c == '1' ? 0xFF : 0x00);
    return mask;
}

long Count(const std::vector<std::uint8_t>& mask, std::uint8_t value) {
    long count = 0;
    for (std::uint8_t byte : mask) count += byte == value;
    return count;
}

TEST_P(DllMaskTest, WorkedExample) {
    EXPECT_EQ(Render({9, 7, 0.3f, 0.5f, 0.5f, 0}),
              Rows({"111111111", "111111111", "111111111", "111101111", "111111111", "111111111", "111111111"}));
    EXPECT_EQ(Render({9, 7, 0.7f, 0.5f, 0.5f, 0}),
              Rows({"111111111", "111111111", "110000111", "110000011", "110000111", "111111111", "111111111"}));
    EXPECT_EQ(Render({9, 7, 0.9f, 0.5f, 0.5f, 0}),
              Rows({"110000011", "000000001", "000000000", "000000000", "000000000", "000000001", "100000111"}));
    EXPECT_EQ(Render({9, 7, 0.7f, 0.5f, 0.5f, 1}),
              Rows({"000000000", "000000000", "000000000", "000010000", "000000000", "000000000", "000000000"}));
}

TEST_P(DllMaskTest, InsideCountsAcrossTheBands) {
    const std::pair<int, long> cases[] = {{10, 76},    {50, 1902},   {60, 2732},  {61, 2998},
                                          {80, 10427}, {81, 11310}, {99, 19183}};
    for (const auto& [percent, inside] : cases)
        EXPECT_EQ(Count(Render({160, 120, (percent + 0.5f) / 100.0f, 0.5f, 0.5f, 0}), 0x00), inside)
            << "K = " << percent;
}

TEST_P(DllMaskTest, SingleRowOrColumnIsAllOutside) {
    EXPECT_EQ(Count(Render({1, 7, 0.9f, 0.5f, 0.5f, 0}), 0xFF), 7);
    EXPECT_EQ(Count(Render({9, 1, 0.9f, 0.5f, 0.5f, 1}), 0x00), 9);
}

// Which renderer ran shows in the centre column of cx = 0.7 on 11 pixels
// (7 on the SSE path, 6 on the x87 path) and the row of cy = 0.3.
TEST_P(DllMaskTest, CentreShiftShowsTheRendererThatRan) {
    const std::vector<std::uint8_t> column = Render({11, 11, 0.7f, 0.7f, 0.5f, 0});
    const std::vector<std::uint8_t> row = Render({11, 11, 0.7f, 0.5f, 0.3f, 0});
    ForceRenderer(!GetParam().sse);
    const std::vector<std::uint8_t> otherColumn = Render({11, 11, 0.7f, 0.7f, 0.5f, 0});
    const std::vector<std::uint8_t> otherRow = Render({11, 11, 0.7f, 0.5f, 0.3f, 0});
    const std::vector<std::uint8_t>& sseColumn = GetParam().sse ? column : otherColumn;
    const std::vector<std::uint8_t>& fpuColumn = GetParam().sse ? otherColumn : column;
    const std::vector<std::uint8_t>& sseRow = GetParam().sse ? row : otherRow;
    const std::vector<std::uint8_t>& fpuRow = GetParam().sse ? otherRow : row;
    ASSERT_NE(sseColumn, fpuColumn);
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j <= 9; ++j) EXPECT_EQ(fpuColumn[i * 11 + j], sseColumn[i * 11 + j + 1]) << i << "," << j;
    for (int i = 0; i <= 9; ++i)
        for (int j = 0; j < 11; ++j) EXPECT_EQ(fpuRow[i * 11 + j], sseRow[(i + 1) * 11 + j]) << i << "," << j;
}

INSTANTIATE_TEST_SUITE_P(RendererAndPrecision, DllMaskTest,
                         ::testing::Values(Setting{true, kExtendedPrecision}, Setting{true, kDoublePrecision},
                                           Setting{false, kExtendedPrecision}, Setting{false, kDoublePrecision}),
                         [](const auto& info) {
                             return std::string(info.param.sse ? "Sse" : "Fpu") +
                                    (info.param.controlWord == kExtendedPrecision ? "Caller64Bit" : "Caller53Bit");
                         });

// The caller's precision must not reach the frames: every compared record
// gives the same mask at 64-bit and at 53-bit precision.
TEST(DllMaskPrecision, CallerPrecisionDoesNotChangeTheMask) {
    const LoadedModule& module = RevealModule();
    ASSERT_NE(module.applyEffect, nullptr) << "reveal.zeb not loaded, error " << module.loadError;
    const unsigned short callerWord = X87ControlWord();
    for (bool sse : {true, false}) {
        ForceRenderer(sse);
        for (const MaskRecord& c : ComparedMaskRecords()) {
            std::vector<std::uint8_t> masks[2];
            const unsigned short words[2] = {kExtendedPrecision, kDoublePrecision};
            for (int k = 0; k < 2; ++k) {
                MaskFrames frames = MakeMaskFrames(c);
                SetX87ControlWord(words[k]);
                const std::int32_t result = module.applyEffect(1, &frames.params, 0);
                SetX87ControlWord(callerWord);
                ASSERT_EQ(result, 1);
                masks[k] = MaskFromDestination(frames, c);
            }
            EXPECT_EQ(masks[0], masks[1]) << (sse ? "sse " : "fpu ") << c.width << "x" << c.height << " p "
                                          << c.progress;
        }
    }
    ReleaseRenderer();
}

// On the x87 path, 21 x 21 around the middle at K = 40: the pixel three
// columns right of the centre has x = 6 / 20 and, along angle 0, the shape
// radius (0.45 x 40) / 60, the same double. The tie is outside; carried at
// 64-bit precision the radius would come out larger and the pixel inside.
TEST(DllMaskPrecision, TieOnTheAxisIsOutsideAtEveryCallerPrecision) {
    const LoadedModule& module = RevealModule();
    ASSERT_NE(module.applyEffect, nullptr) << "reveal.zeb not loaded, error " << module.loadError;
    const MaskRecord tie{21, 21, 0.405f, 0.5f, 0.5f, 0};
    const unsigned short callerWord = X87ControlWord();
    ForceRenderer(false);
    for (unsigned short word : {kExtendedPrecision, kDoublePrecision}) {
        MaskFrames frames = MakeMaskFrames(tie);
        SetX87ControlWord(word);
        const std::int32_t result = module.applyEffect(1, &frames.params, 0);
        SetX87ControlWord(callerWord);
        ASSERT_EQ(result, 1);
        const std::vector<std::uint8_t> mask = MaskFromDestination(frames, tie);
        EXPECT_EQ(mask[10 * 21 + 13], 0xFF) << "control word 0x" << std::hex << word;
        EXPECT_EQ(mask[10 * 21 + 12], 0x00) << "control word 0x" << std::hex << word;
    }
    ReleaseRenderer();
}

}  // namespace
