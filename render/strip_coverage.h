// A band's entries in the coverage map, from its rows' runs and its tiles'
// verdicts.
#pragma once

#include <cstdint>

#include "render/mask_coverage.h"
#include "render/mask_strip.h"
#include "render/row_runs.h"
#include "render/tile_verdict.h"

// Where each tile of the band stands when a coverage map is kept: the value
// of a tile that holds one value throughout, else kTileWritten. A tile
// holds one value when every row's run of that value spans it, or when it
// was judged wholly inside or outside; both are sure, so they never
// disagree. Any other tile is written whole.
inline void CoverBandStrip(const StripColumns& columns, const BandRows& band, const RowRuns* runs,
                           const TileVerdict* verdicts, std::int32_t tileCount, std::uint8_t insideValue,
                           std::uint8_t outsideValue, std::uint8_t* coverageTiles) {
    std::int32_t outsideLeftEnd = runs[0].outsideLeftEnd, outsideRightStart = runs[0].outsideRightStart;
    std::int32_t insideStart = runs[0].insideStart, insideEnd = runs[0].insideEnd;
    for (std::int32_t r = 1; r < band.count; ++r) {
        if (runs[r].outsideLeftEnd < outsideLeftEnd) outsideLeftEnd = runs[r].outsideLeftEnd;
        if (runs[r].outsideRightStart > outsideRightStart) outsideRightStart = runs[r].outsideRightStart;
        if (runs[r].insideStart > insideStart) insideStart = runs[r].insideStart;
        if (runs[r].insideEnd < insideEnd) insideEnd = runs[r].insideEnd;
    }
    for (std::int32_t tile = 0; tile < tileCount; ++tile) {
        const std::int32_t from = columns.first + tile * kTileSide;
        const std::int32_t to = from + kTileSide < columns.end ? from + kTileSide : columns.end;
        std::uint8_t entry = kTileWritten;
        if (to <= outsideLeftEnd || from >= outsideRightStart || verdicts[tile] == TileVerdict::Outside)
            entry = outsideValue;
        else if ((from >= insideStart && to <= insideEnd) || verdicts[tile] == TileVerdict::Inside)
            entry = insideValue;
        coverageTiles[tile] = entry;
    }
}
