#include "mlt/frame_mix.h"

#include <cstddef>
#include <cstring>

#include "tiles/tile_grid.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kRgbaBytes = 4;
constexpr std::size_t kYuv422Bytes = 2;

// (outgoing * weight + incoming * (255 - weight) + 127) / 255: the sum is at
// most 65152, and for every x up to there x / 255 is (x + 1 + x / 256) / 256,
// so the whole mix stays in 16 bits and runs on vectors. Weight 0xFF gives
// the outgoing byte and 0x00 the incoming one exactly, so a mixed chunk may
// hold full weights too.
inline std::uint8_t MixByte(std::uint32_t outgoing, std::uint32_t incoming, std::uint32_t weight) {
    const std::uint16_t sum = static_cast<std::uint16_t>(outgoing * weight + incoming * (255u - weight) + 127u);
    return static_cast<std::uint8_t>((sum + 1u + (sum >> 8)) >> 8);
}

inline bool FullWeight(std::uint8_t weight) { return weight == 0x00 || weight == 0xFF; }

// A row is taken in chunks of this many pixels (an even count, so 4:2:2
// pairs stay whole): a chunk whose weights are all one full weight is kept
// or copied, with its neighbours of the same weight, and any other chunk is
// mixed byte by byte in one flat loop of fixed length.
constexpr std::int32_t kChunkPixels = 32;

// Whether the chunk's weights all equal weight.
inline bool ChunkAllOf(const std::uint8_t* weights, std::uint8_t weight) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(weight));
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 16));
    return _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(first, wanted), _mm_cmpeq_epi8(second, wanted))) == 0xFFFF;
#else
    const std::uint64_t eight = 0x0101010101010101ull * weight;
    std::uint64_t differ = 0;
    for (std::int32_t k = 0; k < kChunkPixels; k += 8) {
        std::uint64_t here;
        std::memcpy(&here, weights + k, 8);
        differ |= here ^ eight;
    }
    return differ == 0;
#endif
}

static_assert(kChunkPixels == 32, "ChunkAllOf compares 32 weights");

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
        KeepOrCopy(outgoing + at * pixelBytes, incoming + at * pixelBytes, std::size_t(end - at) * pixelBytes,
                   weight);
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

void MixRgbaRow(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming,
                const std::uint8_t* __restrict weights, const TileRun* runs, std::int32_t runCount,
                std::int32_t width) {
    auto mixFrom = [&](std::int32_t at, std::int32_t count) {
        MixRgbaPixels(outgoing + at * kRgbaBytes, incoming + at * kRgbaBytes, weights + at, std::size_t(count));
    };
    MixRow(outgoing, incoming, runs, runCount, width, kRgbaBytes, [&](std::int32_t from, std::int32_t to) {
        WalkRange(
            outgoing, incoming, weights, from, to, kRgbaBytes, [&](std::int32_t at) { mixFrom(at, kChunkPixels); },
            [&](std::int32_t at, std::int32_t end) { mixFrom(at, end - at); });
    });
}

// The four byte weights of a 4:2:2 pair: Y0, its chroma, Y1, its chroma.
inline void SpreadPair(const std::uint8_t* weights, std::uint8_t* spread) {
    const std::uint8_t pair = PairWeight(weights[0], weights[1]);
    spread[0] = weights[0];
    spread[1] = pair;
    spread[2] = weights[1];
    spread[3] = pair;
}

constexpr std::size_t kPairBytes = 2 * kYuv422Bytes;

#if defined(__SSE2__)
// Eight bytes of each clip under eight 16-bit weights, as MixByte.
inline __m128i MixEight(__m128i outgoing, __m128i incoming, __m128i weights) {
    const __m128i sum = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(outgoing, weights),
                      _mm_mullo_epi16(incoming, _mm_sub_epi16(_mm_set1_epi16(255), weights))),
        _mm_set1_epi16(127));
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(sum, _mm_set1_epi16(1)), _mm_srli_epi16(sum, 8)), 8);
}

