// The built-in clips used when no clip is given: two moving, colourful test
// pictures that differ everywhere, so that every pixel of a transition frame
// shows which clip it came from.
#pragma once

#include "tools/zebhost/images/picture.h"

// Clip "A": a diagonal rainbow gradient drifting to the right under a
// checkerboard. Clip "B": concentric rings in teal and orange around a point
// circling the middle. Each carries its letter, large: "A" in the upper left, where
// the outgoing clip stays visible longest, "B" in the middle, where the
// incoming clip appears first.
void DrawTestClipA(int frameIndex, int frameCount, int width, int height, Picture* picture);
void DrawTestClipB(int frameIndex, int frameCount, int width, int height, Picture* picture);
