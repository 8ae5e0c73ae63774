// The box feather itself, which works only in the tiles near the outline,
// against its definition on masks that cross many tiles: shapes, scattered
// single pixels on tile borders, bytes of any value, windows wider than the
// picture and the widest of 16-bit sums; by every entry point, in place
// too.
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
    const int t = kTileSide;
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

// A mask of 0xFF with 0x00 and 0xFE dots: windows of 255 near-full bytes
// take the largest sums that 16 bits hold.
FeatherCase NearlyFull(int width, int height, int radius) {
    FeatherCase c{"nearly full", width, height, radius, std::vector<std::uint8_t>(std::size_t(width) * height, 0xFF)};
    for (std::size_t at = 0; at < c.mask.size(); at += 97) c.mask[at] = at % 2 ? 0xFE : 0x00;
    return c;
}

// Every way to call the feather: the tiled one with a target of its own
// and in place, the plain code used without SSE2 the same two ways, and the
// fallback over every pixel, from scratch and sums filled with junk.
struct FeatherCall {
    const char* name;
    void (*feather)(const std::uint8_t*, std::uint8_t*, std::uint8_t*, std::uint32_t*, std::int32_t, std::int32_t,
                    std::int32_t);
    bool inPlace;
};

constexpr FeatherCall kCalls[] = {
    {"FeatherMask", FeatherMask, false},
    {"FeatherMask in place", FeatherMask, true},
    {"FeatherMaskPortably", FeatherMaskPortably, false},
    {"FeatherMaskPortably in place", FeatherMaskPortably, true},
    {"FeatherEverywhere", FeatherEverywhere, false},
    {"FeatherEverywhere in place", FeatherEverywhere, true},
};

std::vector<std::uint8_t> Feathered(const FeatherCall& call, const FeatherCase& c) {
    const std::size_t pixels = c.mask.size();
    std::vector<std::uint8_t> source(c.mask), target(pixels, 0x5A), scratch(pixels, 0xA5);
    std::vector<std::uint32_t> sums(std::size_t(c.width), 7u);
    std::uint8_t* out = call.inPlace ? source.data() : target.data();
    call.feather(source.data(), out, scratch.data(), sums.data(), c.width, c.height, c.radius);
    if (!call.inPlace) {
        EXPECT_EQ(source, c.mask) << call.name << " changed its source";
    }
    return call.inPlace ? source : target;
}

void ExpectEveryCallGivesTheReference(const FeatherCase& c) {
    const std::vector<std::uint8_t> expected = ReferenceFeather(c.mask, c.width, c.height, c.radius);
    for (const FeatherCall& call : kCalls) EXPECT_EQ(Feathered(call, c), expected) << call.name;
}

class TiledFeather : public ::testing::TestWithParam<FeatherCase> {};

TEST_P(TiledFeather, EqualsTheBoxAverageEverywhere) { ExpectEveryCallGivesTheReference(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Masks, TiledFeather,
                         ::testing::Values(Blobs(203, 117, 1), Blobs(203, 117, 9), Blobs(203, 117, 16),
                                           Blobs(203, 117, 17), Blobs(96, 64, 80), BorderDots(70, 53, 1),
                                           BorderDots(70, 53, 15), BorderDots(16, 16, 2), AnyBytes(150, 90, 3, 1),
                                           AnyBytes(150, 90, 20, 2), AnyBytes(1, 40, 4, 3), AnyBytes(40, 1, 4, 4),
                                           AnyBytes(1, 1, 3, 6), AnyBytes(33, 17, 40, 7), AnyBytes(300, 24, 127, 8),
                                           // the widest windows of 16-bit sums, and the first past them
                                           NearlyFull(290, 40, 127), NearlyFull(290, 40, 128),
                                           AnyBytes(290, 40, 128, 9),
                                           // past 4096 bytes a window divides by another multiplier
                                           AnyBytes(40, 30, 2100, 5)));

// Many small masks of few values, with runs and lone pixels at random
// places, sizes and radii, around the tile width and past the picture.
TEST(TiledFeather, RandomMasksEqualTheBoxAverage) {
    std::mt19937 generator(20261225);
    for (int round = 0; round < 300; ++round) {
        const int width = 1 + int(generator() % 40), height = 1 + int(generator() % 40);
        const int radius = 1 + int(generator() % 50);
        FeatherCase c{"random " + std::to_string(round), width, height, radius,
                      std::vector<std::uint8_t>(std::size_t(width) * height)};
        const std::uint8_t values[] = {0x00, 0xFF, std::uint8_t(generator()), std::uint8_t(generator())};
        std::fill(c.mask.begin(), c.mask.end(), values[generator() % 4]);
        const int marks = int(generator() % 6);
        for (int k = 0; k < marks; ++k) {
            const std::size_t at = generator() % c.mask.size();
            const std::size_t length = 1 + generator() % 20;
            std::fill(c.mask.begin() + at, c.mask.begin() + std::min(c.mask.size(), at + length),
                      values[generator() % 4]);
        }
        SCOPED_TRACE(::testing::PrintToString(c));
        ExpectEveryCallGivesTheReference(c);
    }
}

}  // namespace
