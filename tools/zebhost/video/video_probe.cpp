#include "tools/zebhost/video/video_probe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

std::string Known(const std::string& value) { return value == "unknown" || value == "N/A" ? std::string() : value; }

// "16:11" as a ratio; 1 when absent or meaningless.
double AspectValue(const std::string& text) {
    std::size_t colon = text.find(':');
    if (colon == std::string::npos) return 1;
    double numerator = std::strtod(text.c_str(), nullptr);
    double denominator = std::strtod(text.c_str() + colon + 1, nullptr);
    return numerator > 0 && denominator > 0 ? numerator / denominator : 1;
}

// The nominal rate: r_frame_rate, the rate the timestamps are laid out at,
// so that a clip that slows down for a while keeps its own rate rather
// than its average. avg_frame_rate where r_frame_rate is absent or looks
// like a time base (90000/1) rather than a rate.
//
// Files that keep times to the millisecond give 59.94 as 19001/317; a rate
// that close to one of the usual ones is that one.
std::string NominalRate(const std::string& rate, const std::string& averageRate) {
    double nominal = RateValue(rate), average = RateValue(averageRate);
    std::string chosen = nominal > 0 && nominal <= 1000 && !(average > nominal * 1.01)
                             ? rate
                             : (average > 0 ? averageRate : rate);
    double value = RateValue(chosen);
    for (const char* usual : {"24000/1001", "24/1", "25/1", "30000/1001", "30/1", "48/1", "50/1", "60000/1001", "60/1",
                              "100/1", "120000/1001", "120/1"}) {
        double usualValue = RateValue(usual);
        if (std::fabs(value - usualValue) < usualValue * 1e-4) return usual;
    }
    return chosen;
}

// The video stream's length from its packets, for files whose header gives
// no length of the video alone (WebM as browsers record it, Matroska with
// longer sound): from the first one's start to the last one's end. Such
// files keep times to the millisecond, which is not a whole frame at
// 30000/1001; so where the packets are as many as that span holds at the
// nominal rate, their count at the rate is the length.
bool PacketSeconds(const std::string& ffprobe, const std::string& path, double fps, double* seconds,
                   std::string* error) {
    ChildResult result;
    if (!RunChild(ffprobe,
                  {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts_time,duration_time", "-of",
                   "csv=p=0", "file:" + path},
                  &result, error)) {
        return false;
    }
    double first = 0, end = 0, last = 0, shortestStep = 0;
    bool any = false;
    int count = 0;
    for (const std::string& line : SplitText(result.output, '\n')) {
        std::vector<std::string> fields = SplitText(line, ',');
        if (fields.empty() || fields[0].empty() || fields[0] == "N/A") continue;
        double start = std::strtod(fields[0].c_str(), nullptr);
        double duration = fields.size() > 1 ? std::strtod(fields[1].c_str(), nullptr) : 0;
        if (any) {
            double step = std::fabs(start - last);
            if (step > 0 && (shortestStep == 0 || step < shortestStep)) shortestStep = step;
        }
        // A packet without a duration lasts until the next frame would start.
        if (!(duration > 0)) duration = shortestStep;
        first = any ? std::min(first, start) : start;
        end = any ? std::max(end, start + duration) : start + duration;
        last = start;
        any = true;
        ++count;
    }
    *seconds = any ? end - first : 0;
    if (fps > 0 && std::fabs(*seconds - count / fps) < 0.5 / fps) *seconds = count / fps;
    return true;
}

