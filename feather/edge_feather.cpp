#include "feather/edge_feather.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "feather/outline_tiles.h"

#if defined(__SSE2__)
#include "feather/narrow_window_sse2.h"
constexpr bool kNarrowVectors = true;
#else
constexpr bool kNarrowVectors = false;
#endif

namespace {

// The rounded mean of a window of n bytes, (sum + n / 2) / n, as a
// multiply by floor(2^k / n) + 1 and a shift by k: the quotient is exact
// while sum * (the multiplier's excess over 2^k / n) stays below 2^k, which
// for sums below 256 n holds with k = 32 up to n = 4096 and with k = 40 up
// to n = 65536. The multiplier fits 32 bits either way (n is at least 3),
// so the product fits 64; no branch, so the loops run on vectors.
struct WideWindow {
    using Sum = std::uint32_t;
    std::uint32_t half;
    std::uint64_t multiplier;
    std::uint32_t shift;

    explicit WideWindow(std::int32_t radius) {
        const std::uint32_t windowSize = 2u * std::uint32_t(radius) + 1u;
        half = windowSize / 2;
        shift = windowSize <= 4096u ? 32u : 40u;
        multiplier = (std::uint64_t(1) << shift) / windowSize + 1u;
    }

    std::uint8_t Average(Sum sum) const {
        return static_cast<std::uint8_t>((std::uint64_t(sum + half) * multiplier) >> shift);
    }
};

// The same for windows up to kLargestNarrowRadius, whose sums and half fit
// 16 bits (255 x 255 + 127 < 2^16), so that a vector holds eight of them:
// x = sum + n / 2 times floor(2^16 / n), shifted by 16, is the quotient or
// one less (it errs by less than x / 2^16 < 1), and the remainder tells
// which.
constexpr std::int32_t kLargestNarrowRadius = 127;

struct NarrowWindow {
    using Sum = std::uint16_t;
    std::uint16_t half;
    std::uint16_t windowSize;
    std::uint16_t reciprocal;

    explicit NarrowWindow(std::int32_t radius)
        : half(std::uint16_t(radius)),
          windowSize(std::uint16_t(2 * radius + 1)),
          reciprocal(std::uint16_t(65536u / std::uint32_t(2 * radius + 1))) {}

