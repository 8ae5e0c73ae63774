// A video clip's frames, decoded by ffmpeg at the frame size and rate and
// read from a pipe as raw RGB pictures, one after another. The Windows build
// links video_decoder_unavailable.cpp, whose decoder never opens.
#pragma once

#include <string>
#include <vector>

#include "tools/zebhost/video/child_process.h"
#include "tools/zebhost/video/video_probe.h"
#include "tools/zebhost/images/fit_mode.h"
#include "tools/zebhost/images/picture.h"

struct VideoFrameFormat {
    int sourceWidth = 0;  // as shown: pixels that are not square are counted square
    int sourceHeight = 0;
    int width = 0;
    int height = 0;
    std::string rateText;
    FitMode fit = FitMode::Fit;
    // The clip's YUV matrix and range as ffprobe names them; empty when
    // the clip does not say.
    std::string colourMatrix;
    std::string colourRange;
    // The rest of what the probe found: transfer, fields, alpha, start.
    VideoInfo clip;
};

struct VideoDecoder {
    ChildProcess child;
    int width = 0;
    int height = 0;
    int framesRead = 0;
    int blackFrames = 0;  // the gap before the picture starts
    std::string path;
    std::string ffmpeg;
    double fps = 0;
    // After CloseVideoDecoder: what ffmpeg's decoder said of damage it
    // went past; empty when it said nothing.
    std::string damage;
};

// Whether pictures of this size are high definition, which players take
// to be in BT.709 when they do not say.
bool IsHighDefinition(int width, int height);

// ffmpeg's filter chain from the clip to frames of the format: an
// interlaced clip deinterlaced, the rate, HDR tone-mapped to SDR, the scale
// from the clip's own YUV, transparency over black, the crop and the bars
// that make it exactly the frame's size, and RGB.
std::string VideoFilterChain(const VideoFrameFormat& format);

// What the chain does to the clip beyond scaling, a line each for the user
// ("tone-mapped from PQ ..."); none for most clips.
std::vector<std::string> ClipConversions(const VideoFrameFormat& format);

// Why the decoder gave no more frames, for the error line: the time it
// stopped at and ffmpeg's own words, if it gave any. Stops ffmpeg.
std::string DecoderStopReason(VideoDecoder* decoder);

// Starts decoding path from startSeconds.
bool OpenVideoDecoder(const std::string& ffmpeg, const std::string& path, double startSeconds,
                      const VideoFrameFormat& format, VideoDecoder* decoder, std::string* error);

// The next frame; false at the end of the clip.
bool ReadVideoFrame(VideoDecoder* decoder, Picture* picture);

// Stops ffmpeg, whether or not every frame was read.
void CloseVideoDecoder(VideoDecoder* decoder);

// After CloseVideoDecoder, for a join that was made: a line on the damage
// the decoder went past (where it starts and the decoder's words), or
// empty. Looks for where by decoding the clip's picture once more.
std::string DamageWarning(const VideoDecoder& decoder);
