/*
 * Answers from the environment override first, and asks CPUID only without one.
 */
#include "hostlibs/cpuinf/sse_query.h"

#include "hostlibs/common/environment_integer.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

bool ProcessorExecutesSse() {
#if defined(__i386__) || defined(__x86_64__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
    return (edx & (1u << 25)) != 0;
#else
    return false;
#endif
}

std::int32_t SseSupportAnswer() {
    std::int32_t forced = 0;
    // The forced integer is returned unchanged, so 0 counts as an answer and is not replaced by
    // the processor's.
    if (ReadEnvironmentInteger(kSseOverrideVariable, &forced)) return forced;
    return ProcessorExecutesSse() ? 1 : 0;
}
