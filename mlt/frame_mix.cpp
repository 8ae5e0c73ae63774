#include "mlt/frame_mix.h"

#include <cstddef>
#include <cstring>

#include "mlt/mix_kernels.h"
#include "tiles/tile_grid.h"

namespace {

constexpr std::size_t kRgbaBytes = 4;
constexpr std::size_t kYuv422Bytes = 2;

inline bool FullWeight(std::uint8_t weight) { return weight == 0x00 || weight == 0xFF; }

// Pixels mixed in one flat loop of fixed length: a tile's width, so that the
// few tiles of a row that the outline crosses are mixed on vectors too.
constexpr std::size_t kMixPixels = kTileSide;
static_assert(kChunkPixels % kMixPixels == 0, "a chunk is whole mixing steps");

// count bytes, all under one full weight: kept or copied.
void KeepOrCopy(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming, std::size_t count,
                std::uint8_t weight) {
    if (weight == 0x00) std::memcpy(outgoing, incoming, count);
}

// Walks pixels [from, to) of a row in chunks: runs of whole chunks of one
// full weight go to KeepOrCopy, every other chunk to mixChunk(first pixel),
// and the pixels after the last whole chunk to mixRest(first pixel, end).
template <typename MixChunk, typename MixRest>
void WalkRange(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming,
               const std::uint8_t* __restrict weights, std::int32_t from, std::int32_t to, std::size_t pixelBytes,
               MixChunk mixChunk, MixRest mixRest) {
    const std::int32_t chunkedEnd = to - (to - from) % kChunkPixels;
    std::int32_t at = from;
    while (at < chunkedEnd) {
        const std::uint8_t weight = weights[at];
        if (!FullWeight(weight) || !ChunkAllOf(weights + at, weight)) {
            mixChunk(at);
            at += kChunkPixels;
            continue;
        }
        std::int32_t end = at + kChunkPixels;
        while (end < chunkedEnd && ChunkAllOf(weights + end, weight)) end += kChunkPixels;
        KeepOrCopy(outgoing + at * pixelBytes, incoming + at * pixelBytes, std::size_t(end - at) * pixelBytes, weight);
        at = end;
    }
    if (at < to) mixRest(at, to);
}

// A run of tiles of one coverage entry along a row, in pixels.
struct TileRun {
    std::int32_t from;
    std::int32_t to;
    std::uint8_t entry;
};

constexpr std::int32_t kLargestTilesAcross = TilesCovering(kLargestMixWidth);

// The runs of one row of coverage entries; returns their count. All sixteen
// picture rows of a row of tiles share them.
std::int32_t TileRunsOf(const std::uint8_t* tiles, std::int32_t width, TileRun* runs) {
    std::int32_t count = 0;
    ForEachTileRun(tiles, TilesCovering(width), 1, [&](std::int32_t first, std::int32_t end, std::uint8_t entry) {
        runs[count++] = TileRun{first * kTileSide, end * kTileSide < width ? end * kTileSide : width, entry};
    });
    return count;
}

// One row of width pixels: the whole row through mixRange(from, to), or,
// given its row of tiles' runs, runs of one value kept or copied whole and
// runs of written tiles through mixRange. Tiles start on even pixels, so no
// 4:2:2 pair straddles two of them.
template <typename MixRange>
void MixRow(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming, const TileRun* runs,
            std::int32_t runCount, std::int32_t width, std::size_t pixelBytes, MixRange mixRange) {
    if (runs == nullptr) {
        mixRange(0, width);
        return;
    }
    for (std::int32_t k = 0; k < runCount; ++k) {
        const TileRun& run = runs[k];
        if (run.entry == kTileWritten) {
            mixRange(run.from, run.to);
        } else {
            KeepOrCopy(outgoing + run.from * pixelBytes, incoming + run.from * pixelBytes,
                       std::size_t(run.to - run.from) * pixelBytes, run.entry);
        }
    }
}

static_assert(kTileSide % 2 == 0, "a tile holds whole 4:2:2 pairs");

// count pixels of RGBA under their own weights, their weights first spread
// to every byte of their pixel, kMixPixels at a time.
void MixRgbaPixels(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming,
                   const std::uint8_t* __restrict weights, std::size_t count) {
    std::size_t pixel = 0;
    for (; pixel + kMixPixels <= count; pixel += kMixPixels) {
        std::uint8_t spread[kMixPixels * kRgbaBytes];
        for (std::size_t p = 0; p < kMixPixels; ++p) {
            const std::uint32_t four = weights[pixel + p] * 0x01010101u;
            std::memcpy(spread + p * kRgbaBytes, &four, kRgbaBytes);
        }
        std::uint8_t* out = outgoing + pixel * kRgbaBytes;
        const std::uint8_t* in = incoming + pixel * kRgbaBytes;
        for (std::size_t k = 0; k < kMixPixels * kRgbaBytes; ++k) out[k] = MixByte(out[k], in[k], spread[k]);
    }
    for (std::size_t k = pixel * kRgbaBytes; k < count * kRgbaBytes; ++k)
        outgoing[k] = MixByte(outgoing[k], incoming[k], weights[k / kRgbaBytes]);
}

// Pixels [from, to) of an RGBA row, in chunks.
void MixRgbaRange(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming,
                  const std::uint8_t* __restrict weights, std::int32_t from, std::int32_t to) {
    WalkRange(
        outgoing, incoming, weights, from, to, kRgbaBytes,
        [&](std::int32_t at) {
            MixRgbaPixels(outgoing + at * kRgbaBytes, incoming + at * kRgbaBytes, weights + at, kChunkPixels);
        },
        [&](std::int32_t at, std::int32_t end) {
            MixRgbaPixels(outgoing + at * kRgbaBytes, incoming + at * kRgbaBytes, weights + at, std::size_t(end - at));
        });
}

void MixRgbaRow(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming,
                const std::uint8_t* __restrict weights, const TileRun* runs, std::int32_t runCount,
                std::int32_t width) {
    MixRow(outgoing, incoming, runs, runCount, width, kRgbaBytes,
           [&](std::int32_t from, std::int32_t to) { MixRgbaRange(outgoing, incoming, weights, from, to); });
}

static_assert(kPairBytes == 2 * kYuv422Bytes);

// pairs whole 4:2:2 pairs under their own weights, eight at a time, and
// the rest spread to their bytes one by one.
void MixYuv422Pairs(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming,
                    const std::uint8_t* __restrict weights, std::size_t pairs) {
    static_assert(kStepPairs == kMixPixels / 2, "a step of pairs is one mixing step of pixels");
    std::size_t pair = 0;
    for (; pair + kStepPairs <= pairs; pair += kStepPairs)
        MixEightPairs(outgoing + pair * kPairBytes, incoming + pair * kPairBytes, weights + 2 * pair);
    for (; pair < pairs; ++pair) {
        std::uint8_t spread[kPairBytes];
        SpreadPair(weights + 2 * pair, spread);
        std::uint8_t* out = outgoing + pair * kPairBytes;
        const std::uint8_t* in = incoming + pair * kPairBytes;
        for (std::size_t k = 0; k < kPairBytes; ++k) out[k] = MixByte(out[k], in[k], spread[k]);
    }
}

// Pixels [from, to) of a 4:2:2 row of width pixels, in chunks; the lone last
// pixel of an odd width takes its own weight for both its bytes.
void MixYuv422Range(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming,
                    const std::uint8_t* __restrict weights, std::int32_t from, std::int32_t to, std::int32_t width) {
    WalkRange(
        outgoing, incoming, weights, from, to, kYuv422Bytes,
        [&](std::int32_t at) {
            MixYuv422Pairs(outgoing + at * kYuv422Bytes, incoming + at * kYuv422Bytes, weights + at,
                           std::size_t(kChunkPixels) / 2);
        },
        [&](std::int32_t at, std::int32_t end) {
            MixYuv422Pairs(outgoing + at * kYuv422Bytes, incoming + at * kYuv422Bytes, weights + at,
                           std::size_t(end - at) / 2);
            if (end == width && width % 2 != 0) {
                const std::int32_t last = width - 1;
                std::uint8_t* out = outgoing + last * kYuv422Bytes;
                const std::uint8_t* in = incoming + last * kYuv422Bytes;
                out[0] = MixByte(out[0], in[0], weights[last]);
                out[1] = MixByte(out[1], in[1], weights[last]);
            }
        });
}

void MixYuv422Row(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming,
                  const std::uint8_t* __restrict weights, const TileRun* runs, std::int32_t runCount,
                  std::int32_t width) {
    MixRow(outgoing, incoming, runs, runCount, width, kYuv422Bytes,
           [&](std::int32_t from, std::int32_t to) { MixYuv422Range(outgoing, incoming, weights, from, to, width); });
}

// Calls mixRow(picture row, mask row, its tile runs or null, their count)
// for the band's picture rows from the bottom up, the order in which their
// mask rows lie in memory, so that the mask is read forwards; the runs are
// found once for each row of tiles.
template <typename MixPictureRow>
void ForEachRowOfBand(const MixBand& band, MixPictureRow mixRow) {
    TileRun runs[kLargestTilesAcross];
    std::int32_t runCount = 0;
    std::int32_t runsTileRow = -1;
    for (std::int32_t r = band.endRow - 1; r >= band.firstRow; --r) {
        const std::int32_t maskRow = band.height - 1 - r;
        const std::uint8_t* weights = band.mask + std::size_t(maskRow) * std::size_t(band.width);
        if (band.coverage.tiles == nullptr) {
            mixRow(r, weights, nullptr, 0);
            continue;
        }
        if (maskRow / kTileSide != runsTileRow) {
            runsTileRow = maskRow / kTileSide;
            runCount = TileRunsOf(
                band.coverage.tiles + std::size_t(runsTileRow) * std::size_t(band.coverage.tilesAcross), band.width,
                runs);
        }
        mixRow(r, weights, runs, runCount);
    }
}

}  // namespace

void MixRgbaBand(const MixBand& band) {
    const std::size_t rowBytes = std::size_t(band.width) * kRgbaBytes;
    ForEachRowOfBand(band, [&](std::int32_t r, const std::uint8_t* weights, const TileRun* runs, std::int32_t count) {
        MixRgbaRow(band.outgoing + r * rowBytes, band.incoming + r * rowBytes, weights, runs, count, band.width);
    });
}

void MixYuv422Band(const MixBand& band) {
    const std::size_t rowBytes = std::size_t(band.width) * kYuv422Bytes;
    ForEachRowOfBand(band, [&](std::int32_t r, const std::uint8_t* weights, const TileRun* runs, std::int32_t count) {
        MixYuv422Row(band.outgoing + r * rowBytes, band.incoming + r * rowBytes, weights, runs, count, band.width);
    });
}
