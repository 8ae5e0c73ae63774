// An MP4 preview of the written frames, made by ffmpeg when it is installed.
#pragma once

#include <string>

// Encodes framePattern (an ffmpeg image pattern such as dir/frame_%04d.png),
// frameCount frames at fps, into temporaryPath. Returns false with a
// one-line reason when ffmpeg fails.
bool EncodeVideo(const std::string& ffmpeg, const std::string& framePattern, int frameCount, double fps,
                 const std::string& temporaryPath, std::string* error);
