#include "tools/zebhost/video/video_decoder.h"

#include <cstdio>
#include <vector>

std::string VideoFilterChain(const VideoFrameFormat& format) {
    FitPlacement placement =
        FitClip(format.sourceWidth, format.sourceHeight, format.width, format.height, format.fit);
    char text[256];
    std::snprintf(text, sizeof text, "fps=%s,scale=%d:%d:flags=bicubic,setsar=1",
                  format.rateText.c_str(), placement.scaledWidth, placement.scaledHeight);
    std::string chain = text;
    if (placement.offsetX > 0 || placement.offsetY > 0) {
        std::snprintf(text, sizeof text, ",pad=%d:%d:%d:%d:black", format.width, format.height,
                      placement.offsetX, placement.offsetY);
        chain += text;
    } else if (placement.offsetX < 0 || placement.offsetY < 0) {
        std::snprintf(text, sizeof text, ",crop=%d:%d:%d:%d", format.width, format.height,
                      -placement.offsetX, -placement.offsetY);
        chain += text;
    }
    return chain + ",format=rgb24";
}

bool OpenVideoDecoder(const std::string& ffmpeg, const std::string& path, double startSeconds,
                      const VideoFrameFormat& format, VideoDecoder* decoder, std::string* error) {
    std::vector<std::string> args = {"-nostdin", "-v", "error"};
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
    if (!ReadFromChild(&decoder->child, picture->rgb.data(), picture->rgb.size())) return false;
    ++decoder->framesRead;
    return true;
}

void CloseVideoDecoder(VideoDecoder* decoder) { StopChild(&decoder->child); }
