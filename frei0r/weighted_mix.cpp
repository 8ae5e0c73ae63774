#include "frei0r/weighted_mix.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr std::size_t kPixelBytes = 4;

// (outgoing * weight + incoming * (255 - weight) + 127) / 255: the sum is at
// most 65152, and for every x up to there x / 255 is (x + 1 + x / 256) / 256,
// so the whole mix stays in 16 bits and runs on vectors.
inline std::uint8_t MixChannel(std::uint32_t outgoing, std::uint32_t incoming, std::uint32_t weight) {
    const std::uint16_t sum = static_cast<std::uint16_t>(outgoing * weight + incoming * (255u - weight) + 127u);
    return static_cast<std::uint8_t>((sum + 1u + (sum >> 8)) >> 8);
}

bool FullWeight(std::uint8_t weight) { return weight == 0x00 || weight == 0xFF; }

constexpr std::size_t kBlockPixels = 16;

// count pixels of partial weights, each mixed by its own: in blocks whose
// weights are first spread to every byte of their pixel, so that the mix
// is one flat loop over bytes of a fixed length.
void MixPartialRun(const std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming,
                   const std::uint8_t* __restrict weights, std::uint8_t* __restrict output, std::size_t count) {
    std::size_t pixel = 0;
    for (; pixel + kBlockPixels <= count; pixel += kBlockPixels) {
        std::uint8_t spread[kBlockPixels * kPixelBytes];
        for (std::size_t p = 0; p < kBlockPixels; ++p) {
            const std::uint32_t four = weights[pixel + p] * 0x01010101u;
            std::memcpy(spread + p * kPixelBytes, &four, kPixelBytes);
        }
        const std::size_t first = pixel * kPixelBytes;
        for (std::size_t k = 0; k < kBlockPixels * kPixelBytes; ++k) {
            output[first + k] = MixChannel(outgoing[first + k], incoming[first + k], spread[k]);
        }
    }
    for (std::size_t k = pixel * kPixelBytes; k < count * kPixelBytes; ++k) {
        output[k] = MixChannel(outgoing[k], incoming[k], weights[k / kPixelBytes]);
    }
}

}  // namespace

void MixByWeight(const std::uint8_t* outgoing, const std::uint8_t* incoming, const std::uint8_t* weights,
                 std::uint8_t* output, std::int32_t width, std::int32_t height) {
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    // Runs of one clip are copied whole; only the soft or hard outline is
    // mixed, a run of partial weights at a time.
    std::size_t at = 0;
    while (at < pixels) {
        const std::uint8_t weight = weights[at];
        std::size_t end = at + 1;
        const std::size_t first = at * kPixelBytes;
        if (FullWeight(weight)) {
            while (end < pixels && weights[end] == weight) ++end;
            std::memmove(output + first, (weight == 0xFF ? outgoing : incoming) + first, (end - at) * kPixelBytes);
        } else {
            while (end < pixels && !FullWeight(weights[end])) ++end;
            MixPartialRun(outgoing + first, incoming + first, weights + at, output + first, end - at);
        }
        at = end;
    }
}
