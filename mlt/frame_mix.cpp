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

// The first column at or after from whose weight is not weight, eight at a
// time while they all are.
std::int32_t EndOfEqualRun(const std::uint8_t* row, std::int32_t from, std::int32_t width, std::uint8_t weight) {
    const std::uint64_t eight = 0x0101010101010101ull * weight;
    std::int32_t at = from;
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
        for (std::int32_t j = at; j < end; ++j) {
            const std::uint32_t w = weights[j];
            std::uint8_t* out = outgoing + j * kRgbaBytes;
            const std::uint8_t* in = incoming + j * kRgbaBytes;
            for (std::size_t c = 0; c < kRgbaBytes; ++c) out[c] = MixByte(out[c], in[c], w);
        }
        at = end;
    }
}

// One picture row of YUV 4:2:2. A run of pairs whose four bytes share one
// weight (both pixels equal) is kept, copied or mixed whole; any other pair,
// and the lone last pixel of an odd width, byte by byte.
void MixYuv422Row(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming,
                  const std::uint8_t* __restrict weights, std::int32_t width) {
    std::int32_t at = 0;  // always even: the first pixel of a pair
    while (at < width) {
        const std::uint8_t weight = weights[at];
        const std::int32_t pairedEnd = at + ((EndOfEqualRun(weights, at, width, weight) - at) & ~1);
        if (pairedEnd > at) {
            MixUnderWeight(outgoing + at * kYuv422Bytes, incoming + at * kYuv422Bytes,
                           std::size_t(pairedEnd - at) * kYuv422Bytes, weight);
            at = pairedEnd;
            continue;
        }
        std::uint8_t* out = outgoing + at * kYuv422Bytes;
        const std::uint8_t* in = incoming + at * kYuv422Bytes;
        if (at + 1 == width) {
            out[0] = MixByte(out[0], in[0], weight);
            out[1] = MixByte(out[1], in[1], weight);
            return;
        }
        const std::uint8_t right = weights[at + 1];
        const std::uint8_t pair = PairWeight(weight, right);
        out[0] = MixByte(out[0], in[0], weight);
        out[1] = MixByte(out[1], in[1], pair);
        out[2] = MixByte(out[2], in[2], right);
        out[3] = MixByte(out[3], in[3], pair);
        at += 2;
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