    std::uint8_t Average(Sum sum) const {
        const std::uint16_t x = std::uint16_t(sum + half);
        const std::uint16_t guess = std::uint16_t((std::uint32_t(x) * reciprocal) >> 16);
        const std::uint16_t rest = std::uint16_t(x - guess * windowSize);
        return static_cast<std::uint8_t>(guess + (rest >= windowSize ? 1 : 0));
    }
};

// out[j] = the mean of the window whose sum is entering[j] - leaving[j],
// for kCount values (or count, when kCount is 0): a whole tile's width is
// fixed, so the loop runs on vectors.
template <std::int32_t kCount, typename Window>
void AverageDifferences(const typename Window::Sum* __restrict entering, const typename Window::Sum* __restrict leaving,
                        std::uint8_t* __restrict out, std::int32_t count, const Window window) {
    using Sum = typename Window::Sum;
    const std::int32_t n = kCount > 0 ? kCount : count;
    for (std::int32_t j = 0; j < n; ++j) out[j] = window.Average(Sum(entering[j] - leaving[j]));
}

// The horizontal window over columns [first, end) of one row, as
// differences of running sums over the bytes first - radius ... end +
// radius (the row's border repeated); prefix holds end - first + 2 radius
// + 2 sums. Narrow sums wrap, but their differences, the window sums, fit.
// kVectors: narrow windows by SSE2.
template <bool kVectors, typename Window>
void AverageAlongRow(const std::uint8_t* in, std::uint8_t* out, std::int32_t width, std::int32_t first,
                     std::int32_t end, std::int32_t radius, const Window& window, typename Window::Sum* prefix) {
    using Sum = typename Window::Sum;
    const std::int32_t stop = end + radius;  // the last byte summed
    Sum running = 0;
    Sum* next = prefix;
    *next++ = 0;
    std::int32_t k = first - radius;
    for (; k < 0 && k <= stop; ++k) *next++ = running = Sum(running + in[0]);
    const std::int32_t inside = std::min(stop, width - 1);
#if defined(__SSE2__)
    if constexpr (kVectors) {
        if (k <= inside) {
            running = RunningSums(in + k, inside + 1 - k, running, next);
            next += inside + 1 - k;
            k = inside + 1;
        }
    }
#endif
    for (; k <= inside; ++k) *next++ = running = Sum(running + in[k]);
    for (; k <= stop; ++k) *next++ = running = Sum(running + in[width - 1]);
    const Sum* entering = prefix + 2 * radius + 1;
    const Sum* leaving = prefix;
    std::int32_t j = first;
#if defined(__SSE2__)
    if constexpr (kVectors) {
        const NarrowVectors vectors = NarrowVectorsFor(radius);
        for (; j + kTileSide <= end; j += kTileSide) {
            AverageSixteenDifferences(entering + (j - first), leaving + (j - first), out + j, vectors);
        }
    }
#endif
    for (; j + kTileSide <= end; j += kTileSide) {
        AverageDifferences<kTileSide>(entering + (j - first), leaving + (j - first), out + j, 0, window);
    }
    AverageDifferences<0>(entering + (j - first), leaving + (j - first), out + j, end - j, window);
}

// The first neighbour pair (c, c + 1) that differs with from <= c <= last,
// eight pairs a step while they are equal; last + 1 when none does.
std::int32_t FirstChange(const std::uint8_t* in, std::int32_t from, std::int32_t last) {
    std::int32_t c = from;
    for (; c + 7 <= last; c += 8) {
        std::uint64_t here = 0, right = 0;
        std::memcpy(&here, in + c, 8);
        std::memcpy(&right, in + c + 1, 8);
        if (here != right) break;
    }
    while (c <= last && in[c] == in[c + 1]) ++c;
    return std::min(c, last + 1);
}

// The last such pair with from <= c <= last; from - 1 when none.
std::int32_t LastChange(const std::uint8_t* in, std::int32_t from, std::int32_t last) {
    std::int32_t c = last;
    for (; c - 7 >= from; c -= 8) {
        std::uint64_t here = 0, right = 0;
        std::memcpy(&here, in + c - 7, 8);
        std::memcpy(&right, in + c - 6, 8);
        if (here != right) break;
    }
    while (c >= from && in[c] == in[c + 1]) --c;
    return std::max(c, from - 1);
}

// Row i of the row pass over a run of near tiles, columns [first, end):
// the horizontal window between the first and the last column whose window
// holds a change between neighbours, and the source bytes outside, where
// each window holds one value. The window of column j holds the pairs (c,
// c + 1) with j - radius <= c < j + radius, but those with c outside the
// run never differ: c's tile, within reach of the run, would be marked,
// and then the far tile beside the run would be near.
template <bool kVectors, typename Window>
void AverageAlongRowNearChanges(const std::uint8_t* in, std::uint8_t* out, std::int32_t width, std::int32_t first,
                                std::int32_t end, std::int32_t radius, const Window& window,
                                typename Window::Sum* prefix) {
    const std::int32_t from = first;
    const std::int32_t last = std::min(end, width - 1) - 1;
    const std::int32_t firstChange = FirstChange(in, from, last);
    std::int32_t averageFrom = end, averageEnd = end;
    if (firstChange <= last) {
        averageFrom = std::max(firstChange - radius + 1, first);
        averageEnd = std::min(LastChange(in, firstChange, last) + radius + 1, end);
    }
    if (averageFrom >= averageEnd) {
        std::memcpy(out + first, in + first, std::size_t(end - first));
        return;
    }
    std::memcpy(out + first, in + first, std::size_t(averageFrom - first));
    AverageAlongRow<kVectors>(in, out, width, averageFrom, averageEnd, radius, window, prefix);
    std::memcpy(out + averageEnd, in + averageEnd, std::size_t(end - averageEnd));
}

// Adds kCount bytes of a row (or count, when kCount is 0) to the sums.
template <std::int32_t kCount, typename Sum>
void AddRowToSums(const std::uint8_t* __restrict in, Sum* __restrict sums, std::int32_t count) {
    const std::int32_t n = kCount > 0 ? kCount : count;
    for (std::int32_t j = 0; j < n; ++j) sums[j] = Sum(sums[j] + in[j]);
}

// One row of the vertical window over kCount columns (or count, when kCount
// is 0): the fixed width of a whole tile lets the loop run on vectors.
template <std::int32_t kCount, typename Window>
void AverageRowOfColumns(const std::uint8_t* __restrict entering, const std::uint8_t* __restrict leaving,
                         typename Window::Sum* __restrict sums, std::uint8_t* __restrict out, std::int32_t count,
                         const Window window) {
    using Sum = typename Window::Sum;
    const std::int32_t n = kCount > 0 ? kCount : count;
    for (std::int32_t j = 0; j < n; ++j) {
        out[j] = window.Average(sums[j]);
        sums[j] = Sum(sums[j] + entering[j] - leaving[j]);
    }
}

// The vertical window over rows [first, end) of count columns; rowAt(i)
// gives the first of them in row i of the row pass's result, for any i
// (rows beyond the picture repeat its edge rows). Where first > 0, rows
// first - radius ... first + radius - 1 must all hold the bytes of row
// first - 1, as they do below a far tile; at the top they repeat row 0.
template <typename Window, typename RowAt>
void AverageDownColumns(RowAt rowAt, std::uint8_t* target, typename Window::Sum* sums, std::int32_t width,
                        std::int32_t left, std::int32_t count, std::int32_t first, std::int32_t end,
                        std::int32_t radius, const Window& window) {
    using Sum = typename Window::Sum;
    const std::int32_t repeated = first > 0 ? 2 * radius : radius;
    const std::uint8_t* above = rowAt(first - 1);
    for (std::int32_t j = 0; j < count; ++j) sums[j] = Sum(repeated * above[j]);
    for (std::int32_t k = first + repeated - radius; k <= first + radius; ++k) {
        if (count == kTileSide) {
            AddRowToSums<kTileSide>(rowAt(k), sums, count);
        } else {
            AddRowToSums<0>(rowAt(k), sums, count);
        }
    }
    for (std::int32_t i = first; i < end; ++i) {
        std::uint8_t* out = target + std::size_t(i) * std::size_t(width) + left;
        if (count == kTileSide) {
            AverageRowOfColumns<kTileSide>(rowAt(i + radius + 1), rowAt(i - radius), sums, out, count, window);
        } else {
            AverageRowOfColumns<0>(rowAt(i + radius + 1), rowAt(i - radius), sums, out, count, window);
        }
    }
}

// The row pass in the near tiles, then the column pass down each run of
// them. Below a far tile, the first radius rows of the run hold, in each
// column, the byte of the row just above it: every square window about a
// pixel of a far tile holds one value, and the row pass's windows of those
// rows lie in it. So the run's first window sum is 2 radius times that
// byte plus row first + radius; at the picture's top the rows above repeat
// row 0.
template <typename Window, bool kVectors>
void FeatherNearTiles(const OutlineTiles& tiles, const std::uint8_t* source, std::uint8_t* target,
                      std::uint8_t* scratch, typename Window::Sum* prefix, std::int32_t width, std::int32_t height,
                      std::int32_t radius) {
    const Window window(radius);
    // The row pass writes only the near tiles of scratch. Elsewhere it would
    // give the source bytes, so above and below a run of near tiles the
    // column pass reads the source.
    for (std::int32_t tileRow = 0; tileRow < tiles.down; ++tileRow) {
        const std::int32_t rowEnd = std::min(height, (tileRow + 1) * kTileSide);
        ForEachNearRun(tiles.nearOutline.data() + std::size_t(tileRow) * tiles.across, tiles.across, 1,
                       [&](std::int32_t first, std::int32_t end) {
                           const std::int32_t left = first * kTileSide, right = std::min(width, end * kTileSide);
                           for (std::int32_t i = tileRow * kTileSide; i < rowEnd; ++i) {
                               const std::size_t at = std::size_t(i) * std::size_t(width);
                               AverageAlongRowNearChanges<kVectors>(source + at, scratch + at, width, left, right,
                                                                    radius, window, prefix);
                           }
                       });
    }
    typename Window::Sum sums[kTileSide];
    for (std::int32_t tileColumn = 0; tileColumn < tiles.across; ++tileColumn) {
        const std::int32_t left = tileColumn * kTileSide, count = std::min(width, left + kTileSide) - left;
        const std::uint8_t* nearInColumn = tiles.nearOutline.data() + tileColumn;
        auto rowAt = [&](std::int32_t i) {
            const std::int32_t row = std::clamp(i, 0, height - 1);
            const bool nearRow = nearInColumn[std::size_t(row / kTileSide) * std::size_t(tiles.across)] != 0;
            return (nearRow ? scratch : source) + std::size_t(row) * std::size_t(width) + left;
        };
        ForEachNearRun(nearInColumn, tiles.down, tiles.across, [&](std::int32_t firstTile, std::int32_t endTile) {
            const std::int32_t first = firstTile * kTileSide, end = std::min(height, endTile * kTileSide);
#if defined(__SSE2__)
            if constexpr (kVectors) {
                if (count == kTileSide) {
                    AverageDownSixteenColumns(rowAt, target + left, std::size_t(width), first, end, radius,
                                              first > 0 ? 2 * radius : radius, NarrowVectorsFor(radius));
                    return;
                }
            }
#endif
            AverageDownColumns(rowAt, target, sums, width, left, count, first, end, radius, window);
        });
    }
}

// The plain row pass over a whole row, one running sum.
void AverageWholeRow(const std::uint8_t* in, std::uint8_t* out, std::int32_t width, std::int32_t radius,
                     const WideWindow& window) {
    const std::int32_t last = width - 1;
    std::uint32_t sum = 0;
    for (std::int32_t k = -radius; k <= radius; ++k) sum += in[std::clamp(k, 0, last)];
    for (std::int32_t j = 0; j < width; ++j) {
        out[j] = window.Average(sum);
        sum += in[std::min(j + radius + 1, last)];
        sum -= in[std::max(j - radius, 0)];
    }
}

}  // namespace

