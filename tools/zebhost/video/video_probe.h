// What ffprobe says about a video file: the first video stream's size, pixel
// shape, nominal rate, length, colour space, transfer, fields and alpha, its
// first sound stream's channels, and where each stream starts. Native build
// only.
#pragma once

#include <cmath>
#include <string>

struct VideoInfo {
    int width = 0;  // as stored (turned upright)
    int height = 0;
    int shownWidth = 0;    // the width its pixel shape shows it at
    std::string rateText;  // as ffmpeg writes it, e.g. "30000/1001"
    double fps = 0;
    // The clip's length in the join: from the file's first stream's start
    // to the end of its picture (the video stream's own length, plus the
    // time before its picture starts).
    double seconds = 0;
    bool hasAudio = false;
    int audioChannels = 0;
    std::string colourMatrix;     // ffprobe's color_space ("bt709", "smpte170m"), empty if untagged
    std::string colourRange;      // "tv", "pc" or empty
    std::string colourPrimaries;  // color_primaries ("bt709", "bt2020"), empty if untagged
    std::string colourTransfer;   // color_transfer ("smpte2084" is PQ, "arib-std-b67" HLG)
    // "tt", "bb", "tb" or "bt" (ffprobe's field_order) when the picture is
    // interlaced: as its stream says, else as its first frames say, else as
    // ffmpeg's interlace detector finds; "progressive" otherwise.
    std::string fieldOrder = "progressive";
    std::string pixelFormat;  // as decoded, e.g. "yuv420p10le", "yuva444p12le"
    bool hasAlpha = false;    // its pixel format carries transparency
    // Seconds from the file's first stream's start to the picture's and to
    // the sound's (each stream has its own start time).
    double pictureStart = 0;
    double soundStart = 0;
};

// PQ (SMPTE 2084) or HLG (ARIB STD-B67): pictures of high dynamic range.
inline bool IsHdrTransfer(const std::string& transfer) { return transfer == "smpte2084" || transfer == "arib-std-b67"; }
// The time before the picture starts that the join shows as black: none
// when it is under one of the clip's frames (a few milliseconds of sound
// priming), which the first frame covers.
inline double PictureGap(const VideoInfo& info) {
    return info.pictureStart * info.fps >= 1 - 1e-3 ? info.pictureStart : 0;
}
inline bool IsInterlaced(const VideoInfo& info) { return info.fieldOrder != "progressive"; }
// The field shown first: the top one for "tt" and "bt" (bottom coded first,
// top shown first).
inline bool TopFieldFirst(const VideoInfo& info) { return info.fieldOrder == "tt" || info.fieldOrder == "bt"; }

// Why a clip's frames must be decoded and converted for the join rather
// than its packets copied ("its picture is HDR (PQ)", "it is interlaced",
// "it has transparency", "its picture starts 0.400 s after its sound"), or
// empty when none of these holds.
std::string ConversionReason(const VideoInfo& info);

// Finds ffmpeg and ffprobe on PATH; purpose ends the message when one is
// missing ("to read clip.mp4").
bool FindFfmpegTools(const std::string& purpose, std::string* ffmpeg, std::string* ffprobe, std::string* error);

// title names the clip in messages ("outgoing clip").
bool ProbeVideo(const std::string& ffprobe, const std::string& path, const std::string& title, VideoInfo* info,
                std::string* error);

// Whole frames of a clip seconds long at fps: ffmpeg's fps filter makes at
// least these, so a plan built on them does not run past the clip's end.
inline int FramesAtRate(double seconds, double fps) { return static_cast<int>(std::floor(seconds * fps + 1e-3)); }
