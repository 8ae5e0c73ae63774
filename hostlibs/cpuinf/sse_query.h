// The answer of the CPU-information library to "does this processor execute
// SSE?", with an environment override so that tests and users can force
// either of the plug-in's renderers.
#pragma once

#include <cstdint>

// Any decimal integer in this variable replaces the processor's answer.
constexpr const char* kSseOverrideVariable = "REVEAL_CPU_SSE";

// CPUID leaf 1, bit 25 of EDX. False on processors without that leaf and on
// machines that are not x86.
bool ProcessorExecutesSse();

// The value of REVEAL_CPU_SSE when it holds an integer, else 1 or 0 from
// CPUID. Read afresh on every call.
std::int32_t SseSupportAnswer();
