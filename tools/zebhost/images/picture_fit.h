// A still image or sequence image brought to the frame size (stb's resize).
#pragma once

#include "tools/zebhost/images/fit_mode.h"
#include "tools/zebhost/images/picture.h"

// Scales source into a width x height picture as mode places it; bars are
// black. A source of the frame size is copied unchanged.
void FitPicture(const Picture& source, int width, int height, FitMode mode, Picture* fitted);
