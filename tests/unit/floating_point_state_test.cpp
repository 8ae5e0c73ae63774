// What FloatingPointStateScope holds inside and gives back: round-to-nearest,
// 53-bit precision where the x87 unit computes doubles, no flush-to-zero or
// denormals-are-zero, and every exception mask and flag as the caller had
// them. Built natively and for the 32-bit build with SSE, where it holds
// both registers.
#include <gtest/gtest.h>

#include "platform/floating_point_state.h"

namespace {

struct Case {
    unsigned short callerControlWord;
    unsigned int callerMxcsr;
    unsigned short heldControlWord;  // where the x87 unit computes doubles
    unsigned int heldMxcsr;
};

TEST(FloatingPointStateScope, HoldsRoundingAndPrecisionAndKeepsTheCallersMasks) {
    const Case cases[] = {
        {0x037F, 0x1F80, 0x027F, 0x1F80},  // 64-bit precision; MXCSR as at power-on
        {0x0C7F, 0x7F80, 0x027F, 0x1F80},  // both rounding toward zero
        {0x007F, 0xFFC0, 0x027F, 0x1F80},  // 24-bit; toward zero, flush-to-zero, denormals-are-zero
        {0x0A7D, 0x1D80, 0x027D, 0x1D80},  // denormal (x87) and divide-by-zero (MXCSR) unmasked
        {0x047F, 0xBF81, 0x027F, 0x1F81},  // rounding down; MXCSR's invalid-operation flag raised
        {0x0040, 0x8040, 0x0240, 0x0000},  // every exception unmasked
    };
    const unsigned short ownControlWord = ReadX87ControlWord();
    const unsigned int ownMxcsr = ReadMxcsr();
    for (const Case& c : cases) {
        unsigned short heldControlWord = 0, afterControlWord = 0;
        unsigned int heldMxcsr = 0, afterMxcsr = 0;
        // No pending x87 exception, which an unmasking would raise.
        __asm__ __volatile__("fnclex");
        WriteMxcsr(c.callerMxcsr);
        WriteX87ControlWord(c.callerControlWord);
        {
            [[maybe_unused]] const FloatingPointStateScope held;
            heldControlWord = ReadX87ControlWord();
            heldMxcsr = ReadMxcsr();
        }
        afterControlWord = ReadX87ControlWord();
        afterMxcsr = ReadMxcsr();
        __asm__ __volatile__("fnclex");
        WriteX87ControlWord(ownControlWord);
        WriteMxcsr(ownMxcsr);
#if defined(__i386__)
        EXPECT_EQ(heldControlWord, c.heldControlWord) << std::hex << "caller's control word 0x" << c.callerControlWord;
#else
        EXPECT_EQ(heldControlWord, c.callerControlWord) << "the x87 unit computes no double here: left alone";
#endif
        EXPECT_EQ(heldMxcsr, c.heldMxcsr) << std::hex << "caller's MXCSR 0x" << c.callerMxcsr;
        EXPECT_EQ(afterControlWord, c.callerControlWord)
            << std::hex << "caller's control word 0x" << c.callerControlWord;
        EXPECT_EQ(afterMxcsr, c.callerMxcsr) << std::hex << "caller's MXCSR 0x" << c.callerMxcsr;
    }
}

}  // namespace
