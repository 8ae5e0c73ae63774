// The stand-in host libraries linked into native builds: GetZEBRCInstance,
// CpuSupportsSse, TransformMask and BlendByMask with the same behaviour as
// the stand-in DLLs, plus a record of every call for tests.
#pragma once

#include <cstdint>
#include <vector>

#include "host/host_api.h"

struct TransformMaskCall {
    const std::uint8_t* sourceMask;
    std::uint8_t* targetMask;
    std::int32_t width;
    std::int32_t height;
    std::int32_t maskParam;
    std::uint32_t options;
    std::uint32_t hostValue;
    std::vector<std::uint8_t> sourceBytes;  // the source mask as it was handed over
    std::vector<std::uint8_t> targetBytes;  // the target mask as it was handed over (zero-filled)
    std::int32_t result;
};

struct BlendByMaskCall {
    std::uint8_t* destination;
    const std::uint8_t* outgoing;
    const std::uint8_t* incoming;
    const std::uint8_t* weightMask;
    std::int32_t blendParam;
    std::int32_t width;
    std::int32_t height;
    std::int32_t rowStride;
    std::int32_t optionTransformFlag;
    std::int32_t paramTransformFlag;
    std::vector<std::uint8_t> weightBytes;  // width x height bytes of the weight mask
};

struct NativeHostLog {
    long resourceInstanceCalls = 0;
    long cpuQueryCalls = 0;
    std::vector<TransformMaskCall> transformCalls;
    std::vector<BlendByMaskCall> blendCalls;
};

// A copy of everything recorded since the last reset (thread-safe).
NativeHostLog NativeHostCalls();
// Forgets the record and restores every default below.
void NativeHostReset();
// Stops (false) or resumes (true) recording; benchmarks switch it off.
void NativeHostRecord(bool on);

// CpuSupportsSse's answer: by default the processor's CPUID bit, unless the
// environment variable REVEAL_CPU_SSE holds an integer. A call here overrides both.
void NativeHostSetCpuAnswer(std::int32_t answer);
void NativeHostClearCpuAnswer();

// Makes every TransformMask call return this negative value without touching
// the target; 0 restores the real transform.
void NativeHostFailTransform(std::int32_t negativeResult);

// Replaces the module GetZEBRCInstance returns (null is allowed); the default
// holds the effect's real texts.
void NativeHostSetResourceModule(HINSTANCE module);
HINSTANCE NativeHostDefaultResourceModule();
// A module whose three texts are each longer than their descriptor fields
// (the description exactly 200 characters), as the test DLL variant has.
HINSTANCE NativeHostLongTextResourceModule();
