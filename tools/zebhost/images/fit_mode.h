// How a clip of another size fills the frame: fit shows all of it with black
// bars (letterbox or pillarbox), fill covers the frame and crops what
// overflows, stretch scales each side on its own. Stills are scaled with stb's
// resize, videos with ffmpeg's scaler, both placed by FitClip.
#pragma once

#include <string>

enum class FitMode { Fit, Fill, Stretch };

// Where a source of sourceWidth x sourceHeight lands in the frame: scaled to
// scaledWidth x scaledHeight with its top left corner at offsetX, offsetY
// (negative when fill crops it).
struct FitPlacement {
    int scaledWidth = 0;
    int scaledHeight = 0;
    int offsetX = 0;
    int offsetY = 0;
};

FitPlacement FitClip(int sourceWidth, int sourceHeight, int width, int height, FitMode mode);

const char* FitModeName(FitMode mode);
bool ParseFitMode(const std::string& text, FitMode* mode);
