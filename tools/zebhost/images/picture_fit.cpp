#include "tools/zebhost/images/picture_fit.h"

#include <algorithm>
#include <cstring>

#include <stb_image_resize.h>

void FitPicture(const Picture& source, int width, int height, FitMode mode, Picture* fitted) {
    if (source.width == width && source.height == height) {
        *fitted = source;
        return;
    }
    FitPlacement placement = FitClip(source.width, source.height, width, height, mode);
    Picture scaled;
    ResizePicture(&scaled, placement.scaledWidth, placement.scaledHeight);
    stbir_resize_uint8(source.rgb.data(), source.width, source.height, 0, scaled.rgb.data(), scaled.width,
                       scaled.height, 0, 3);
    ResizePicture(fitted, width, height);
    // Copy the overlap of the scaled picture and the frame: the bars stay
    // black, and what fill pushes past the edges is cropped.
    int firstX = std::max(0, placement.offsetX);
    int lastX = std::min(width, placement.offsetX + scaled.width);
    for (int y = std::max(0, placement.offsetY); y < std::min(height, placement.offsetY + scaled.height); ++y) {
        std::memcpy(PixelAt(fitted, firstX, y), PixelAt(scaled, firstX - placement.offsetX, y - placement.offsetY),
                    static_cast<std::size_t>(lastX - firstX) * 3);
    }
}
