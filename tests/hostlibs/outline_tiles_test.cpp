// The tiles near a mask's outline, by SSE2 where the build has it and by
// the plain code, against their definition pixel by pixel: tiles of every
// width about the sixteen of a tile and of the row's end, changes in the
// last column and row, where a byte has no right or lower neighbour, and
// changes that only one of the two kinds of side bits sees.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "feather/outline_tiles.h"

namespace {

struct TilesCase {
    std::string name;
    std::int32_t width, height;
    std::vector<std::uint8_t> mask;
};

void PrintTo(const TilesCase& tilesCase, std::ostream* out) {
    *out << tilesCase.name << ' ' << tilesCase.width << 'x' << tilesCase.height;
}

// Marked: a byte whose right or lower neighbour differs from it in
// sideBits; near: within reach of a marked tile, in tiles, along both axes.
std::vector<std::uint8_t> DefinedNearTiles(const TilesCase& tilesCase, std::uint8_t sideBits, std::int32_t reach) {
    const std::int32_t size = kTileSide, width = tilesCase.width, height = tilesCase.height;
    const std::int32_t across = (width + size - 1) / size, down = (height + size - 1) / size;
    auto at = [&](std::int32_t x, std::int32_t y) { return tilesCase.mask[std::size_t(y) * width + x] & sideBits; };
    std::vector<std::uint8_t> marked(std::size_t(across) * down, 0);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const bool changes = (x + 1 < width && at(x, y) != at(x + 1, y)) ||
                                 (y + 1 < height && at(x, y) != at(x, y + 1));
            if (changes) marked[std::size_t(y / size) * across + x / size] = 1;
        }
    }
    const std::int32_t spread = (reach + size - 1) / size;
    std::vector<std::uint8_t> near(marked.size(), 0);
    for (std::int32_t row = 0; row < down; ++row)
        for (std::int32_t column = 0; column < across; ++column)
            for (std::int32_t r = std::max(0, row - spread); r <= std::min(down - 1, row + spread); ++r)
                for (std::int32_t c = std::max(0, column - spread); c <= std::min(across - 1, column + spread); ++c)
                    if (marked[std::size_t(r) * across + c]) near[std::size_t(row) * across + column] = 1;
    return near;
}

// Mostly 0x10, with a few runs of 0x90 (the other side of 0x80) and of
// 0x11 (a difference that only 0xFF sees), some in the last column and row.
TilesCase Scattered(std::int32_t width, std::int32_t height, unsigned seed) {
    TilesCase tilesCase{"scattered " + std::to_string(seed), width, height,
                        std::vector<std::uint8_t>(std::size_t(width) * height, 0x10)};
    std::mt19937 generator(seed);
    const std::size_t pixels = tilesCase.mask.size();
    for (int k = 0; k < 3; ++k) {
        const std::size_t at = generator() % pixels;
        const std::uint8_t value = generator() % 2 ? 0x90 : 0x11;
        for (std::size_t run = at; run < std::min(pixels, at + 1 + generator() % 5); ++run) tilesCase.mask[run] = value;
    }
    return tilesCase;
}

// One odd byte alone: in the last column of a row, in the last row, in a
// tile's last column (its right neighbour in the next tile), or at the end.
TilesCase LoneByte(std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y, std::uint8_t value) {
    TilesCase tilesCase{"lone byte at " + std::to_string(x) + "," + std::to_string(y), width, height,
                        std::vector<std::uint8_t>(std::size_t(width) * height, 0x00)};
    tilesCase.mask[std::size_t(y) * width + x] = value;
    return tilesCase;
}

class OutlineTilesTest : public testing::TestWithParam<TilesCase> {};

TEST_P(OutlineTilesTest, BothCodesMarkTheDefinedTiles) {
    const TilesCase& tilesCase = GetParam();
    for (const std::uint8_t sideBits : {std::uint8_t(0xFF), std::uint8_t(0x80)}) {
        for (const std::int32_t reach : {1, 16, 17, 40}) {
            SCOPED_TRACE("side bits " + std::to_string(sideBits) + " reach " + std::to_string(reach));
            const std::vector<std::uint8_t> expected = DefinedNearTiles(tilesCase, sideBits, reach);
            OutlineTiles fast, plain;
            FindOutlineTiles(tilesCase.mask.data(), tilesCase.width, tilesCase.height, sideBits, reach, fast);
            FindOutlineTilesPortably(tilesCase.mask.data(), tilesCase.width, tilesCase.height, sideBits, reach, plain);
            EXPECT_EQ(fast.nearOutline, expected);
            EXPECT_EQ(plain.nearOutline, expected);
            EXPECT_EQ(fast.across, (tilesCase.width + kTileSide - 1) / kTileSide);
            EXPECT_EQ(fast.down, (tilesCase.height + kTileSide - 1) / kTileSide);
        }
    }
}

std::vector<TilesCase> Cases() {
    std::vector<TilesCase> cases;
    unsigned seed = 1;
    for (const std::int32_t width : {1, 15, 16, 17, 31, 32, 33, 100})
        for (const std::int32_t height : {1, 16, 17, 70}) cases.push_back(Scattered(width, height, seed++));
    cases.push_back(LoneByte(32, 20, 31, 5, 0x80));   // the last column: only its left neighbour sees it
    cases.push_back(LoneByte(32, 20, 31, 19, 0x01));  // the last byte of all
    cases.push_back(LoneByte(48, 40, 15, 33, 0xFF));  // a tile's last column
    cases.push_back(LoneByte(48, 40, 20, 39, 0x7F));  // the last row
    cases.push_back(LoneByte(40, 40, 16, 16, 0x01));  // a tile's first byte
    // Nothing marked, whole tiles (the last one's right neighbours are its
    // own bytes shifted) or not.
    cases.push_back(TilesCase{"uniform", 48, 21, std::vector<std::uint8_t>(48 * 21, 0xC3)});
    cases.push_back(TilesCase{"uniform", 37, 21, std::vector<std::uint8_t>(37 * 21, 0xC3)});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Masks, OutlineTilesTest, testing::ValuesIn(Cases()));

}  // namespace
