#include "mlt/frame_mix.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr std::size_t kRgbaBytes = 4;
constexpr std::size_t kYuv422Bytes = 2;

// (outgoing * weight + incoming * (255 - weight) + 127) / 255: the sum is at
// most 65152, and for every x up to there x / 255 is (x + 1 + x / 256) / 256,
// so the whole mix stays in 16 bits and runs on vectors.
inline std::uint8_t MixByte(std::uint32_t outgoing, std::uint32_t incoming, std::uint32_t weight) {
    const std::uint16_t sum = static_cast<std::uint16_t>(outgoing * weight + incoming * (255u - weight) + 127u);
    return static_cast<std::uint8_t>((sum + 1u + (sum >> 8)) >> 8);
}

inline bool FullWeight(std::uint8_t weight) { return weight == 0x00 || weight == 0xFF; }

// The first column at or after from whose weight is not weight: 32 at a
// time while they all are (most of a hard edge's rows are one long run),
// then eight, then one.
std::int32_t EndOfEqualRun(const std::uint8_t* row, std::int32_t from, std::int32_t width, std::uint8_t weight) {
    const std::uint64_t eight = 0x0101010101010101ull * weight;
    std::int32_t at = from;
    while (at + 32 <= width) {
        std::uint64_t first, second, third, fourth;
        std::memcpy(&first, row + at, 8);
        std::memcpy(&second, row + at + 8, 8);
        std::memcpy(&third, row + at + 16, 8);
        std::memcpy(&fourth, row + at + 24, 8);
        if (((first ^ eight) | (second ^ eight) | (third ^ eight) | (fourth ^ eight)) != 0) break;
        at += 32;
    }
    while (at + 8 <= width) {
        std::uint64_t here;
        std::memcpy(&here, row + at, 8);
        if (here != eight) break;
        at += 8;
    }
    while (at < width && row[at] == weight) ++at;
    return at;
}

std::int32_t EndOfPartialRun(const std::uint8_t* row, std::int32_t from, std::int32_t width) {
    std::int32_t at = from;
    while (at < width && !FullWeight(row[at])) ++at;
    return at;
}

// count bytes, all under one weight.
void MixUnderWeight(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming, std::size_t count,
                    std::uint8_t weight) {
    if (weight == 0xFF) return;
    if (weight == 0x00) {
        std::memcpy(outgoing, incoming, count);
        return;
    }
    for (std::size_t k = 0; k < count; ++k) outgoing[k] = MixByte(outgoing[k], incoming[k], weight);
}

const std::uint8_t* MaskRowOf(const MixBand& band, std::int32_t pictureRow) {
    return band.mask + std::size_t(band.height - 1 - pictureRow) * std::size_t(band.width);
}

constexpr std::size_t kBlockPixels = 16;

// count pixels of RGBA under their own partial weights: in blocks whose
// weights are first spread to every byte of their pixel, so that the mix
// is one flat loop over bytes of a fixed length.
void MixRgbaPartialRun(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming,
                       const std::uint8_t* __restrict weights, std::size_t count) {
    std::size_t pixel = 0;
    for (; pixel + kBlockPixels <= count; pixel += kBlockPixels) {
        std::uint8_t spread[kBlockPixels * kRgbaBytes];
        for (std::size_t p = 0; p < kBlockPixels; ++p) {
            const std::uint32_t four = weights[pixel + p] * 0x01010101u;
            std::memcpy(spread + p * kRgbaBytes, &four, kRgbaBytes);
        }
        std::uint8_t* out = outgoing + pixel * kRgbaBytes;
        const std::uint8_t* in = incoming + pixel * kRgbaBytes;
        for (std::size_t k = 0; k < kBlockPixels * kRgbaBytes; ++k) out[k] = MixByte(out[k], in[k], spread[k]);
    }
    for (std::size_t k = pixel * kRgbaBytes; k < count * kRgbaBytes; ++k)
        outgoing[k] = MixByte(outgoing[k], incoming[k], weights[k / kRgbaBytes]);
}

// One picture row of RGBA: runs of one full weight are kept or copied whole,
// runs of partial weights are mixed pixel by pixel.
void MixRgbaRow(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming,
                const std::uint8_t* __restrict weights, std::int32_t width) {
    std::int32_t at = 0;
    while (at < width) {
        const std::uint8_t weight = weights[at];
        if (FullWeight(weight)) {
            const std::int32_t end = EndOfEqualRun(weights, at, width, weight);
            MixUnderWeight(outgoing + at * kRgbaBytes, incoming + at * kRgbaBytes, (end - at) * kRgbaBytes, weight);
            at = end;
            continue;
        }
        const std::int32_t end = EndOfPartialRun(weights, at, width);
        MixRgbaPartialRun(outgoing + at * kRgbaBytes, incoming + at * kRgbaBytes, weights + at, std::size_t(end - at));
        at = end;
    }
}

