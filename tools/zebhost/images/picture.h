// A picture as a person sees it: rows from the top edge down, pixels of
// 3 bytes in red, green, blue order, no padding. This is what the image
// readers and writers exchange; frames for the module are DibFrame.
#pragma once

#include <cstdint>
#include <vector>

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width x height x 3 bytes
};

// A one-channel picture, rows from the top edge down (masks).
struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> grey;  // width x height bytes
};

inline void ResizePicture(Picture* picture, int width, int height) {
    picture->width = width;
    picture->height = height;
    picture->rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
}

// The size only, the pixels left as they were: for drawing that sets every
// pixel, into a picture refilled frame after frame.
inline void ShapePicture(Picture* picture, int width, int height) {
    picture->width = width;
    picture->height = height;
    picture->rgb.resize(static_cast<std::size_t>(width) * height * 3);
}

inline std::uint8_t* PixelAt(Picture* picture, int x, int y) {
    return picture->rgb.data() + (static_cast<std::size_t>(y) * picture->width + x) * 3;
}

inline const std::uint8_t* PixelAt(const Picture& picture, int x, int y) {
    return picture.rgb.data() + (static_cast<std::size_t>(y) * picture.width + x) * 3;
}
