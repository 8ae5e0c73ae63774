/*
 * Reduces the moving shape to one number a pixel by drawing the mask at each percent from 0 to 100
 * and noting the first that shows the incoming clip. LevelProgress supplies the progress for each
 * mask, so the levels switch exactly where RevealPercent does.
 */
#include "tools/zebhost/luma/reveal_levels.h"

#include <cmath>
#include <cstddef>

#include "render/build_mask.h"
#include "render/reveal_frame.h"

float LevelProgress(int level) {
    if (level <= 0) return 0.0f;
    // Rounding to float can put the quotient on either side of the step, so the loops walk up
    // until the level is reached, then down to the smallest float that still reaches it.
    float progress = static_cast<float>(level / 100.0);
    while (RevealPercent(progress, false) < level) progress = std::nextafter(progress, 2.0f);
    while (progress > 0.0f && RevealPercent(std::nextafter(progress, -1.0f), false) >= level)
        progress = std::nextafter(progress, -1.0f);
    return progress;
}

bool RevealLevels(const LevelRequest& request, std::vector<std::uint8_t>* levels, std::string* error) {
    const std::size_t width = std::size_t(request.width);
    const std::size_t height = std::size_t(request.height);
    const MaskKernel& kernel = MaskKernelOf(request.renderer, Evaluation::Fast);
    levels->assign(width * height, std::uint8_t(kNeverLevel));
    std::vector<std::uint8_t> mask(width * height);
    for (int level = 0; level <= 100; ++level) {
        const MaskRequest maskRequest{request.width,   request.height,  LevelProgress(level),
                                      request.centreX, request.centreY, request.reverse};
        BuildMask(kernel, maskRequest, mask.data());
        // The mask's row 0 is the picture's bottom row.
        for (std::size_t row = 0; row < height; ++row) {
            // Flips the rows: at height 1080, row 0 reads mask row 1079.
            const std::uint8_t* maskRow = &mask[(height - 1 - row) * width];
            std::uint8_t* levelRow = &(*levels)[row * width];
            for (std::size_t column = 0; column < width; ++column) {
                const bool incoming = maskRow[column] == 0x00;
                // Only the first showing is recorded; kNeverLevel doubles as the mark for not
                // shown yet.
                if (incoming && levelRow[column] == kNeverLevel) {
                    levelRow[column] = std::uint8_t(level);
                } else if (!incoming && levelRow[column] != kNeverLevel) {
                    *error = "the shape closes again at pixel " + std::to_string(column) + "," + std::to_string(row) +
                             " (from the top left) at " + std::to_string(level) + " %: it cannot be a luma map";
                    // The levels are only partly filled at this point, so the caller must not use
                    // them.
                    return false;
                }
            }
        }
    }
    return true;
}
