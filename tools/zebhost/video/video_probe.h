// What ffprobe says about a video file: the first video stream's size, pixel
// shape, nominal rate, length and colour space, and its first sound
// stream's channels. Native build only.
#pragma once

#include <cmath>
#include <string>

struct VideoInfo {
    int width = 0;         // as stored (turned upright)
    int height = 0;
    int shownWidth = 0;    // the width its pixel shape shows it at
    std::string rateText;  // as ffmpeg writes it, e.g. "30000/1001"
    double fps = 0;
    double seconds = 0;    // the video stream's own length
    bool hasAudio = false;
    int audioChannels = 0;
    std::string colourMatrix;  // ffprobe's color_space ("bt709", "smpte170m"), empty if untagged
    std::string colourRange;   // "tv", "pc" or empty
};

// Finds ffmpeg and ffprobe on PATH; purpose ends the message when one is
// missing ("to read clip.mp4").
bool FindFfmpegTools(const std::string& purpose, std::string* ffmpeg, std::string* ffprobe,
                     std::string* error);

// title names the clip in messages ("outgoing clip").
bool ProbeVideo(const std::string& ffprobe, const std::string& path, const std::string& title,
                VideoInfo* info, std::string* error);

// Whole frames of a clip seconds long at fps: ffmpeg's fps filter makes at
// least these, so a plan built on them does not run past the clip's end.
inline int FramesAtRate(double seconds, double fps) {
    return static_cast<int>(std::floor(seconds * fps + 1e-3));
}
