#include "feather/edge_feather.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "feather/outline_tiles.h"

namespace {

// The rounded mean of a window of n bytes, (sum + n / 2) / n, as a
// multiply by floor(2^k / n) + 1 and a shift by k: the quotient is exact
// while sum * (the multiplier's excess over 2^k / n) stays below 2^k, which
// for sums below 256 n holds with k = 32 up to n = 4096 and with k = 40 up
// to n = 65536. The multiplier fits 32 bits either way (n is at least 3),
// so the product fits 64; no branch, so the loops run on vectors.
struct WindowDivider {
    std::uint32_t half;
    std::uint64_t multiplier;
    std::uint32_t shift;

    explicit WindowDivider(std::int32_t radius) {
        const std::uint32_t windowSize = 2u * std::uint32_t(radius) + 1u;
        half = windowSize / 2;
        shift = windowSize <= 4096u ? 32u : 40u;
        multiplier = (std::uint64_t(1) << shift) / windowSize + 1u;
    }

    std::uint8_t Average(std::uint32_t sum) const {
        return static_cast<std::uint8_t>((std::uint64_t(sum + half) * multiplier) >> shift);
    }
};

// The horizontal window over columns [first, end) of one row.
void AverageAlongRow(const std::uint8_t* in, std::uint8_t* out, std::int32_t width, std::int32_t first,
                     std::int32_t end, std::int32_t radius, const WindowDivider& divider) {
    const std::int32_t last = width - 1;
    std::uint32_t sum = 0;
    for (std::int32_t k = first - radius; k <= first + radius; ++k) sum += in[std::clamp(k, 0, last)];
    for (std::int32_t j = first; j < end; ++j) {
        out[j] = divider.Average(sum);
        sum += in[std::min(j + radius + 1, last)];
        sum -= in[std::max(j - radius, 0)];
    }
}

// Row i of the row pass over the columns [first, end): the horizontal
// window where it holds two values, that is within radius of a change
// between neighbours (c, c + 1) with j - radius <= c < j + radius, and the
// source byte everywhere else.
void AverageAlongRowNearChanges(const std::uint8_t* in, std::uint8_t* out, std::int32_t width, std::int32_t first,
                                std::int32_t end, std::int32_t radius, const WindowDivider& divider) {
    const std::int32_t lastPair = std::min(end + radius - 1, width - 2);
    std::int32_t copied = first;  // out holds [first, copied)
    std::int32_t pending = -1, pendingEnd = -1;  // the run of columns still to average
    auto average = [&](std::int32_t from, std::int32_t to) {
        std::memcpy(out + copied, in + copied, std::size_t(from - copied));
        AverageAlongRow(in, out, width, from, to, radius, divider);
        copied = to;
    };
    std::int32_t c = std::max(first - radius, 0);
    while (c <= lastPair) {
        // Eight neighbour pairs at a time while they are all equal.
        if (c + 8 <= lastPair) {
            std::uint64_t here = 0, right = 0;
            std::memcpy(&here, in + c, 8);
            std::memcpy(&right, in + c + 1, 8);
            if (here == right) {
                c += 8;
                continue;
            }
        }
        if (in[c] != in[c + 1]) {
            const std::int32_t from = std::max(c - radius + 1, first);
            const std::int32_t to = std::min(c + radius + 1, end);
            if (from < to) {
                if (pending >= 0 && from <= pendingEnd) {
                    pendingEnd = std::max(pendingEnd, to);
                } else {
                    if (pending >= 0) average(pending, pendingEnd);
                    pending = from;
                    pendingEnd = to;
                }
            }
        }
        ++c;
    }
    if (pending >= 0) average(pending, pendingEnd);
    std::memcpy(out + copied, in + copied, std::size_t(end - copied));
}

// Adds kCount bytes of a row (or count, when kCount is 0) to the sums.
template <std::int32_t kCount>
void AddRowToSums(const std::uint8_t* __restrict in, std::uint32_t* __restrict sums, std::int32_t count) {
    const std::int32_t n = kCount > 0 ? kCount : count;
    for (std::int32_t j = 0; j < n; ++j) sums[j] += in[j];
}

// One row of the vertical window over kCount columns (or count, when kCount
// is 0): the fixed width of a whole tile lets the loop run on vectors.
template <std::int32_t kCount>
void AverageRowOfColumns(const std::uint8_t* __restrict entering, const std::uint8_t* __restrict leaving,
                         std::uint32_t* __restrict sums, std::uint8_t* __restrict out, std::int32_t count,
                         const WindowDivider& divider) {
    const std::int32_t n = kCount > 0 ? kCount : count;
    const std::uint32_t half = divider.half;
    const std::uint64_t multiplier = divider.multiplier;
    const std::uint32_t shift = divider.shift;
    for (std::int32_t j = 0; j < n; ++j) {
        out[j] = static_cast<std::uint8_t>((std::uint64_t(sums[j] + half) * multiplier) >> shift);
        sums[j] += entering[j];
        sums[j] -= leaving[j];
    }
}

// The vertical window over rows [first, end) of count columns; rowAt(i)
// gives the first of them in row i of the row pass's result, for any i
// (rows beyond the picture repeat its edge rows).
template <typename RowAt>
void AverageDownColumns(RowAt rowAt, std::uint8_t* target, std::uint32_t* sums, std::int32_t width,
                        std::int32_t left, std::int32_t count, std::int32_t first, std::int32_t end,
                        std::int32_t radius, const WindowDivider& divider) {
    std::fill(sums, sums + count, 0u);
    for (std::int32_t k = first - radius; k <= first + radius; ++k) {
        if (count == kOutlineTileSize) {
            AddRowToSums<kOutlineTileSize>(rowAt(k), sums, count);
        } else {
            AddRowToSums<0>(rowAt(k), sums, count);
        }
    }
    for (std::int32_t i = first; i < end; ++i) {
        std::uint8_t* out = target + std::size_t(i) * std::size_t(width) + left;
        if (count == kOutlineTileSize) {
            AverageRowOfColumns<kOutlineTileSize>(rowAt(i + radius + 1), rowAt(i - radius), sums, out, count, divider);
        } else {
            AverageRowOfColumns<0>(rowAt(i + radius + 1), rowAt(i - radius), sums, out, count, divider);
        }
    }
}

// Every pixel of both passes: the plain definition, for when the tile map
// cannot be had.
void FeatherEverywhere(const std::uint8_t* source, std::uint8_t* target, std::uint8_t* scratch,
                       std::uint32_t* columnSums, std::int32_t width, std::int32_t height, std::int32_t radius) {
    const WindowDivider divider(radius);
    for (std::int32_t i = 0; i < height; ++i) {
        const std::size_t at = std::size_t(i) * std::size_t(width);
        AverageAlongRow(source + at, scratch + at, width, 0, width, radius, divider);
    }
    auto rowAt = [&](std::int32_t i) {
        return scratch + std::size_t(std::clamp(i, 0, height - 1)) * std::size_t(width);
    };
    AverageDownColumns(rowAt, target, columnSums, width, 0, width, 0, height, radius, divider);
}

}  // namespace

