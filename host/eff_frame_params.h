// The host's per-frame record. Every field is 32 bits wide in the host's
// (32-bit) process; the plug-in only reads it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

struct EffFrameParams {
    std::uint32_t hostField0;             // 0: not read
    std::uint8_t* dstBits;                // 4
    const BITMAPINFOHEADER* frameHeader;  // 8: only biWidth is read
    const std::uint8_t* outgoingBits;     // 12
    std::uint32_t hostField16;            // 16: not read
    const std::uint8_t* incomingBits;     // 20
    std::uint32_t hostField24;            // 24: not read
    std::uint32_t hostField28;            // 28: not read
    std::uint32_t options;                // 32: bit 0 reverse, bits 4-6 transform
    std::int32_t blendParam;              // 36: handed to BlendByMask
    std::int32_t maskParam;               // 40: nonzero asks for TransformMask
    float centerX;                        // 44
    float centerY;                        // 48: from the region's last row in memory
    float progress;                       // 52
    std::int32_t regionX;                 // 56
    std::int32_t regionY;                 // 60: rows in memory order
    std::int32_t regionWidth;             // 64
    std::int32_t regionHeight;            // 68
};

// The host's layout is that of a 32-bit process; a native 64-bit test build
// widens the pointers and is checked only for field order.
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(EffFrameParams, dstBits) == 4, "EffFrameParams layout");
static_assert(offsetof(EffFrameParams, frameHeader) == 8, "EffFrameParams layout");
static_assert(offsetof(EffFrameParams, outgoingBits) == 12, "EffFrameParams layout");
static_assert(offsetof(EffFrameParams, hostField16) == 16, "EffFrameParams layout");
static_assert(offsetof(EffFrameParams, incomingBits) == 20, "EffFrameParams layout");
static_assert(offsetof(EffFrameParams, hostField24) == 24, "EffFrameParams layout");
static_assert(offsetof(EffFrameParams, hostField28) == 28, "EffFrameParams layout");
static_assert(offsetof(EffFrameParams, options) == 32, "EffFrameParams layout");
static_assert(offsetof(EffFrameParams, blendParam) == 36, "EffFrameParams layout");
static_assert(offsetof(EffFrameParams, maskParam) == 40, "EffFrameParams layout");
static_assert(offsetof(EffFrameParams, centerX) == 44, "EffFrameParams layout");
static_assert(offsetof(EffFrameParams, centerY) == 48, "EffFrameParams layout");
static_assert(offsetof(EffFrameParams, progress) == 52, "EffFrameParams layout");
static_assert(offsetof(EffFrameParams, regionX) == 56, "EffFrameParams layout");
static_assert(offsetof(EffFrameParams, regionY) == 60, "EffFrameParams layout");
static_assert(offsetof(EffFrameParams, regionWidth) == 64, "EffFrameParams layout");
static_assert(offsetof(EffFrameParams, regionHeight) == 68, "EffFrameParams layout");
static_assert(sizeof(EffFrameParams) == 72, "EffFrameParams is 72 bytes");
#else
static_assert(offsetof(EffFrameParams, dstBits) < offsetof(EffFrameParams, frameHeader) &&
                  offsetof(EffFrameParams, outgoingBits) < offsetof(EffFrameParams, incomingBits) &&
                  offsetof(EffFrameParams, options) < offsetof(EffFrameParams, centerX) &&
                  offsetof(EffFrameParams, progress) < offsetof(EffFrameParams, regionHeight),
              "EffFrameParams field order");
#endif

constexpr std::uint32_t kOptionReverse = 0x01;
constexpr std::uint32_t kOptionTransformBits = 0x70;
