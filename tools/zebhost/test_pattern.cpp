#include "tools/zebhost/test_pattern.h"

#include <algorithm>
#include <cstdint>

#include "tools/zebhost/label_text.h"

// Integer arithmetic throughout, so that the native and the Windows build
// draw the same bytes.
namespace {

constexpr int kHueSteps = 1536;  // six ramps of 256 around the colour wheel

// Fully saturated colour at a position on the wheel.
void Hue(int position, std::uint8_t* pixel) {
    position = ((position % kHueSteps) + kHueSteps) % kHueSteps;
    int ramp = position % 256;
    int up = ramp, down = 255 - ramp;
    switch (position / 256) {
        case 0: pixel[0] = 255; pixel[1] = static_cast<std::uint8_t>(up); pixel[2] = 0; break;
        case 1: pixel[0] = static_cast<std::uint8_t>(down); pixel[1] = 255; pixel[2] = 0; break;
        case 2: pixel[0] = 0; pixel[1] = 255; pixel[2] = static_cast<std::uint8_t>(up); break;
        case 3: pixel[0] = 0; pixel[1] = static_cast<std::uint8_t>(down); pixel[2] = 255; break;
        case 4: pixel[0] = static_cast<std::uint8_t>(up); pixel[1] = 0; pixel[2] = 255; break;
        default: pixel[0] = 255; pixel[1] = 0; pixel[2] = static_cast<std::uint8_t>(down); break;
    }
}

// 0 up to 255 and back down over one period.
int Triangle(long long value, long long period) {
    long long phase = ((value % period) + period) % period;
    long long half = period / 2;
    return static_cast<int>((phase < half ? phase : period - phase) * 255 / half);
}

long long SquareRoot(long long value) {
    long long root = 0, bit = 1LL << 40;
    while (bit > value) bit >>= 2;
    while (bit != 0) {
        if (value >= root + bit) {
            value -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return root;
}

// The letter centred on the point (width x centreX, height x centreY),
// the fractions given in percent.
void DrawLetter(Picture* picture, const char* letter, int centreXPercent, int centreYPercent) {
    int scale = std::max(1, picture->height / 4 / 8);
    int x = picture->width * centreXPercent / 100 - TextWidth(letter, scale) / 2;
    int y = picture->height * centreYPercent / 100 - 7 * scale / 2;
    DrawOutlinedText(picture, x, y, letter, scale, {255, 255, 255}, {0, 0, 0});
}

}  // namespace

void DrawTestClipA(int frameIndex, int frameCount, int width, int height, Picture* picture) {
    ResizePicture(picture, width, height);
    int span = std::max(1, frameCount - 1);
    int cell = std::max(4, height / 8);
    int shift = frameIndex * cell * 2 / span;
    int drift = frameIndex * kHueSteps / 2 / span;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = PixelAt(picture, x, y);
            Hue((x * kHueSteps / width + y * kHueSteps / height) / 2 - drift, pixel);
            bool dark = (((x + shift) / cell) + ((y + shift / 2) / cell)) % 2 == 0;
            if (dark) {
                for (int c = 0; c < 3; ++c) pixel[c] = static_cast<std::uint8_t>(pixel[c] * 3 / 5);
            }
        }
    }
    DrawLetter(picture, "A", 20, 25);
}

void DrawTestClipB(int frameIndex, int frameCount, int width, int height, Picture* picture) {
    ResizePicture(picture, width, height);
    int span = std::max(1, frameCount - 1);
    // The rings' middle travels from the left third to the right third.
    long long middleX = width / 3 + static_cast<long long>(width) * frameIndex / 3 / span;
    long long middleY = height / 2;
    long long period = 16LL * 2 * std::max(4, height / 10);  // in sixteenths of a pixel
    long long travel = period * frameIndex / span;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            long long dx = x - middleX, dy = y - middleY;
            long long distance = SquareRoot((dx * dx + dy * dy) * 256);
            int wave = Triangle(distance - travel, period);
            int fade = 256 - 100 * y / height;  // darker towards the bottom
            std::uint8_t* pixel = PixelAt(picture, x, y);
            // Teal (0, 128, 128) to orange (255, 140, 0).
            pixel[0] = static_cast<std::uint8_t>(wave * fade / 256);
            pixel[1] = static_cast<std::uint8_t>((128 + 12 * wave / 255) * fade / 256);
            pixel[2] = static_cast<std::uint8_t>((128 - 128 * wave / 255) * fade / 256 + 20);
        }
    }
    DrawLetter(picture, "B", 50, 50);
}
