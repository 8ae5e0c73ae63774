// A video clip's frames, decoded by ffmpeg at the frame size and rate and
// read from a pipe as raw RGB pictures, one after another. The Windows build
// links video_decoder_unavailable.cpp, whose decoder never opens.
#pragma once

#include <string>

#include "tools/zebhost/video/child_process.h"
#include "tools/zebhost/images/fit_mode.h"
#include "tools/zebhost/images/picture.h"

struct VideoFrameFormat {
    int sourceWidth = 0;   // as shown: pixels that are not square are counted square
    int sourceHeight = 0;
    int width = 0;
    int height = 0;
    std::string rateText;
    FitMode fit = FitMode::Fit;
    // The clip's YUV matrix and range as ffprobe names them; empty when
    // the clip does not say.
    std::string colourMatrix;
    std::string colourRange;
};

struct VideoDecoder {
    ChildProcess child;
    int width = 0;
    int height = 0;
    int framesRead = 0;
};

// Whether pictures of this size are high definition, which players take
// to be in BT.709 when they do not say.
bool IsHighDefinition(int width, int height);

// ffmpeg's filter chain from the clip to frames of the format: the rate,
// the scale from the clip's own YUV, the crop and the bars that make it
// exactly the frame's size, and RGB.
std::string VideoFilterChain(const VideoFrameFormat& format);

// Starts decoding path from startSeconds.
bool OpenVideoDecoder(const std::string& ffmpeg, const std::string& path, double startSeconds,
                      const VideoFrameFormat& format, VideoDecoder* decoder, std::string* error);

// The next frame; false at the end of the clip.
bool ReadVideoFrame(VideoDecoder* decoder, Picture* picture);

// Stops ffmpeg, whether or not every frame was read.
void CloseVideoDecoder(VideoDecoder* decoder);
