#include "tools/zebhost/images/test_pattern.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "tools/zebhost/images/label_text.h"

// Integer arithmetic throughout, so that the native and the Windows build
// draw the same bytes. Whatever depends on the column alone, on the row
// alone or on one small value (a hue, a wave) is worked out once, into
// tables, before the pixel loops.
namespace {

constexpr int kHueSteps = 1536;  // six ramps of 256 around the colour wheel

using Colour = std::array<std::uint8_t, 3>;  // red, green, blue

// Fully saturated colour at a position on the wheel, 0 <= position < kHueSteps.
Colour Hue(int position) {
    std::uint8_t up = static_cast<std::uint8_t>(position % 256);
    std::uint8_t down = static_cast<std::uint8_t>(255 - position % 256);
    switch (position / 256) {
    case 0:
        return {255, up, 0};
    case 1:
        return {down, 255, 0};
    case 2:
        return {0, 255, up};
    case 3:
        return {0, down, 255};
    case 4:
        return {up, 0, 255};
    default:
        return {255, 0, down};
    }
}

// The wheel as it shows on the checkerboard's light and dark squares.
struct HueWheel {
    std::array<Colour, kHueSteps> light, dark;
};

HueWheel MakeHueWheel() {
    HueWheel wheel;
    for (int position = 0; position < kHueSteps; ++position) {
        wheel.light[position] = Hue(position);
        for (int c = 0; c < 3; ++c) {
            wheel.dark[position][c] = static_cast<std::uint8_t>(wheel.light[position][c] * 3 / 5);
        }
    }
    return wheel;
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

// A run of distances, in sixteenths of a pixel, along which the rings'
// wave keeps one value. It ends where the next run starts; a squared
// distance below endSquared is inside it or an earlier run.
struct WaveRun {
    long long endSquared;
    std::uint8_t wave;
};

long long AbsoluteValue(long long value) { return value < 0 ? -value : value; }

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
    ShapePicture(picture, width, height);
    int span = std::max(1, frameCount - 1);
    int cell = std::max(4, height / 8);
    int shift = frameIndex * cell * 2 / span;
    int drift = frameIndex * kHueSteps / 2 / span;
    // The gradient's hue is (column part + row part) / 2 - drift around the
    // wheel; the two parts are below kHueSteps, so with the drift turned into
    // a step forward one subtraction brings the sum onto the wheel.
    int turn = ((-drift % kHueSteps) + kHueSteps) % kHueSteps;
    std::vector<int> columnHue(width);
    std::vector<int> columnSquare(width);  // parity of the checkerboard column
    for (int x = 0; x < width; ++x) {
        columnHue[x] = x * kHueSteps / width;
        columnSquare[x] = ((x + shift) / cell) & 1;
    }
    const HueWheel wheel = MakeHueWheel();
    for (int y = 0; y < height; ++y) {
        int rowHue = y * kHueSteps / height;
        int rowSquare = ((y + shift / 2) / cell) & 1;
        std::uint8_t* pixel = PixelAt(picture, 0, y);
        for (int x = 0; x < width; ++x, pixel += 3) {
            int position = (columnHue[x] + rowHue) / 2 + turn;
            if (position >= kHueSteps) position -= kHueSteps;
            // Dark where column and row parities sum to an even number.
            const Colour& colour = columnSquare[x] == rowSquare ? wheel.dark[position] : wheel.light[position];
            pixel[0] = colour[0];
            pixel[1] = colour[1];
            pixel[2] = colour[2];
        }
    }
    DrawLetter(picture, "A", 20, 25);
}

void DrawTestClipB(int frameIndex, int frameCount, int width, int height, Picture* picture) {
    ShapePicture(picture, width, height);
    int span = std::max(1, frameCount - 1);
    // The rings' middle travels from the left third to the right third.
    long long middleX = width / 3 + static_cast<long long>(width) * frameIndex / 3 / span;
    long long middleY = height / 2;
    long long period = 16LL * 2 * std::max(4, height / 10);  // in sixteenths of a pixel
    long long travel = period * frameIndex / span;

    // The rings are symmetric about both lines through their middle: the
    // wave at a pixel depends on its distances |dx| and |dy| from there only.
    long long largestDx = std::max(AbsoluteValue(middleX), AbsoluteValue(width - 1 - middleX));
    long long largestDy = std::max(AbsoluteValue(middleY), AbsoluteValue(height - 1 - middleY));
    long long largestDistance = SquareRoot((largestDx * largestDx + largestDy * largestDy) * 256);
    std::vector<WaveRun> runs;
    for (long long distance = 0; distance <= largestDistance; ++distance) {
        auto wave = static_cast<std::uint8_t>(Triangle(distance - travel, period));
        if (!runs.empty() && runs.back().wave == wave) continue;
        if (!runs.empty()) runs.back().endSquared = distance * distance;
        runs.push_back({std::numeric_limits<long long>::max(), wave});
    }
    // The distance of a pixel is floor(sqrt(256 (dx^2 + dy^2))); it reaches
    // a run's end exactly when 256 (dx^2 + dy^2) reaches the end squared,
    // so walking dx up each row needs no square root.
    std::vector<std::uint8_t> waves(static_cast<std::size_t>(largestDy + 1) * (largestDx + 1));
    std::size_t firstRun = 0;
    for (long long dy = 0; dy <= largestDy; ++dy) {
        long long squared = 256 * dy * dy;
        while (squared >= runs[firstRun].endSquared) ++firstRun;
        std::size_t run = firstRun;
        long long step = 256;  // from dx to dx + 1 the squared distance grows by 256 (2 dx + 1)
        std::uint8_t* row = waves.data() + dy * (largestDx + 1);
        for (long long dx = 0; dx <= largestDx; ++dx) {
            while (squared >= runs[run].endSquared) ++run;
            row[dx] = runs[run].wave;
            squared += step;
            step += 512;
        }
    }
    std::vector<std::size_t> columnDx(width);
    for (int x = 0; x < width; ++x) columnDx[x] = static_cast<std::size_t>(AbsoluteValue(x - middleX));

    // Teal (0, 128, 128) to orange (255, 140, 0), darker towards the bottom:
    // the row's shade takes 100 values.
    constexpr int kShades = 100;
    std::vector<std::array<Colour, 256>> colours(kShades);
    for (int shade = 0; shade < kShades; ++shade) {
        int fade = 256 - shade;
        for (int wave = 0; wave < 256; ++wave) {
            colours[shade][wave] = {static_cast<std::uint8_t>(wave * fade / 256),
                                    static_cast<std::uint8_t>((128 + 12 * wave / 255) * fade / 256),
                                    static_cast<std::uint8_t>((128 - 128 * wave / 255) * fade / 256 + 20)};
        }
    }

    for (int y = 0; y < height; ++y) {
        const std::array<Colour, 256>& shaded = colours[100 * y / height];
        const std::uint8_t* waveRow = waves.data() + AbsoluteValue(y - middleY) * (largestDx + 1);
        std::uint8_t* pixel = PixelAt(picture, 0, y);
        for (int x = 0; x < width; ++x, pixel += 3) {
            const Colour& colour = shaded[waveRow[columnDx[x]]];
            pixel[0] = colour[0];
            pixel[1] = colour[1];
            pixel[2] = colour[2];
        }
    }
    DrawLetter(picture, "B", 50, 50);
}
