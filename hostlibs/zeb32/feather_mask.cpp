#include "hostlibs/zeb32/feather_mask.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "hostlibs/zeb32/feather_settings.h"
#include "hostlibs/zeb32/outline_distance.h"

namespace {

std::uint64_t IntegerSquareRoot(std::uint64_t value) {
    auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(value)));
    while (root * root > value) --root;
    while ((root + 1) * (root + 1) <= value) ++root;
    return root;
}

// The feathered value of a high-side pixel for every squared distance to the
// low side that lies within the ramp (0 .. F*F + F). The pixel's centre is
// d - 0.5 from the outline, in 1/256 pixel: s = floor(256 d) - 128. The ramp
// runs over 2F pixels centred on the outline: u = (256 F + s) / (512 F).
std::vector<std::uint8_t> HighSideValues(const FeatherSettings& feather) {
    const std::int64_t width = feather.widthPixels;
    const std::int64_t rampEnd = width * width + width;
    const std::int64_t span = 512 * width;
    std::vector<std::uint8_t> values(static_cast<std::size_t>(rampEnd + 1));
    for (std::int64_t squared = 1; squared <= rampEnd; ++squared) {
        const std::int64_t fromOutline =
            static_cast<std::int64_t>(IntegerSquareRoot(static_cast<std::uint64_t>(squared) << 16)) - 128;
        const std::int64_t reached = 256 * width + fromOutline;
        std::int64_t value = 0;
        if (feather.profile == FeatherProfile::Linear) {
            value = (255 * reached + span / 2) / span;
        } else {
            // 255 u^2 (3 - 2u) with u = reached / span; fits 64 bits for F <= 255.
            const std::int64_t cube = span * span * span;
            value = (255 * reached * reached * (3 * span - 2 * reached) + cube / 2) / cube;
        }
        values[static_cast<std::size_t>(squared)] = static_cast<std::uint8_t>(value);
    }
    return values;
}

}  // namespace

std::int32_t FeatherMaskOutline(const std::uint8_t* source, std::uint8_t* target, std::int32_t width,
                                std::int32_t height, std::int32_t maskParam, std::uint32_t options) {
    if (source == nullptr || target == nullptr || width <= 0 || height <= 0) return kTransformBadMask;
    const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
    if (pixels > INT32_MAX) return kTransformBadMask;

    FeatherSettings feather{};
    if (!ChooseFeather(maskParam, options, &feather)) return kTransformBadWidth;
    if (feather.widthPixels == 0) {
        if (target != source) std::memmove(target, source, static_cast<std::size_t>(pixels));
        return 0;
    }

    try {
        const std::int32_t rampEnd = feather.widthPixels * feather.widthPixels + feather.widthPixels;
        const std::vector<std::uint8_t> highSideValues = HighSideValues(feather);
        OutlineDistances distances;
        // Capped one step beyond the ramp, so everything at the cap is far.
        FindOutlineDistances(source, width, height, feather.widthPixels + 1, distances);
        std::vector<std::int32_t> squaredDistance(static_cast<std::size_t>(width));
        // Everything is measured before the first byte is written, and each
        // row reads only its own source bytes after that, so the target may
        // be the source.
        const OutlineTiles& tiles = distances.tiles;
        if (target != source) CopyFarTiles(tiles, source, target, width, height);
        for (std::int32_t y = 0; y < height; ++y) {
            const std::size_t rowStart = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            const std::uint8_t* in = source + rowStart;
            std::uint8_t* out = target + rowStart;
            const std::uint8_t* flags = tiles.nearOutline.data() +
                                        static_cast<std::size_t>(y / kTileSide) * tiles.across;
            ForEachNearRun(flags, tiles.across, 1, [&](std::int32_t firstTile, std::int32_t endTile) {
                const std::int32_t first = firstTile * kTileSide;
                const std::int32_t end = std::min(width, endTile * kTileSide);
                RowSquaredDistances(source, distances, y, first, end, squaredDistance.data());
                for (std::int32_t x = first; x < end; ++x) {
                    const std::int32_t squared = squaredDistance[static_cast<std::size_t>(x - first)];
                    if (squared > rampEnd) {
                        out[x] = in[x];
                        continue;
                    }
                    const std::uint8_t value = highSideValues[static_cast<std::size_t>(squared)];
                    out[x] = OnHighSide(in[x]) ? value : static_cast<std::uint8_t>(255 - value);
                }
            });
        }
    } catch (const std::bad_alloc&) {
        return kTransformOutOfMemory;
    }
    return 0;
}
