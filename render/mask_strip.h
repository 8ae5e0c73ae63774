// The geometry the strip writer works on: a strip of a mask's columns with
// their x, and a band of up to kTileSide rows with their y.
#pragma once

#include <cstdint>

#include "tiles/tile_grid.h"

// Columns per strip: the kernels keep the x of a strip's columns in a table
// on the stack and write every row of the frame strip by strip. Rows up to
// 2K wide are one strip, so each row's runs are found once.
constexpr std::int32_t kStripColumns = 2048;
constexpr std::int32_t kStripTiles = kStripColumns / kTileSide;

// The single-precision x of a strip's columns, non-decreasing.
struct StripColumns {
    const float* x;  // x[j - first] for first <= j < end
    std::int32_t first;
    std::int32_t end;
    std::int32_t centre;  // the first column with x >= 0, or end
};

// Up to kTileSide rows: their y and y*y in single precision, non-decreasing
// in y, and where their bytes start.
struct BandRows {
    std::int32_t count;
    std::int32_t firstRow;
    float y[kTileSide];
    float ySquared[kTileSide];
    float nearestSquare;  // the least and the greatest of ySquared
    float farthestSquare;
    std::uint8_t* bytes[kTileSide];
};
