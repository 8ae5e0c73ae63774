// A clip's YUV frames as the module's RGB pictures and back, by the
// matrix and range the clip is tagged with (untagged: BT.709 for high
// definition, else BT.601, limited range). Native build only.
#pragma once

#include "tools/zebhost/images/picture.h"

struct AVFrame;
struct SwsContext;

struct YuvColour {
    int space = 2;  // AVCOL_SPC_*, 2 unspecified
    int range = 0;  // AVCOL_RANGE_*, 0 unspecified
};

struct YuvConverter {
    SwsContext* toRgb = nullptr;
    SwsContext* toYuv = nullptr;
};

void YuvToPicture(const AVFrame& frame, YuvColour colour, YuvConverter* converter, Picture* picture);

// Into a yuv420p frame of the picture's size, allocated here if need be.
bool PictureToYuv(const Picture& picture, YuvColour colour, YuvConverter* converter, AVFrame* frame);

void CloseYuvConverter(YuvConverter* converter);
