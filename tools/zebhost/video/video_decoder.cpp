#include "tools/zebhost/video/video_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/zebhost/video/damage_report.h"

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

double RateOf(const std::string& text) {
    double numerator = std::atof(text.c_str());
    std::size_t slash = text.find('/');
    double denominator = slash == std::string::npos ? 1 : std::atof(text.c_str() + slash + 1);
    return denominator > 0 ? numerator / denominator : 0;
}

// The output's SDR space, as the encoder tags it: BT.709 for high
// definition, SMPTE 170M otherwise.
std::string OutputSpace(const VideoFrameFormat& format) {
    return IsHighDefinition(format.width, format.height) ? "bt709" : "smpte170m";
}

bool ToneMapped(const VideoFrameFormat& format) { return IsHdrTransfer(format.clip.colourTransfer); }

// A field rate the join can show: one frame per field; else one per frame.
bool FramePerField(const VideoFrameFormat& format) {
    return format.clip.fps > 0 && RateOf(format.rateText) >= 2 * format.clip.fps * 0.99;
}

// bwdif (yadif's successor in ffmpeg, with fewer artefacts on moving
// edges), told the field order, deinterlacing every frame: the stream
// says it is interlaced even where a frame's own flag does not.
std::string Deinterlace(const VideoFrameFormat& format) {
    return std::string("bwdif=mode=") + (FramePerField(format) ? "send_field" : "send_frame") +
           ":parity=" + (TopFieldFirst(format.clip) ? "tff" : "bff") + ":deint=all,";
}

// PQ or HLG to the output's SDR with zimg (zscale) and ffmpeg's tonemap:
// to linear light with HDR reference white (203 cd/m2) as SDR white, into
// the output's primaries, Mobius (which leaves what SDR can show nearly
// as it is and rolls off the highlights, without desaturating them), back
// to the SDR transfer, as RGB. Untagged primaries of an HDR clip are
// BT.2020's.
std::string ToneMap(const VideoFrameFormat& format) {
    const VideoInfo& clip = format.clip;
    std::string primaries = clip.colourPrimaries.empty() ? "bt2020" : clip.colourPrimaries;
    std::string matrix = clip.colourMatrix.empty() ? "bt2020nc" : clip.colourMatrix;
    std::string range = clip.colourRange == "pc" ? "full" : "limited";
    return "zscale=tin=" + clip.colourTransfer + ":pin=" + primaries + ":min=" + matrix + ":rin=" + range +
           ":t=linear:npl=203,format=gbrpf32le,zscale=p=" + OutputSpace(format) +
           ",tonemap=tonemap=mobius:desat=0,zscale=t=bt709,format=gbrp,";
}

}  // namespace

// Either side alone is enough: 1024x576 is not high definition, 640x720 is. The encoder picks its
// matrix and tags by this test too, so a new limit changes both reading and writing.
bool IsHighDefinition(int width, int height) { return width > 1024 || height > 576; }

std::string VideoFilterChain(const VideoFrameFormat& format) {
    FitPlacement placement = FitClip(format.sourceWidth, format.sourceHeight, format.width, format.height, format.fit);
    char text[256];
    std::string chain = IsInterlaced(format.clip) ? Deinterlace(format) : "";
    // A picture that starts late: its frames keep their times, and the
    // frames before the first one are made (then shown black).
    chain += "fps=" + format.rateText + (PictureGap(format.clip) > 0 ? ":start_time=0" : "") + ",";
    if (ToneMapped(format)) chain += ToneMap(format);
    std::snprintf(text, sizeof text, "scale=%d:%d:flags=bicubic", placement.scaledWidth, placement.scaledHeight);
    chain += text;
    // (Tone-mapped pictures are RGB already.)
    if (!ToneMapped(format)) {
        chain += ":in_color_matrix=" + ScaleMatrix(format);
        if (format.colourRange == "tv" || format.colourRange == "pc") {
            chain += std::string(":in_range=") + (format.colourRange == "pc" ? "full" : "limited");
        }
    }
    // Transparent pixels as players show them: over black.
    if (format.clip.hasAlpha) chain += ",format=rgba,premultiply=inplace=1";
    chain += ",setsar=1";
    // Rounding can leave the scaled picture a pixel larger or smaller than
    // the frame on either side: crop what is over, then pad what is short.
    int keptWidth = std::min(placement.scaledWidth, format.width);
    int keptHeight = std::min(placement.scaledHeight, format.height);
    if (keptWidth < placement.scaledWidth || keptHeight < placement.scaledHeight) {
        std::snprintf(text, sizeof text, ",crop=%d:%d:%d:%d", keptWidth, keptHeight, std::max(0, -placement.offsetX),
                      std::max(0, -placement.offsetY));
        chain += text;
    }
    if (keptWidth < format.width || keptHeight < format.height) {
        std::snprintf(text, sizeof text, ",pad=%d:%d:%d:%d:black", format.width, format.height,
                      std::max(0, placement.offsetX), std::max(0, placement.offsetY));
        chain += text;
    }
    return chain + ",format=rgb24";
}

