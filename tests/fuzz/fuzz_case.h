// One fuzzer input, read as either a frame call or a descriptor call. The
// layout is fixed, little-endian, one field after another in the order of
// the visitors below; bytes missing at the end read as zero. The seed
// generator writes inputs through the same visitors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class CallKind : std::uint8_t { FrameCall = 0, Descriptor = 1 };

// Bits of FrameCallCase::faults.
constexpr std::uint8_t kFailAllocationMask = 0x03;  // nth GlobalAlloc fails (0: none)
constexpr std::uint8_t kFailLockShift = 2;          // bits 2-3: nth GlobalLock fails
constexpr std::uint8_t kFailTransformBit = 0x10;    // TransformMask fails

struct FrameCallCase {
    std::uint8_t faults = 0;
    std::int32_t enabled = 1;
    std::int32_t cpuAnswer = 1;
    std::int32_t transformFailure = -1;  // made negative when used
    std::int32_t biWidth = 0;
    std::int32_t regionX = 0;
    std::int32_t regionY = 0;
    std::int32_t regionWidth = 0;
    std::int32_t regionHeight = 0;
    std::uint32_t options = 0;
    std::int32_t blendParam = 0;
    std::int32_t maskParam = 0;
    float centerX = 0.5f;
    float centerY = 0.5f;
    float progress = 0.5f;
    std::uint32_t hostValue = 0;
    std::uint8_t extraRows = 0;      // rows below the region (0-3)
    std::uint8_t patternSeed = 0;    // varies the frames' bytes
    std::uint32_t unreadFields = 0;  // the host's fields at 0, 16, 24 and 28
};

// Bits of DescriptorCase::flags.
constexpr std::uint8_t kNullRecordBit = 0x01;
constexpr std::uint8_t kNullModuleBit = 0x02;
constexpr std::uint8_t kMissingTextShift = 2;  // bits 2-4: texts 61, 62, 63 missing

struct DescriptorCase {
    std::uint8_t flags = 0;
    std::uint8_t marker = 0xA5;
    std::string texts[3];  // string resources 61, 62 and 63, any bytes
};

struct FuzzCase {
    CallKind kind = CallKind::FrameCall;
    FrameCallCase frameCall;
    DescriptorCase descriptor;
};

FuzzCase DecodeFuzzCase(const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> EncodeFuzzCase(const FuzzCase& input);
