// The host's effect descriptor record. The host allocates it (at least 268
// bytes); zbDLLGetEffInfo writes the three texts and nine values below and
// leaves every other byte as the host put it.
#pragma once

#include <cstddef>
#include <cstdint>

struct EffInfo {
    char groupName[25];             // 0: string resource 62
    std::uint8_t hostBytes25[20];   // 25: not written
    char effectName[20];            // 45: string resource 61
    char description[129];          // 65: string resource 63
    std::uint8_t hostBytes194[2];   // 194: not written
    std::int32_t value196;          // 196: 0
    std::int32_t value200;          // 200: 0
    std::int32_t value204;          // 204: 0
    std::int32_t value208;          // 208: 0
    std::int32_t value212;          // 212: 0xF3
    std::int32_t value216;          // 216: 0
    std::int32_t value220;          // 220: 1
    std::uint8_t hostBytes224[24];  // 224: not written
    std::int32_t value248;          // 248: 0
    std::uint8_t hostBytes252[12];  // 252: not written
    std::int32_t value264;          // 264: 0x28
};

static_assert(offsetof(EffInfo, groupName) == 0, "EffInfo layout");
static_assert(offsetof(EffInfo, hostBytes25) == 25, "EffInfo layout");
static_assert(offsetof(EffInfo, effectName) == 45, "EffInfo layout");
static_assert(offsetof(EffInfo, description) == 65, "EffInfo layout");
static_assert(offsetof(EffInfo, hostBytes194) == 194, "EffInfo layout");
static_assert(offsetof(EffInfo, value196) == 196, "EffInfo layout");
static_assert(offsetof(EffInfo, value200) == 200, "EffInfo layout");
static_assert(offsetof(EffInfo, value204) == 204, "EffInfo layout");
static_assert(offsetof(EffInfo, value208) == 208, "EffInfo layout");
static_assert(offsetof(EffInfo, value212) == 212, "EffInfo layout");
static_assert(offsetof(EffInfo, value216) == 216, "EffInfo layout");
static_assert(offsetof(EffInfo, value220) == 220, "EffInfo layout");
static_assert(offsetof(EffInfo, hostBytes224) == 224, "EffInfo layout");
static_assert(offsetof(EffInfo, value248) == 248, "EffInfo layout");
static_assert(offsetof(EffInfo, hostBytes252) == 252, "EffInfo layout");
static_assert(offsetof(EffInfo, value264) == 264, "EffInfo layout");
static_assert(sizeof(EffInfo) == 268, "EffInfo is the 268 bytes the plug-in may touch");

// String resource ids in the host's resource library.
constexpr unsigned kEffectNameStringId = 61;
constexpr unsigned kGroupNameStringId = 62;
constexpr unsigned kDescriptionStringId = 63;