// The four byte weights of a 4:2:2 pair: Y0, its chroma, Y1, its chroma.
inline void SpreadPair(const std::uint8_t* weights, std::uint8_t* spread) {
    const std::uint8_t pair = PairWeight(weights[0], weights[1]);
    spread[0] = weights[0];
    spread[1] = pair;
    spread[2] = weights[1];
    spread[3] = pair;
}

// pairs whole 4:2:2 pairs under their own weights, in blocks spread to
// their bytes first as for RGBA.
void MixYuv422PartialPairs(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming,
                           const std::uint8_t* __restrict weights, std::size_t pairs) {
    constexpr std::size_t kBlockPairs = kBlockPixels / 2;
    constexpr std::size_t kPairBytes = 2 * kYuv422Bytes;
    std::size_t pair = 0;
    for (; pair + kBlockPairs <= pairs; pair += kBlockPairs) {
        std::uint8_t spread[kBlockPairs * kPairBytes];
        for (std::size_t p = 0; p < kBlockPairs; ++p) SpreadPair(weights + 2 * (pair + p), spread + p * kPairBytes);
        std::uint8_t* out = outgoing + pair * kPairBytes;
        const std::uint8_t* in = incoming + pair * kPairBytes;
        for (std::size_t k = 0; k < kBlockPairs * kPairBytes; ++k) out[k] = MixByte(out[k], in[k], spread[k]);
    }
    for (; pair < pairs; ++pair) {
        std::uint8_t spread[kPairBytes];
        SpreadPair(weights + 2 * pair, spread);
        std::uint8_t* out = outgoing + pair * kPairBytes;
        const std::uint8_t* in = incoming + pair * kPairBytes;
        for (std::size_t k = 0; k < kPairBytes; ++k) out[k] = MixByte(out[k], in[k], spread[k]);
    }
}

// A pair whose two pixels share one full weight: kept or copied whole.
inline bool FullPair(const std::uint8_t* weights) { return FullWeight(weights[0]) && weights[0] == weights[1]; }

// One picture row of YUV 4:2:2. Runs of pairs whose four bytes share one
// full weight are kept or copied whole; the pairs between them are mixed
// under their own weights, and the lone last pixel of an odd width under
// its own weight for both its bytes.
void MixYuv422Row(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming,
                  const std::uint8_t* __restrict weights, std::int32_t width) {
    const std::int32_t pairedWidth = width & ~1;
    std::int32_t at = 0;  // always even: the first pixel of a pair
    while (at < pairedWidth) {
        const std::uint8_t weight = weights[at];
        if (FullPair(weights + at)) {
            const std::int32_t end = at + ((EndOfEqualRun(weights, at, pairedWidth, weight) - at) & ~1);
            MixUnderWeight(outgoing + at * kYuv422Bytes, incoming + at * kYuv422Bytes,
                           std::size_t(end - at) * kYuv422Bytes, weight);
            at = end;
            continue;
        }
        std::int32_t end = at + 2;
        while (end < pairedWidth && !FullPair(weights + end)) end += 2;
        MixYuv422PartialPairs(outgoing + at * kYuv422Bytes, incoming + at * kYuv422Bytes, weights + at,
                              std::size_t(end - at) / 2);
        at = end;
    }
    if (pairedWidth < width) {
        std::uint8_t* out = outgoing + pairedWidth * kYuv422Bytes;
        const std::uint8_t* in = incoming + pairedWidth * kYuv422Bytes;
        out[0] = MixByte(out[0], in[0], weights[pairedWidth]);
        out[1] = MixByte(out[1], in[1], weights[pairedWidth]);
    }
}

}  // namespace

void MixRgbaBand(const MixBand& band) {
    const std::size_t rowBytes = std::size_t(band.width) * kRgbaBytes;
    for (std::int32_t r = band.firstRow; r < band.endRow; ++r)
        MixRgbaRow(band.outgoing + r * rowBytes, band.incoming + r * rowBytes, MaskRowOf(band, r), band.width);
}

void MixYuv422Band(const MixBand& band) {
    const std::size_t rowBytes = std::size_t(band.width) * kYuv422Bytes;
    for (std::int32_t r = band.firstRow; r < band.endRow; ++r)
        MixYuv422Row(band.outgoing + r * rowBytes, band.incoming + r * rowBytes, MaskRowOf(band, r), band.width);
}