// Eight 4:2:2 pairs (sixteen pixels, 32 bytes) under their weights: each
// pair's chroma weight is the rounded mean of its two pixels', which is
// what _mm_avg_epu16 gives.
inline void MixEightPairs(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming,
                          const std::uint8_t* __restrict weights) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i all = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights));
    const __m128i left = _mm_and_si128(all, _mm_set1_epi16(0xFF));
    const __m128i right = _mm_srli_epi16(all, 8);
    const __m128i chroma = _mm_avg_epu16(left, right);
    const __m128i leftChromaLow = _mm_unpacklo_epi16(left, chroma), rightChromaLow = _mm_unpacklo_epi16(right, chroma);
    const __m128i leftChromaHigh = _mm_unpackhi_epi16(left, chroma), rightChromaHigh = _mm_unpackhi_epi16(right, chroma);
    // Y0 U Y1 V of pairs 0-1, 2-3, 4-5, 6-7.
    const __m128i spread[4] = {_mm_unpacklo_epi32(leftChromaLow, rightChromaLow),
                               _mm_unpackhi_epi32(leftChromaLow, rightChromaLow),
                               _mm_unpacklo_epi32(leftChromaHigh, rightChromaHigh),
                               _mm_unpackhi_epi32(leftChromaHigh, rightChromaHigh)};
    for (int half = 0; half < 2; ++half) {
        __m128i* out = reinterpret_cast<__m128i*>(outgoing) + half;
        const __m128i a = _mm_loadu_si128(out);
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(incoming) + half);
        const __m128i low = MixEight(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), spread[2 * half]);
        const __m128i high = MixEight(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), spread[2 * half + 1]);
        _mm_storeu_si128(out, _mm_packus_epi16(low, high));
    }
}
#endif

// pairs whole 4:2:2 pairs under their own weights, eight at a time, and
// the rest spread to their bytes one by one.
void MixYuv422Pairs(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming,
                    const std::uint8_t* __restrict weights, std::size_t pairs) {
    constexpr std::size_t kStepPairs = kMixPixels / 2;
    std::size_t pair = 0;
    for (; pair + kStepPairs <= pairs; pair += kStepPairs) {
#if defined(__SSE2__)
        static_assert(kStepPairs == 8, "MixEightPairs mixes eight pairs");
        MixEightPairs(outgoing + pair * kPairBytes, incoming + pair * kPairBytes, weights + 2 * pair);
#else
        std::uint8_t spread[kStepPairs * kPairBytes];
        for (std::size_t p = 0; p < kStepPairs; ++p) SpreadPair(weights + 2 * (pair + p), spread + p * kPairBytes);
        std::uint8_t* out = outgoing + pair * kPairBytes;
        const std::uint8_t* in = incoming + pair * kPairBytes;
        for (std::size_t k = 0; k < kStepPairs * kPairBytes; ++k) out[k] = MixByte(out[k], in[k], spread[k]);
#endif
    }
    for (; pair < pairs; ++pair) {
        std::uint8_t spread[kPairBytes];
        SpreadPair(weights + 2 * pair, spread);
        std::uint8_t* out = outgoing + pair * kPairBytes;
        const std::uint8_t* in = incoming + pair * kPairBytes;
        for (std::size_t k = 0; k < kPairBytes; ++k) out[k] = MixByte(out[k], in[k], spread[k]);
    }
}

// One picture row of YUV 4:2:2; the lone last pixel of an odd width takes
// its own weight for both its bytes.
void MixYuv422Row(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming,
                  const std::uint8_t* __restrict weights, const TileRun* runs, std::int32_t runCount,
                  std::int32_t width) {
    auto mixPairsFrom = [&](std::int32_t at, std::int32_t pixels) {
        MixYuv422Pairs(outgoing + at * kYuv422Bytes, incoming + at * kYuv422Bytes, weights + at,
                       std::size_t(pixels) / 2);
    };
    MixRow(outgoing, incoming, runs, runCount, width, kYuv422Bytes, [&](std::int32_t from, std::int32_t to) {
        WalkRange(
            outgoing, incoming, weights, from, to, kYuv422Bytes,
            [&](std::int32_t at) { mixPairsFrom(at, kChunkPixels); },
            [&](std::int32_t at, std::int32_t end) {
                mixPairsFrom(at, end - at);
                if (end == width && width % 2 != 0) {
                    const std::int32_t last = width - 1;
                    std::uint8_t* out = outgoing + last * kYuv422Bytes;
                    const std::uint8_t* in = incoming + last * kYuv422Bytes;
                    out[0] = MixByte(out[0], in[0], weights[last]);
                    out[1] = MixByte(out[1], in[1], weights[last]);
                }
            });
    });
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
            runCount = TileRunsOf(band.coverage.tiles + std::size_t(runsTileRow) * std::size_t(band.coverage.tilesAcross),
                                  band.width, runs);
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