bool HasAlphaChannel(const std::string& pixelFormat) {
    for (const char* prefix : {"yuva", "gbrap", "ya", "rgba", "bgra", "argb", "abgr", "pal8"}) {
        if (pixelFormat.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

bool IsFieldOrder(const std::string& order) { return order == "tt" || order == "bb" || order == "tb" || order == "bt"; }

// A stream that does not say how its picture is scanned (DV, many MPEG
// files): its decoder marks interlaced frames; where it marks none, ffmpeg's
// interlace detector looks for combs in the first frames.
bool FindFieldOrder(const std::string& ffprobe, const std::string& path, VideoInfo* info, std::string* error) {
    ChildResult result;
    if (!RunChild(ffprobe,
                  {"-v", "error", "-select_streams", "v:0", "-read_intervals", "%+#3", "-show_entries",
                   "frame=interlaced_frame,top_field_first", "-of", "csv=p=0", "file:" + path},
                  &result, error)) {
        return false;
    }
    for (const std::string& line : SplitText(result.output, '\n')) {
        std::vector<std::string> flags = SplitText(line, ',');
        if (flags.size() >= 2 && flags[0] == "1") {
            info->fieldOrder = flags[1] == "1" ? "tt" : "bb";
            return true;
        }
    }
    std::string ffmpeg;
    if (!FindOnPath("ffmpeg", &ffmpeg)) return true;
    if (!RunChild(ffmpeg,
                  {"-nostdin", "-hide_banner", "-i", "file:" + path, "-map", "0:v:0", "-frames:v", "30", "-vf", "idet",
                   "-f", "null", "-"},
                  &result, error)) {
        return false;
    }
    // Over several frames, so that a still or a cut does not decide it.
    std::size_t found = result.errorText.find("Multi frame detection:");
    if (found == std::string::npos) return true;
    auto count = [&](const char* key) {
        std::size_t at = result.errorText.find(key, found);
        return at == std::string::npos ? 0 : std::atoi(result.errorText.c_str() + at + std::strlen(key));
    };
    int top = count("TFF:"), bottom = count("BFF:"), progressive = count("Progressive:");
    if (top + bottom > 2 * progressive && top + bottom >= 5) info->fieldOrder = top >= bottom ? "tt" : "bb";
    return true;
}

}  // namespace

std::string ConversionReason(const VideoInfo& info) {
    if (IsHdrTransfer(info.colourTransfer)) {
        return std::string("its picture is HDR (") + (info.colourTransfer == "smpte2084" ? "PQ" : "HLG") + ")";
    }
    if (IsInterlaced(info)) return "it is interlaced (" + info.fieldOrder + ")";
    if (info.hasAlpha) return "it has transparency (" + info.pixelFormat + ")";
    if (PictureGap(info) > 0) {
        char text[80];
        std::snprintf(text, sizeof text, "its picture starts %.3f s %s", info.pictureStart,
                      info.hasAudio && info.soundStart == 0 ? "after its sound" : "into the file");
        return text;
    }
    return "";
}

bool FindFfmpegTools(const std::string& purpose, std::string* ffmpeg, std::string* ffprobe, std::string* error) {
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

bool ProbeVideo(const std::string& ffprobe, const std::string& path, const std::string& title, VideoInfo* info,
                std::string* error) {
    ChildResult result;
    // "file:" keeps a name with a colon from being read as a protocol.
    std::vector<std::string> args = {"-v",
                                     "error",
                                     "-show_entries",
                                     "stream=codec_type,width,height,avg_frame_rate,r_frame_rate,duration,"
                                     "sample_aspect_ratio,channels,color_space,color_range,"
                                     "color_primaries,color_transfer,field_order,pix_fmt,start_time:"
                                     "stream_side_data=rotation:format=start_time",
                                     "-of",
                                     "compact=p=0:nk=0",
                                     "file:" + path};
    if (!RunChild(ffprobe, args, &result, error)) return false;
    if (result.status != 0) {
        *error = "ffmpeg cannot read " + title + " " + path + ": " + ProbeReason(result.errorText, "file:" + path);
        return false;
    }
    *info = VideoInfo{};
    bool video = false;
    double videoSeconds = 0;  // the video stream's own length, when the file gives it
    double fileStart = 0, pictureStart = 0, soundStart = 0;
    std::string fieldOrder;
    for (const std::string& line : SplitText(result.output, '\n')) {
        std::string type, width, height, averageRate, rate, duration, rotation, aspect, channels, matrix, range,
            primaries, transfer, order, pixelFormat, start;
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
            if (key == "sample_aspect_ratio") aspect = value;
            if (key == "channels") channels = value;
            if (key == "color_space") matrix = value;
            if (key == "color_range") range = value;
            if (key == "color_primaries") primaries = value;
            if (key == "color_transfer") transfer = value;
            if (key == "field_order") order = value;
            if (key == "pix_fmt") pixelFormat = value;
            if (key == "start_time") start = value;
        }
        double startSeconds = Known(start).empty() ? 0 : std::strtod(start.c_str(), nullptr);
        // The format's line: the earliest stream start, the time ffmpeg
        // counts the file from.
        if (type.empty() && !Known(start).empty()) fileStart = startSeconds;
        if (type == "audio" && !info->hasAudio) {
            info->hasAudio = true;
            info->audioChannels = std::atoi(channels.c_str());
            soundStart = startSeconds;
        }
        if (type == "video" && !video) {
            video = true;
            info->width = std::atoi(width.c_str());
            info->height = std::atoi(height.c_str());
            info->rateText = NominalRate(rate, averageRate);
            info->fps = RateValue(info->rateText);
            info->colourMatrix = Known(matrix);
            info->colourRange = Known(range);
            info->colourPrimaries = Known(primaries);
            info->colourTransfer = Known(transfer);
            info->pixelFormat = pixelFormat;
            info->hasAlpha = HasAlphaChannel(pixelFormat);
            fieldOrder = Known(order);
            pictureStart = startSeconds;
            // Pixels that are not square: the clip is shown wider or narrower.
            info->shownWidth = std::max(1, static_cast<int>(std::lround(info->width * AspectValue(aspect))));
            // Phones store portrait video turned on its side; ffmpeg turns
            // the decoded frames upright, so the upright size is the clip's.
            int quarterTurns = std::abs(std::atoi(rotation.c_str())) / 90;
            // (Such clips come from phones, with square pixels.)
            if (quarterTurns % 2 == 1) {
                std::swap(info->width, info->height);
                info->shownWidth = info->width;
            }
            videoSeconds = std::strtod(duration.c_str(), nullptr);
        }
    }
    // The file's length can include sound that runs on past the pictures,
    // and some files give none: without the stream's own length, its
    // packets tell.
    info->seconds = videoSeconds;
    if (video && !(videoSeconds > 0 && std::isfinite(videoSeconds)) &&
        !PacketSeconds(ffprobe, path, info->fps, &info->seconds, error)) {
        return false;
    }
    info->pictureStart = std::max(0.0, pictureStart - fileStart);
    info->soundStart = info->hasAudio ? std::max(0.0, soundStart - fileStart) : 0;
    info->seconds += PictureGap(*info);
    if (IsFieldOrder(fieldOrder)) {
        info->fieldOrder = fieldOrder;
    } else if (video && fieldOrder != "progressive" && !FindFieldOrder(ffprobe, path, info, error)) {
        return false;
    }
    if (!video || info->width <= 0 || info->height <= 0) {
        *error = "ffmpeg cannot read " + title + " " + path + ": it has no video stream";
        return false;
    }
    if (info->fps <= 0 || !(info->seconds > 0) || !std::isfinite(info->seconds)) {
        *error = "ffmpeg cannot read " + title + " " + path + ": it gives no frame rate or length";
        return false;
    }
    return true;
}
