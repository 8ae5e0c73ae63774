#include "tools/zebhost/test_pattern.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/zebhost/label_text.h"

namespace {

constexpr double kTau = 6.283185307179586;

std::uint8_t ToByte(double value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
}

// Fraction of the clip's time elapsed, 0 to 1.
double ClipTime(int frameIndex, int frameCount) {
    return frameCount > 1 ? static_cast<double>(frameIndex) / (frameCount - 1) : 0.0;
}

// The letter centred on (centreX, centreY), given as fractions of the picture.
void DrawLetter(Picture* picture, const char* letter, double centreX, double centreY) {
    int scale = std::max(1, picture->height / 4 / 8);
    int x = static_cast<int>(picture->width * centreX) - TextWidth(letter, scale) / 2;
    int y = static_cast<int>(picture->height * centreY) - 7 * scale / 2;
    DrawOutlinedText(picture, x, y, letter, scale, {255, 255, 255}, {0, 0, 0});
}

}  // namespace

void DrawTestClipA(int frameIndex, int frameCount, int width, int height, Picture* picture) {
    ResizePicture(picture, width, height);
    double time = ClipTime(frameIndex, frameCount);
    int cell = std::max(4, height / 8);
    int shift = static_cast<int>(time * cell * 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double phase = (static_cast<double>(x) / width + static_cast<double>(y) / height) / 2 -
                           time * 0.5;
            double red = 127.5 + 127.5 * std::cos(kTau * phase);
            double green = 127.5 + 127.5 * std::cos(kTau * (phase - 1.0 / 3));
            double blue = 127.5 + 127.5 * std::cos(kTau * (phase - 2.0 / 3));
            bool dark = (((x + shift) / cell) + ((y + shift / 2) / cell)) % 2 == 0;
            double shade = dark ? 0.6 : 1.0;
            std::uint8_t* pixel = PixelAt(picture, x, y);
            pixel[0] = ToByte(red * shade);
            pixel[1] = ToByte(green * shade);
            pixel[2] = ToByte(blue * shade);
        }
    }
    DrawLetter(picture, "A", 0.2, 0.25);
}

void DrawTestClipB(int frameIndex, int frameCount, int width, int height, Picture* picture) {
    ResizePicture(picture, width, height);
    double time = ClipTime(frameIndex, frameCount);
    double middleX = width * (0.5 + 0.25 * std::cos(kTau * time));
    double middleY = height * (0.5 + 0.25 * std::sin(kTau * time));
    double ringWidth = std::max(4, height / 10);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double distance = std::hypot(x - middleX, y - middleY) / ringWidth;
            double wave = 0.5 + 0.5 * std::cos(kTau * (distance / 2 - time));
            std::uint8_t* pixel = PixelAt(picture, x, y);
            // Teal (0, 128, 128) to orange (255, 140, 0), darker towards the bottom.
            double fade = 1.0 - 0.4 * y / height;
            pixel[0] = ToByte((255 * wave) * fade);
            pixel[1] = ToByte((128 + 12 * wave) * fade);
            pixel[2] = ToByte((128 - 128 * wave) * fade + 20);
        }
    }
    DrawLetter(picture, "B", 0.5, 0.5);
}
