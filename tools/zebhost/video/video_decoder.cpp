/*
 * Turns a frame format into an ffmpeg filter chain and reads the resulting raw RGB frames from a
 * child process's output pipe. The chain fixes every frame at the format's width and height, and
 * the decoder keeps the same two numbers to know how many bytes make up one picture. A decoder is
 * opened first, then read frame by frame in order, and closed at the end.
 */
#include "tools/zebhost/video/video_decoder.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// swscale's name for the matrix a clip says it uses. An untagged clip is
// taken as players take it: BT.709 when it is high definition, else BT.601.
std::string ScaleMatrix(const VideoFrameFormat& format) {
    const std::string& matrix = format.colourMatrix;
    if (matrix == "bt709") return "bt709";
    if (matrix == "smpte170m" || matrix == "bt470bg") return "bt601";
    if (matrix == "bt2020nc" || matrix == "bt2020c") return "bt2020";
    if (matrix == "fcc" || matrix == "smpte240m") return matrix;
    return IsHighDefinition(format.sourceWidth, format.sourceHeight) ? "bt709" : "bt601";
}

}  // namespace

// Either side alone is enough: 1024x576 is not high definition, 640x720 is. The encoder picks its
// matrix and tags by this test too, so a new limit changes both reading and writing.
bool IsHighDefinition(int width, int height) { return width > 1024 || height > 576; }

std::string VideoFilterChain(const VideoFrameFormat& format) {
    FitPlacement placement =
        FitClip(format.sourceWidth, format.sourceHeight, format.width, format.height, format.fit);
    char text[256];
    std::snprintf(text, sizeof text, "fps=%s,scale=%d:%d:flags=bicubic:in_color_matrix=%s",
                  format.rateText.c_str(), placement.scaledWidth, placement.scaledHeight,
                  ScaleMatrix(format).c_str());
    std::string chain = text;
    // Any other range, or none, adds no in_range, which leaves the choice to the scale filter.
    if (format.colourRange == "tv" || format.colourRange == "pc") {
        chain += std::string(":in_range=") + (format.colourRange == "pc" ? "full" : "limited");
    }
    chain += ",setsar=1";
    // Rounding can leave the scaled picture a pixel larger or smaller than
    // the frame on either side: crop what is over, then pad what is short.
    int keptWidth = std::min(placement.scaledWidth, format.width);
    int keptHeight = std::min(placement.scaledHeight, format.height);
    // A negative offset is the part cut off at the left or top. Scaled to 1920x1082 for a
    // 1920x1080 frame with offsetY -1, this gives crop=1920:1080:0:1 and no pad follows.
    if (keptWidth < placement.scaledWidth || keptHeight < placement.scaledHeight) {
        std::snprintf(text, sizeof text, ",crop=%d:%d:%d:%d", keptWidth, keptHeight,
                      std::max(0, -placement.offsetX), std::max(0, -placement.offsetY));
        chain += text;
    }
    if (keptWidth < format.width || keptHeight < format.height) {
        std::snprintf(text, sizeof text, ",pad=%d:%d:%d:%d:black", format.width, format.height,
                      std::max(0, placement.offsetX), std::max(0, placement.offsetY));
        chain += text;
    }
    return chain + ",format=rgb24";
}

bool OpenVideoDecoder(const std::string& ffmpeg, const std::string& path, double startSeconds,
                      const VideoFrameFormat& format, VideoDecoder* decoder, std::string* error) {
    std::vector<std::string> args = {"-nostdin", "-v", "error"};
    // Before -i, -ss applies to the input, so ffmpeg seeks in the clip and the first frame read is
    // the one at startSeconds.
    if (startSeconds > 0) {
        char start[32];
        std::snprintf(start, sizeof start, "%.6f", startSeconds);
        args.insert(args.end(), {"-ss", start});
    }
    args.insert(args.end(), {"-i", "file:" + path, "-map", "0:v:0", "-vf", VideoFilterChain(format),
                             "-pix_fmt", "rgb24", "-f", "rawvideo", "pipe:1"});
    decoder->width = format.width;
    decoder->height = format.height;
    decoder->framesRead = 0;
    return StartChild(ffmpeg, args, ChildPipes::Output, &decoder->child, error);
}

bool ReadVideoFrame(VideoDecoder* decoder, Picture* picture) {
    ShapePicture(picture, decoder->width, decoder->height);
    // Raw video has no frame headers, so the picture must be shaped before the read: its buffer
    // size is what marks off one frame. On false the picture has already been reshaped, and
    // framesRead stays as it was.
    if (!ReadFromChild(&decoder->child, picture->rgb.data(), picture->rgb.size())) return false;
    ++decoder->framesRead;
    return true;
}

void CloseVideoDecoder(VideoDecoder* decoder) { StopChild(&decoder->child); }
