/*
 * Works out where a clip lands in a frame of another size, and converts fit modes to and from
 * their names. The placement is plain integer geometry and touches no pixels. Parsing compares
 * against the same names that are printed, so the two directions cannot drift apart.
 */
#include "tools/zebhost/images/fit_mode.h"

#include <algorithm>
#include <cmath>

FitPlacement FitClip(int sourceWidth, int sourceHeight, int width, int height, FitMode mode) {
    FitPlacement placement{width, height, 0, 0};
    if (mode == FitMode::Stretch || (sourceWidth == width && sourceHeight == height)) {
        return placement;
    }
    double scaleX = static_cast<double>(width) / sourceWidth;
    double scaleY = static_cast<double>(height) / sourceHeight;
    // For 800x600 in 1920x1080 the scales are 2.4 and 1.8: Fit takes 1.8, giving 1440x1080 at x
    // 240; Fill takes 2.4, giving 1920x1440 at y -180.
    double scale = mode == FitMode::Fit ? std::min(scaleX, scaleY) : std::max(scaleX, scaleY);
    // The side that decides the scale matches the frame exactly.
    placement.scaledWidth = scale == scaleX ? width : std::max(1, static_cast<int>(std::lround(sourceWidth * scale)));
    placement.scaledHeight = scale == scaleY ? height
                                             : std::max(1, static_cast<int>(std::lround(sourceHeight * scale)));
    placement.offsetX = (width - placement.scaledWidth) / 2;
    placement.offsetY = (height - placement.scaledHeight) / 2;
    return placement;
}

const char* FitModeName(FitMode mode) {
    switch (mode) {
    case FitMode::Fill:
        return "fill";
    case FitMode::Stretch:
        return "stretch";
    case FitMode::Fit:
        break;
    }
    return "fit";
}

// Matches exactly, case included; on failure *mode keeps its value.
bool ParseFitMode(const std::string& text, FitMode* mode) {
    for (FitMode candidate : {FitMode::Fit, FitMode::Fill, FitMode::Stretch}) {
        if (text == FitModeName(candidate)) {
            *mode = candidate;
            return true;
        }
    }
    return false;
}
