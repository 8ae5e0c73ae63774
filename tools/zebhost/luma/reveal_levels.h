// The shape as levels: the opening only ever grows, so each pixel has one
// reveal percent at which the incoming clip first shows there and shows from
// then on. The levels come from the mask library's own masks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/mask_kernel.h"

// Levels run 0..100, the reveal percent of the first mask that shows the
// incoming clip at the pixel; kNeverLevel where not even the mask at 100
// does.
constexpr int kNeverLevel = 101;
constexpr int kLevelCount = kNeverLevel + 1;

struct LevelRequest {
    int width;
    int height;
    float centreX;  // from the left edge
    float centreY;  // from the top edge
    bool reverse;   // the closing shape: the incoming clip shows outside it
    Renderer renderer;
};

// The smallest progress whose reveal percent (100 x progress truncated,
// computed as the mask library does) reaches level; 0 for level 0.
float LevelProgress(int level);

// width x height levels, rows from the top edge down. False, with a
// one-line error naming the pixel, if a pixel showing the incoming clip
// ever shows the outgoing one again at a later percent.
bool RevealLevels(const LevelRequest& request, std::vector<std::uint8_t>* levels, std::string* error);
