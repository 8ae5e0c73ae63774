// The environment overrides of the stand-in host libraries: which texts
// count as an integer, and the CPU query's answer under REVEAL_CPU_SSE.
#include <gtest/gtest.h>

#include "hostlibs/common/environment_integer.h"
#include "hostlibs/cpuinf/sse_query.h"
#include "tests/support/scoped_environment.h"

namespace {

constexpr const char* kProbeVariable = "REVEAL_HOSTLIBS_TEST_PROBE";

// For a rejected text the value field is not compared with anything.
struct IntegerText {
    const char* text;
    bool accepted;
    std::int32_t value;
};

class EnvironmentIntegerTest : public testing::TestWithParam<IntegerText> {};

TEST_P(EnvironmentIntegerTest, AcceptsOnlyWholeDecimalIntegersOf32Bits) {
    const IntegerText& text = GetParam();
    ScopedEnvironment probe(kProbeVariable, text.text);
    // No accepted text in the table stands for 12345, so it shows both a missing write on success
    // and a stray write on refusal.
    std::int32_t value = 12345;
    EXPECT_EQ(ReadEnvironmentInteger(kProbeVariable, &value), text.accepted);
    EXPECT_EQ(value, text.accepted ? text.value : 12345) << "a rejected text must leave the value alone";
}

// The limits come in pairs: 2147483647 and -2147483648 are the last that fit, and one step beyond
// either is refused rather than clamped or wrapped. Blanks on either side, trailing letters, a hex
// prefix and a lone sign are refused too.
INSTANTIATE_TEST_SUITE_P(Texts, EnvironmentIntegerTest,
                         testing::Values(IntegerText{"1", true, 1}, IntegerText{"0", true, 0},
                                         IntegerText{"-5", true, -5}, IntegerText{"+7", true, 7},
                                         IntegerText{"2147483647", true, INT32_MAX},
                                         IntegerText{"-2147483648", true, INT32_MIN},
                                         IntegerText{"2147483648", false, 0}, IntegerText{"-2147483649", false, 0},
                                         IntegerText{"99999999999999999999", false, 0}, IntegerText{"", false, 0},
                                         IntegerText{" 1", false, 0}, IntegerText{"1 ", false, 0},
                                         IntegerText{"1x", false, 0}, IntegerText{"0x10", false, 0},
                                         IntegerText{"yes", false, 0}, IntegerText{"-", false, 0}));

TEST(EnvironmentInteger, MissingVariableIsNoOverride) {
    ScopedEnvironment probe(kProbeVariable, nullptr);
    std::int32_t value = 3;
    EXPECT_FALSE(ReadEnvironmentInteger(kProbeVariable, &value));
    EXPECT_EQ(value, 3);
}

TEST(SseQuery, ProcessorAnswerIsTheCpuidBit) {
#if defined(__x86_64__)
    EXPECT_TRUE(ProcessorExecutesSse()) << "every x86-64 processor executes SSE";
#elif defined(__i386__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Leaf 1 of cpuid returns the feature flags, and bit 25 of edx is the SSE flag. The shift
    // binds tighter than the mask, so the check below isolates that single bit.
    __asm__("cpuid" : "=a"(eax), "=b"(ebx), "=c"(ecx), "=d"(edx) : "a"(1), "c"(0));
    EXPECT_EQ(ProcessorExecutesSse(), (edx >> 25 & 1u) != 0);
#endif
}

TEST(SseQuery, EnvironmentOverridesTheProcessorWithAnyInteger) {
    for (const char* forced : {"0", "1", "7", "-1", "2147483647"}) {
        ScopedEnvironment sse(kSseOverrideVariable, forced);
        // The answer is the integer itself, not reduced to yes or no: 7 and -1 come back as they
        // are.
        EXPECT_EQ(SseSupportAnswer(), std::atoi(forced)) << forced;
    }
}

TEST(SseQuery, MalformedOrMissingOverrideFallsBackToTheProcessor) {
    const std::int32_t processor = ProcessorExecutesSse() ? 1 : 0;
    // The text " 0" is the telling one on a processor with SSE: a lenient parser would skip the
    // blank and answer 0, while the fallback answers 1.
    for (const char* ignored : {"", "on", "1.5", " 0"}) {
        ScopedEnvironment sse(kSseOverrideVariable, ignored);
        EXPECT_EQ(SseSupportAnswer(), processor) << '"' << ignored << '"';
    }
    // Each override in the loop ended with its iteration, so the variable is cleared here on its
    // own.
    ScopedEnvironment unset(kSseOverrideVariable, nullptr);
    EXPECT_EQ(SseSupportAnswer(), processor);
}

}  // namespace
