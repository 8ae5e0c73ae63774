// Holds the x87 unit at 53-bit precision with round-to-nearest for a scope.
// The caller's control word may ask for 64-bit precision (as the MinGW
// runtime does), which would change every double result; it is restored on
// every exit. On targets whose doubles do not use the x87 unit this is empty.
#pragma once

struct X87PrecisionScope {
    X87PrecisionScope() {
#if defined(__i386__)
        __asm__ __volatile__("fnstcw %0" : "=m"(savedControlWord) : : "memory");
        // Precision control 10b (53 bits), rounding control 00b (nearest);
        // exception masks untouched.
        unsigned short controlWord = static_cast<unsigned short>((savedControlWord & ~0x0F00u) | 0x0200u);
        __asm__ __volatile__("fldcw %0" : : "m"(controlWord) : "memory");
#endif
    }
    ~X87PrecisionScope() {
#if defined(__i386__)
        __asm__ __volatile__("fldcw %0" : : "m"(savedControlWord) : "memory");
#endif
    }
    X87PrecisionScope(const X87PrecisionScope&) = delete;
    X87PrecisionScope& operator=(const X87PrecisionScope&) = delete;

    unsigned short savedControlWord = 0;
};