std::int32_t FeatherRadius(double softEdge, std::int32_t width, std::int32_t height) {
    if (!(softEdge > 0.0)) return 0;
    const double clamped = std::min(softEdge, kLargestSoftEdge);
    return static_cast<std::int32_t>(clamped * double(std::min(width, height)) / 2.0);
}

// A pixel whose whole square window holds one value keeps it through both
// passes, so only the tiles near the outline are averaged and the others
// are copies.
void FeatherMask(const std::uint8_t* source, std::uint8_t* target, std::uint8_t* scratch,
                 std::uint32_t* columnSums, std::int32_t width, std::int32_t height, std::int32_t radius) {
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    if (radius <= 0) {
        std::memcpy(target, source, pixels);
        return;
    }
    OutlineTiles tiles;
    try {
        FindOutlineTiles(source, width, height, 0xFF, radius, tiles);
    } catch (const std::bad_alloc&) {
        FeatherEverywhere(source, target, scratch, columnSums, width, height, radius);
        return;
    }
    const WindowDivider divider(radius);
    const std::int32_t size = kOutlineTileSize;
    CopyFarTiles(tiles, source, target, width, height);
    // The row pass writes only the near tiles of scratch. Elsewhere it would
    // give the source bytes, so above and below a run of near tiles the
    // column pass reads the source.
    for (std::int32_t tileRow = 0; tileRow < tiles.down; ++tileRow) {
        const std::int32_t rowEnd = std::min(height, (tileRow + 1) * size);
        ForEachNearRun(tiles.nearOutline.data() + std::size_t(tileRow) * tiles.across, tiles.across, 1,
                       [&](std::int32_t first, std::int32_t end) {
                           const std::int32_t left = first * size, right = std::min(width, end * size);
                           for (std::int32_t i = tileRow * size; i < rowEnd; ++i) {
                               const std::size_t at = std::size_t(i) * std::size_t(width);
                               AverageAlongRowNearChanges(source + at, scratch + at, width, left, right, radius,
                                                          divider);
                           }
                       });
    }
    for (std::int32_t tileColumn = 0; tileColumn < tiles.across; ++tileColumn) {
        const std::int32_t left = tileColumn * size, right = std::min(width, left + size);
        const std::uint8_t* nearInColumn = tiles.nearOutline.data() + tileColumn;
        auto rowAt = [&](std::int32_t i) {
            const std::int32_t row = std::clamp(i, 0, height - 1);
            const bool nearRow = nearInColumn[std::size_t(row / size) * std::size_t(tiles.across)] != 0;
            return (nearRow ? scratch : source) + std::size_t(row) * std::size_t(width) + left;
        };
        ForEachNearRun(nearInColumn, tiles.down, tiles.across, [&](std::int32_t first, std::int32_t end) {
            AverageDownColumns(rowAt, target, columnSums, width, left, right - left, first * size,
                               std::min(height, end * size), radius, divider);
        });
    }
}
