// The box feather itself, which works only in the tiles near the outline,
// against its definition on masks that cross many tiles: shapes, scattered
// single pixels on tile borders, bytes of any value, and windows wider than
// the picture.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "box_feather_reference.h"
#include "feather/outline_tiles.h"
#include "feather/edge_feather.h"

namespace {

struct FeatherCase {
    std::string name;
    int width, height;
    int radius;
    std::vector<std::uint8_t> mask;
};

void PrintTo(const FeatherCase& c, std::ostream* out) {
    *out << c.name << ' ' << c.width << 'x' << c.height << " radius " << c.radius;
}

FeatherCase Blobs(int width, int height, int radius) {
    FeatherCase c{"blobs", width, height, radius, std::vector<std::uint8_t>(std::size_t(width) * height, 0xFF)};
    const int discs[][3] = {{width / 4, height / 3, height / 5}, {width * 3 / 4, height * 2 / 3, height / 8}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (const auto& d : discs)
                if ((x - d[0]) * (x - d[0]) + (y - d[1]) * (y - d[1]) < d[2] * d[2])
                    c.mask[std::size_t(y) * width + x] = 0;
    return c;
}

// Lone pixels on either side of tile borders and in the corners.
FeatherCase BorderDots(int width, int height, int radius) {
    FeatherCase c{"border dots", width, height, radius, std::vector<std::uint8_t>(std::size_t(width) * height, 0)};
    const int t = kOutlineTileSize;
    const int dots[][2] = {{t - 1, t - 1}, {2 * t, t}, {0, 0}, {width - 1, height - 1}, {3 * t - 1, 3 * t}};
    for (const auto& d : dots)
        if (d[0] < width && d[1] < height) c.mask[std::size_t(d[1]) * width + d[0]] = 0xFF;
    return c;
}

FeatherCase AnyBytes(int width, int height, int radius, unsigned seed) {
    FeatherCase c{"any bytes", width, height, radius, std::vector<std::uint8_t>(std::size_t(width) * height, 0x40)};
    std::mt19937 generator(seed);
    // Mostly one value, with runs of others, so that far tiles exist too.
    for (int k = 0; k < width * height / 200 + 1; ++k) {
        const std::size_t at = generator() % c.mask.size();
        const std::uint8_t value = std::uint8_t(generator());
        for (std::size_t run = at; run < std::min(c.mask.size(), at + 7); ++run) c.mask[run] = value;
    }
    return c;
}

class TiledFeather : public ::testing::TestWithParam<FeatherCase> {};

TEST_P(TiledFeather, EqualsTheBoxAverageEverywhere) {
    const FeatherCase& c = GetParam();
    const std::size_t pixels = c.mask.size();
    std::vector<std::uint8_t> target(pixels, 0x5A), scratch(pixels, 0xA5);
    std::vector<std::uint32_t> sums(std::size_t(c.width), 7u);
    FeatherMask(c.mask.data(), target.data(), scratch.data(), sums.data(), c.width, c.height, c.radius);
    EXPECT_EQ(target, ReferenceFeather(c.mask, c.width, c.height, c.radius));
}

INSTANTIATE_TEST_SUITE_P(Masks, TiledFeather,
                         ::testing::Values(Blobs(203, 117, 1), Blobs(203, 117, 9), Blobs(203, 117, 16),
                                           Blobs(203, 117, 17), Blobs(96, 64, 80), BorderDots(70, 53, 1),
                                           BorderDots(70, 53, 15), BorderDots(16, 16, 2), AnyBytes(150, 90, 3, 1),
                                           AnyBytes(150, 90, 20, 2), AnyBytes(1, 40, 4, 3), AnyBytes(40, 1, 4, 4),
                                           // past 4096 bytes a window divides by another multiplier
                                           AnyBytes(40, 30, 2100, 5)));

}  // namespace