std::int32_t FeatherRadius(double softEdge, std::int32_t width, std::int32_t height) {
    if (!(softEdge > 0.0)) return 0;
    const double clamped = std::min(softEdge, kLargestSoftEdge);
    return static_cast<std::int32_t>(clamped * double(std::min(width, height)) / 2.0);
}

// Both passes read the source only before the column pass writes, and the
// column pass reads it only in rows it never writes.
void FeatherEverywhere(const std::uint8_t* source, std::uint8_t* target, std::uint8_t* scratch,
                       std::uint32_t* columnSums, std::int32_t width, std::int32_t height, std::int32_t radius) {
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    if (radius <= 0) {
        if (target != source) std::memcpy(target, source, pixels);
        return;
    }
    const WideWindow window(radius);
    for (std::int32_t i = 0; i < height; ++i) {
        const std::size_t at = std::size_t(i) * std::size_t(width);
        AverageWholeRow(source + at, scratch + at, width, radius, window);
    }
    auto rowAt = [&](std::int32_t i) {
        return scratch + std::size_t(std::clamp(i, 0, height - 1)) * std::size_t(width);
    };
    AverageDownColumns(rowAt, target, columnSums, width, 0, width, 0, height, radius, window);
}

namespace {

// The running sums of one row, as wide as the row and its window.
void ReservePrefix(std::int32_t width, std::int32_t radius, std::vector<std::uint16_t>& narrowPrefix,
                   std::vector<std::uint32_t>& widePrefix) {
    const std::size_t prefixLength = std::size_t(width) + 2 * std::size_t(radius) + 2;
    (radius <= kLargestNarrowRadius ? narrowPrefix.resize(prefixLength) : widePrefix.resize(prefixLength));
}

template <bool kVectors>
void FeatherOnTiles(const OutlineTiles& tiles, const std::uint8_t* source, std::uint8_t* target, std::uint8_t* scratch,
                    std::int32_t width, std::int32_t height, std::int32_t radius,
                    std::vector<std::uint16_t>& narrowPrefix, std::vector<std::uint32_t>& widePrefix) {
    if (radius <= kLargestNarrowRadius) {
        FeatherNearTiles<NarrowWindow, kVectors>(tiles, source, target, scratch, narrowPrefix.data(), width, height,
                                                 radius);
    } else {
        FeatherNearTiles<WideWindow, false>(tiles, source, target, scratch, widePrefix.data(), width, height, radius);
    }
}

// A pixel whose whole square window holds one value keeps it through both
// passes, so only the tiles near the outline are averaged and the others
// are copies, or left as they are in place: both passes read the source
// only in tiles that the column pass does not write.
template <bool kVectors>
void FeatherMaskVectorsIf(const std::uint8_t* source, std::uint8_t* target, std::uint8_t* scratch,
                          std::uint32_t* columnSums, std::int32_t width, std::int32_t height, std::int32_t radius) {
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    if (radius <= 0) {
        if (target != source) std::memcpy(target, source, pixels);
        return;
    }
    OutlineTiles tiles;
    std::vector<std::uint16_t> narrowPrefix;
    std::vector<std::uint32_t> widePrefix;
    try {
        if constexpr (kVectors) {
            FindOutlineTiles(source, width, height, 0xFF, radius, tiles);
        } else {
            FindOutlineTilesPortably(source, width, height, 0xFF, radius, tiles);
        }
        ReservePrefix(width, radius, narrowPrefix, widePrefix);
    } catch (const std::bad_alloc&) {
        FeatherEverywhere(source, target, scratch, columnSums, width, height, radius);
        return;
    }
    if (target != source) CopyFarTiles(tiles, source, target, width, height);
    FeatherOnTiles<kVectors>(tiles, source, target, scratch, width, height, radius, narrowPrefix, widePrefix);
}

}  // namespace

void FeatherMask(const std::uint8_t* source, std::uint8_t* target, std::uint8_t* scratch, std::uint32_t* columnSums,
                 std::int32_t width, std::int32_t height, std::int32_t radius) {
    FeatherMaskVectorsIf<kNarrowVectors>(source, target, scratch, columnSums, width, height, radius);
}

void FeatherMaskOnTiles(std::uint8_t* mask, std::uint8_t* scratch, std::int32_t width, std::int32_t height,
                        std::int32_t radius, const OutlineTiles& tiles) {
    if (radius <= 0) return;
    std::vector<std::uint16_t> narrowPrefix;
    std::vector<std::uint32_t> widePrefix;
    ReservePrefix(width, radius, narrowPrefix, widePrefix);
    FeatherOnTiles<kNarrowVectors>(tiles, mask, mask, scratch, width, height, radius, narrowPrefix, widePrefix);
}

void FeatherMaskPortably(const std::uint8_t* source, std::uint8_t* target, std::uint8_t* scratch,
                         std::uint32_t* columnSums, std::int32_t width, std::int32_t height, std::int32_t radius) {
    FeatherMaskVectorsIf<false>(source, target, scratch, columnSums, width, height, radius);
}
