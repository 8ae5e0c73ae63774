// The floating-point state a frame is computed under, held for a call and
// given back on every exit. A host may leave the x87 unit at 24- or 64-bit
// precision or rounding another way, or the SSE control register (MXCSR)
// rounding another way or flushing subnormals to zero; any of them would
// change a frame. The exception masks stay as the caller set them.
//
// The scopes are plain inline code whose body depends only on the target
// architecture, never on the instruction-set flags of the file that uses
// them: the plug-in compiles its x87 and SSE sides with different flags,
// and one out-of-line copy serves both.
#pragma once

// MXCSR: rounding control in bits 13-14 (00b = nearest), flush-to-zero in
// bit 15, denormals-are-zero in bit 6, exception masks in 7-12.
constexpr unsigned int kMxcsrRoundingBits = 0x6000;
constexpr unsigned int kMxcsrFlushToZero = 0x8000;
constexpr unsigned int kMxcsrDenormalsAreZero = 0x0040;

// The control word a frame is computed under, from the caller's: precision
// control (bits 8-9) 10b, 53 bits; rounding control (bits 10-11) 00b,
// nearest; the exception masks (bits 0-5) untouched.
constexpr unsigned short HeldX87ControlWord(unsigned short caller) {
    return static_cast<unsigned short>((caller & ~0x0F00u) | 0x0200u);
}
// The MXCSR a frame is computed under, from the caller's.
constexpr unsigned int HeldMxcsr(unsigned int caller) {
    return caller & ~(kMxcsrRoundingBits | kMxcsrFlushToZero | kMxcsrDenormalsAreZero);
}

#if defined(__i386__) || defined(__x86_64__)
inline unsigned short ReadX87ControlWord() {
    unsigned short word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word) : : "memory");
    return word;
}
inline void WriteX87ControlWord(unsigned short word) { __asm__ __volatile__("fldcw %0" : : "m"(word) : "memory"); }
// SSE instructions: only for code that runs where the processor has SSE.
inline unsigned int ReadMxcsr() {
    unsigned int value;
    __asm__ __volatile__("stmxcsr %0" : "=m"(value) : : "memory");
    return value;
}
inline void WriteMxcsr(unsigned int value) { __asm__ __volatile__("ldmxcsr %0" : : "m"(value) : "memory"); }
#endif

// The x87 unit at 53-bit precision and round-to-nearest, where doubles use
// it (32-bit x86; the MinGW runtime's own default is 64-bit precision).
// Empty on other targets.
struct X87ControlScope {
    X87ControlScope() {
#if defined(__i386__)
        savedControlWord = ReadX87ControlWord();
        WriteX87ControlWord(HeldX87ControlWord(savedControlWord));
#endif
    }
    ~X87ControlScope() {
#if defined(__i386__)
        WriteX87ControlWord(savedControlWord);
#endif
    }
    X87ControlScope(const X87ControlScope&) = delete;
    X87ControlScope& operator=(const X87ControlScope&) = delete;

    unsigned short savedControlWord = 0;
};

// MXCSR at round-to-nearest, without flush-to-zero or denormals-are-zero.
// Use it only in code that runs where the processor has SSE: on a
// processor without, the instructions fault. Empty on targets without it.
struct MxcsrScope {
    MxcsrScope() {
#if defined(__i386__) || defined(__x86_64__)
        savedMxcsr = ReadMxcsr();
        WriteMxcsr(HeldMxcsr(savedMxcsr));
#endif
    }
    ~MxcsrScope() {
#if defined(__i386__) || defined(__x86_64__)
        WriteMxcsr(savedMxcsr);
#endif
    }
    MxcsrScope(const MxcsrScope&) = delete;
    MxcsrScope& operator=(const MxcsrScope&) = delete;

    unsigned int savedMxcsr = 0;
};

// Both, for code compiled for SSE.
struct X87AndMxcsrScope {
    X87ControlScope x87;
    MxcsrScope mxcsr;
};

// What code compiled with these flags computes under: the x87 unit where
// doubles use it, and MXCSR where the target has SSE (every x86_64 target,
// and 32-bit code compiled with -msse). For the frei0r module and the MLT
// service, which run inside hosts that may change either. The plug-in's
// x87 side must not name MXCSR at all, which this alias ensures there.
#if defined(__SSE__)
using FloatingPointStateScope = X87AndMxcsrScope;
#else
using FloatingPointStateScope = X87ControlScope;
#endif
