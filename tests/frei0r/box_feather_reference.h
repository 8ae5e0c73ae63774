// The soft edge of the frei0r module by its definition, pixel by pixel:
// the oracle of the module's frames and of the tiled feather.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

inline std::uint8_t BoxAverage(const std::vector<std::uint8_t>& mask, int width, int height, int row, int column,
                               int radius, bool alongRows) {
    unsigned int sum = 0;
    for (int k = -radius; k <= radius; ++k) {
        const int r = alongRows ? row : std::clamp(row + k, 0, height - 1);
        const int c = alongRows ? std::clamp(column + k, 0, width - 1) : column;
        sum += mask[std::size_t(r) * width + c];
    }
    const unsigned int window = 2 * radius + 1;
    return static_cast<std::uint8_t>((sum + window / 2) / window);
}

// The hard mask averaged over a square window, row pass first, each pass
// rounded, the picture's border extended by its edge pixels.
inline std::vector<std::uint8_t> ReferenceFeather(const std::vector<std::uint8_t>& mask, int width, int height,
                                                  int radius) {
    std::vector<std::uint8_t> across(mask.size()), result(mask.size());
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            across[std::size_t(row) * width + column] = BoxAverage(mask, width, height, row, column, radius, true);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            result[std::size_t(row) * width + column] = BoxAverage(across, width, height, row, column, radius, false);
    return result;
}
