// One picture of about a dozen frames across the transition, each labelled
// with its progress.
#pragma once

#include <vector>

#include "tools/zebhost/images/picture.h"

struct ContactSheet {
    std::vector<int> frameIndices;  // frames shown, in order
    int columns = 0;
    int thumbWidth = 0;
    int thumbHeight = 0;
    Picture sheet;
};

// Picks up to wanted frames spread evenly from the first to the last, and
// lays out an empty sheet for frames of the given size.
void StartContactSheet(ContactSheet* sheet, int frameCount, int frameWidth, int frameHeight, int wanted = 12);

// Places frame frameIndex if the sheet shows it; other frames are ignored.
void AddToContactSheet(ContactSheet* sheet, int frameIndex, float progress, const Picture& frame);
