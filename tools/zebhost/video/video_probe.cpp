#include "tools/zebhost/video/video_probe.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "tools/zebhost/video/child_process.h"
#include "tools/zebhost/video/split_text.h"
#include "tools/zebhost/video/program_path.h"

namespace {

// "30000/1001", "25/1" or "25"; 0 when it is none of these.
double RateValue(const std::string& text) {
    char* end = nullptr;
    double numerator = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return 0;
    if (*end == '\0') return numerator;
    if (*end != '/') return 0;
    double denominator = std::strtod(end + 1, nullptr);
    return denominator > 0 ? numerator / denominator : 0;
}

// ffprobe's error, trimmed to its last line and without the file name it
// starts with.
std::string ProbeReason(const std::string& errorText, const std::string& path) {
    std::string text = errorText;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::size_t lineStart = text.rfind('\n');
    if (lineStart != std::string::npos) text = text.substr(lineStart + 1);
    if (text.rfind(path + ": ", 0) == 0) text = text.substr(path.size() + 2);
    return text.empty() ? "not a video ffmpeg can read" : text;
}

}  // namespace

bool FindFfmpegTools(const std::string& purpose, std::string* ffmpeg, std::string* ffprobe,
                     std::string* error) {
    if (!FindOnPath("ffmpeg", ffmpeg)) {
        *error = "ffmpeg is not on PATH, and zebhost needs it " + purpose;
        return false;
    }
    if (!FindOnPath("ffprobe", ffprobe)) {
        *error = "ffprobe (part of ffmpeg) is not on PATH, and zebhost needs it " + purpose;
        return false;
    }
    return true;
}

bool ProbeVideo(const std::string& ffprobe, const std::string& path, const std::string& role,
                VideoInfo* info, std::string* error) {
    ChildResult result;
    // "file:" keeps a name with a colon from being read as a protocol.
    std::vector<std::string> args = {"-v", "error", "-show_entries",
                                     "stream=codec_type,width,height,avg_frame_rate,r_frame_rate,duration:"
                                     "stream_side_data=rotation:format=duration",
                                     "-of", "compact=p=0:nk=0", "file:" + path};
    if (!RunChild(ffprobe, args, &result, error)) return false;
    if (result.status != 0) {
        *error = "ffmpeg cannot read " + role + " clip " + path + ": " +
                 ProbeReason(result.errorText, "file:" + path);
        return false;
    }
    *info = VideoInfo{};
    bool video = false;
    double videoSeconds = 0;  // the video stream's own length, when the file gives it
    for (const std::string& line : SplitText(result.output, '\n')) {
        std::string type, width, height, averageRate, rate, duration, rotation;
        for (const std::string& field : SplitText(line, '|')) {
            std::size_t equals = field.find('=');
            if (equals == std::string::npos) continue;
            std::string key = field.substr(0, equals), value = field.substr(equals + 1);
            if (key == "codec_type") type = value;
            if (key == "width") width = value;
            if (key == "height") height = value;
            if (key == "avg_frame_rate") averageRate = value;
            if (key == "r_frame_rate") rate = value;
            if (key == "duration") duration = value;
            if (key == "rotation") rotation = value;
        }
        if (type == "audio") info->hasAudio = true;
        if (type == "video" && !video) {
            video = true;
            info->width = std::atoi(width.c_str());
            info->height = std::atoi(height.c_str());
            info->rateText = RateValue(averageRate) > 0 ? averageRate : rate;
            info->fps = RateValue(info->rateText);
            // Phones store portrait video turned on its side; ffmpeg turns
            // the decoded frames upright, so the upright size is the clip's.
            int quarterTurns = std::abs(std::atoi(rotation.c_str())) / 90;
            if (quarterTurns % 2 == 1) std::swap(info->width, info->height);
            videoSeconds = std::strtod(duration.c_str(), nullptr);
        }
        if (type.empty() && !duration.empty()) info->seconds = std::strtod(duration.c_str(), nullptr);
    }
    // The file's length can include sound that runs on past the pictures.
    if (videoSeconds > 0 && std::isfinite(videoSeconds)) info->seconds = videoSeconds;
    if (!video || info->width <= 0 || info->height <= 0) {
        *error = "ffmpeg cannot read " + role + " clip " + path + ": it has no video stream";
        return false;
    }
    if (info->fps <= 0 || !(info->seconds > 0) || !std::isfinite(info->seconds)) {
        *error = "ffmpeg cannot read " + role + " clip " + path +
                 ": it gives no frame rate or length";
        return false;
    }
    return true;
}
