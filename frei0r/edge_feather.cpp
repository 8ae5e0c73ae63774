/*
 * Softens a byte mask with a box average, first along the rows into scratch, then down the columns
 * into target. Both passes slide a running sum, so the cost per pixel does not grow with the
 * radius, and positions beyond an edge repeat the edge pixel. The row pass finishes before target
 * is written, so with a positive radius source and target may be one buffer. Scratch needs width x
 * height bytes and columnSums width entries.
 */
#include "frei0r/edge_feather.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Rounds to nearest by adding half the window first: 383 over 3 gives 384 / 3 = 128, not 127.
std::uint8_t WindowAverage(std::uint32_t sum, std::uint32_t windowSize) {
    return static_cast<std::uint8_t>((sum + windowSize / 2) / windowSize);
}

void FeatherRows(const std::uint8_t* source, std::uint8_t* target, std::int32_t width, std::int32_t height,
                 std::int32_t radius) {
    const std::uint32_t windowSize = 2u * std::uint32_t(radius) + 1u;
    const std::int32_t last = width - 1;
    for (std::int32_t i = 0; i < height; ++i) {
        const std::uint8_t* in = source + std::size_t(i) * std::size_t(width);
        std::uint8_t* out = target + std::size_t(i) * std::size_t(width);
        // The window around pixel 0 reads in[0] for itself and each position to its left: radius 2
        // starts as 3 * in[0] + in[1] + in[2].
        std::uint32_t sum = std::uint32_t(radius + 1) * in[0];
        for (std::int32_t k = 1; k <= radius; ++k) sum += in[std::min(k, last)];
        for (std::int32_t j = 0; j < width; ++j) {
            out[j] = WindowAverage(sum, windowSize);
            sum += in[std::min(j + radius + 1, last)];
            sum -= in[std::max(j - radius, 0)];
        }
    }
}

// The same window down the columns, a whole row of sums at a time.
void FeatherColumns(const std::uint8_t* source, std::uint8_t* target, std::uint32_t* sums, std::int32_t width,
                    std::int32_t height, std::int32_t radius) {
    const std::uint32_t windowSize = 2u * std::uint32_t(radius) + 1u;
    const std::int32_t last = height - 1;
    const std::size_t rowBytes = std::size_t(width);
    auto row = [&](std::int32_t i) { return source + std::size_t(i) * rowBytes; };
    for (std::int32_t j = 0; j < width; ++j) sums[j] = std::uint32_t(radius + 1) * row(0)[j];
    for (std::int32_t k = 1; k <= radius; ++k) {
        const std::uint8_t* in = row(std::min(k, last));
        for (std::int32_t j = 0; j < width; ++j) sums[j] += in[j];
    }
    for (std::int32_t i = 0; i < height; ++i) {
        std::uint8_t* out = target + std::size_t(i) * rowBytes;
        const std::uint8_t* entering = row(std::min(i + radius + 1, last));
        const std::uint8_t* leaving = row(std::max(i - radius, 0));
        for (std::int32_t j = 0; j < width; ++j) {
            out[j] = WindowAverage(sums[j], windowSize);
            sums[j] += entering[j];
            sums[j] -= leaving[j];
        }
    }
}

}  // namespace

std::int32_t FeatherRadius(double softEdge, std::int32_t width, std::int32_t height) {
    // Written as a negation so that NaN also yields 0.
    if (!(softEdge > 0.0)) return 0;
    const double clamped = std::min(softEdge, kLargestSoftEdge);
    // Truncates: 0.25 of a 100-pixel shorter side is 12.5, so 12; a result below 1 means no
    // feathering.
    return static_cast<std::int32_t>(clamped * double(std::min(width, height)) / 2.0);
}

void FeatherMask(const std::uint8_t* source, std::uint8_t* target, std::uint8_t* scratch,
                 std::uint32_t* columnSums, std::int32_t width, std::int32_t height, std::int32_t radius) {
    if (radius <= 0) {
        std::memcpy(target, source, std::size_t(width) * std::size_t(height));
        return;
    }
    FeatherRows(source, scratch, width, height, radius);
    FeatherColumns(scratch, target, columnSums, width, height, radius);
}
