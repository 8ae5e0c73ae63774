// How both runs end when their frames do not fit in memory.
#pragma once

#include <new>
#include <string>

// Runs frameLoop and returns its result; when it throws std::bad_alloc,
// returns false with a one-line error that names the frame size.
template <typename FrameLoop>
bool CatchOutOfMemory(int width, int height, std::string* error, FrameLoop frameLoop) {
    try {
        return frameLoop();
    } catch (const std::bad_alloc&) {
        *error = "out of memory for frames of " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
}
