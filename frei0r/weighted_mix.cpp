#include "frei0r/weighted_mix.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr std::size_t kPixelBytes = 4;

inline std::uint8_t MixChannel(std::uint32_t outgoing, std::uint32_t incoming, std::uint32_t weight) {
    return static_cast<std::uint8_t>((outgoing * weight + incoming * (255u - weight) + 127u) / 255u);
}

}  // namespace

void MixByWeight(const std::uint8_t* outgoing, const std::uint8_t* incoming, const std::uint8_t* weights,
                 std::uint8_t* output, std::int32_t width, std::int32_t height) {
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    // Runs of one clip are copied whole; only the outline is mixed per pixel.
    std::size_t at = 0;
    while (at < pixels) {
        const std::uint8_t weight = weights[at];
        std::size_t end = at + 1;
        while (end < pixels && weights[end] == weight) ++end;
        const std::size_t first = at * kPixelBytes;
        const std::size_t bytes = (end - at) * kPixelBytes;
        if (weight == 0xFF) {
            std::memmove(output + first, outgoing + first, bytes);
        } else if (weight == 0x00) {
            std::memmove(output + first, incoming + first, bytes);
        } else {
            for (std::size_t k = first; k < first + bytes; ++k) output[k] = MixChannel(outgoing[k], incoming[k], weight);
        }
        at = end;
    }
}
