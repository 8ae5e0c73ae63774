// Small masks for the feather tests, and the distance they are checked
// against, found by brute force.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hostlibs/zeb32/outline_distance.h"

struct TestMask {
    std::string name;
    std::int32_t width;
    std::int32_t height;
    std::vector<std::uint8_t> bytes;
};

inline TestMask DiscMask(std::int32_t width, std::int32_t height, double radius) {
    // Inside 0x00, outside 0xFF, as the reveal mask has it.
    TestMask mask{"disc", width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
    const double cx = width / 2.0, cy = height / 2.0;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            mask.bytes[y * width + x] = dx * dx + dy * dy < radius * radius ? 0x00 : 0xFF;
        }
    }
    return mask;
}

// Any bytes, not only 0x00 and 0xFF: the sides split at 0x80.
inline TestMask RandomMask(std::int32_t width, std::int32_t height, unsigned seed, int highPercent) {
    TestMask mask{"random" + std::to_string(seed), width, height,
                  std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
    std::mt19937 generator(seed);
    for (std::uint8_t& byte : mask.bytes) {
        const bool high = static_cast<int>(generator() % 100) < highPercent;
        const std::uint8_t offset = static_cast<std::uint8_t>(generator() % 128);
        byte = high ? static_cast<std::uint8_t>(0x80 + offset) : offset;
    }
    return mask;
}

// A tilted straight edge (5x = 2y + 5w/3), high to the right of it, so that
// every row rises from the low side to the high side.
inline TestMask TiltedEdgeMask(std::int32_t width, std::int32_t height) {
    TestMask mask{"tilted edge", width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            mask.bytes[y * width + x] = 5 * x > 2 * y + 5 * width / 3 ? 0xFF : 0x00;
        }
    }
    return mask;
}

inline std::vector<std::int32_t> BruteForceSquaredDistance(const TestMask& mask, std::int32_t reach) {
    const std::int32_t cap = reach * reach;
    std::vector<std::int32_t> result(mask.bytes.size(), cap);
    for (std::int32_t y = 0; y < mask.height; ++y) {
        for (std::int32_t x = 0; x < mask.width; ++x) {
            const bool high = OnHighSide(mask.bytes[y * mask.width + x]);
            std::int32_t best = cap;
            for (std::int32_t v = 0; v < mask.height; ++v) {
                for (std::int32_t u = 0; u < mask.width; ++u) {
                    if (OnHighSide(mask.bytes[v * mask.width + u]) != high) {
                        best = std::min(best, (u - x) * (u - x) + (v - y) * (v - y));
                    }
                }
            }
            result[y * mask.width + x] = best;
        }
    }
    return result;
}