std::vector<std::string> ClipConversions(const VideoFrameFormat& format) {
    std::vector<std::string> lines;
    const VideoInfo& clip = format.clip;
    if (IsInterlaced(clip)) {
        char rate[64];
        std::snprintf(rate, sizeof rate, "%.4g", clip.fps * (FramePerField(format) ? 2 : 1));
        lines.push_back(
            std::string("deinterlaced (") + (TopFieldFirst(clip) ? "top" : "bottom") + " field first) with bwdif, " +
            (FramePerField(format) ? "one frame per field" : "one frame per frame") + ", " + rate + " frames/s");
    }
    if (ToneMapped(format)) {
        lines.push_back(std::string("tone-mapped from HDR (") + (clip.colourTransfer == "smpte2084" ? "PQ" : "HLG") +
                        ", " + (clip.colourPrimaries.empty() ? "bt2020" : clip.colourPrimaries) + ") to SDR " +
                        (OutputSpace(format) == "bt709" ? "BT.709" : "SMPTE 170M") +
                        " with zscale and tonemap (mobius)");
    }
    if (clip.hasAlpha) {
        lines.push_back("its transparency (" + clip.pixelFormat + ") shown over black");
    }
    if (PictureGap(clip) > 0) {
        char gap[96];
        std::snprintf(gap, sizeof gap, "its picture starts %.3f s %s: black until then", clip.pictureStart,
                      clip.hasAudio && clip.soundStart == 0 ? "after its sound" : "into the file");
        lines.push_back(gap);
    }
    return lines;
}

bool OpenVideoDecoder(const std::string& ffmpeg, const std::string& path, double startSeconds,
                      const VideoFrameFormat& format, VideoDecoder* decoder, std::string* error) {
    std::vector<std::string> args = {"-nostdin", "-v", "error"};
    if (startSeconds > 0) {
        char start[32];
        std::snprintf(start, sizeof start, "%.6f", startSeconds);
        args.insert(args.end(), {"-ss", start});
    }
    args.insert(args.end(), {"-i", "file:" + path, "-map", "0:v:0", "-vf", VideoFilterChain(format), "-pix_fmt",
                             "rgb24", "-f", "rawvideo", "pipe:1"});
    decoder->width = format.width;
    decoder->height = format.height;
    decoder->framesRead = 0;
    decoder->path = path;
    decoder->ffmpeg = ffmpeg;
    decoder->fps = RateOf(format.rateText);
    decoder->damage.clear();
    double gap = PictureGap(format.clip) - startSeconds;
    decoder->blackFrames = gap > 0 ? static_cast<int>(std::floor(gap * decoder->fps + 1e-3)) : 0;
    return StartChild(ffmpeg, args, ChildPipes::Output, &decoder->child, error, true);
}

bool ReadVideoFrame(VideoDecoder* decoder, Picture* picture) {
    ShapePicture(picture, decoder->width, decoder->height);
    if (!ReadFromChild(&decoder->child, picture->rgb.data(), picture->rgb.size())) return false;
    if (decoder->framesRead < decoder->blackFrames) {
        std::fill(picture->rgb.begin(), picture->rgb.end(), 0);
    }
    ++decoder->framesRead;
    return true;
}

std::string DecoderStopReason(VideoDecoder* decoder) {
    std::string errorText;
    FinishChild(&decoder->child, &errorText);
    char time[64];
    std::snprintf(time, sizeof time, "its picture stops at %.2f s",
                  decoder->fps > 0 ? decoder->framesRead / decoder->fps : 0.0);
    std::string words = DecoderWords(errorText);
    return time + (words.empty() ? std::string() : " (" + words + ")");
}

void CloseVideoDecoder(VideoDecoder* decoder) {
    if (decoder->child.pid < 0) return;
    std::string errorText;
    // Read to the end or stopped early, ffmpeg's messages are the decoder's.
    StopChild(&decoder->child, &errorText);
    decoder->damage = DecoderWords(errorText);
}

std::string DamageWarning(const VideoDecoder& decoder) {
    if (decoder.damage.empty()) return "";
    return "its picture is damaged" + DamageTime(decoder.ffmpeg, decoder.path, "v") + " (" + decoder.damage +
           "); ffmpeg's decoder concealed it";
}
