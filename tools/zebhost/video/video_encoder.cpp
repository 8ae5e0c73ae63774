#include "tools/zebhost/video/video_encoder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <vector>

#include "h264_output_arguments.h"
#include "tools/zebhost/video/damage_report.h"
#include "tools/zebhost/video/split_text.h"
#include "tools/zebhost/video/video_decoder.h"

namespace {

// One clip's sound as filter input label: its own stream, padded with
// silence if short, or silence alone; cut to its share, in one format so
// that the crossfade can join them. Mono goes to both sides at its own
// level (a plain downmix to stereo would lower it by 3 dB).
//
// The sound keeps its place beside the picture: ffmpeg counts both from
// the file's first stream, and first_pts=0 fills a late start with
// silence (async lets swresample add and drop samples to follow the
// timestamps). The downmix is swresample's matrix (centre and surrounds at
// -3 dB, LFE left out), scaled by rematrix_maxval=1 so that no output
// channel can pass full scale: the same for every container.
std::string AudioBranch(const AudioPart& part, int input, const std::string& label) {
    const std::string format = "aformat=sample_fmts=fltp:channel_layouts=stereo";
    const std::string resample = "aresample=" + std::to_string(kAudioRate) + ":ocl=stereo:rematrix_maxval=1";
    std::string source;
    if (part.hasAudio) {
        source = "[" + std::to_string(input) + ":a:0]" + (part.channels == 1 ? "pan=stereo|c0=c0|c1=c0," : "") +
                 resample + ":async=1:first_pts=0," + format + ",apad";
    } else {
        source = "anullsrc=r=" + std::to_string(kAudioRate) + ":cl=stereo";
    }
    return source + ",atrim=end_sample=" + std::to_string(part.samples) + ",asetpts=PTS-STARTPTS" +
           (part.hasAudio ? "" : "," + resample + "," + format) + "[" + label + "]";
}

// ffmpeg's first message line: the cause (later lines are what followed
// from it, "Conversion failed!").
std::string FirstMessageLine(const std::string& text) {
    for (std::string line : SplitText(text, '\n')) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) return line;
    }
    return "";
}

// ffmpeg's name for the colour space of pictures this size.
std::string ColourTag(int width, int height) { return IsHighDefinition(width, height) ? "bt709" : "smpte170m"; }

bool HasAnyAudio(const EncoderSettings& settings) {
    for (const AudioPart& part : settings.audio) {
        if (part.hasAudio) return true;
    }
    return false;
}

}  // namespace

std::string ContainerForOutput(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".mp4") return "mp4";
    if (extension == ".mov") return "mov";
    if (extension == ".mkv") return "matroska";
    return "";
}

std::vector<std::string> EncoderArguments(const EncoderSettings& settings, const std::string& temporaryPath) {
    std::vector<std::string> args = {"-nostdin", "-v", "error", "-y"};
    int nextInput = 0;
    if (settings.withVideo) {
        args.insert(args.end(), {"-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                                 std::to_string(settings.width) + "x" + std::to_string(settings.height), "-r",
                                 settings.rateText, "-i", "pipe:0"});
        ++nextInput;
    }
    std::vector<int> inputs;
    for (const AudioPart& part : settings.audio) {
        inputs.push_back(part.hasAudio ? nextInput++ : 0);
        if (part.hasAudio) args.insert(args.end(), {"-vn", "-i", "file:" + part.path});
    }
    if (settings.withVideo) args.insert(args.end(), {"-map", "0:v"});
    if (HasAnyAudio(settings)) {
        std::string graph;
        for (std::size_t part = 0; part < settings.audio.size(); ++part) {
            graph += AudioBranch(settings.audio[part], inputs[part], "a" + std::to_string(part)) + ";";
        }
        // Equal power: unrelated sounds keep their loudness half-way.
        std::string mixed = "a0";
        for (std::size_t part = 1; part < settings.audio.size(); ++part) {
            const std::string next = part + 1 == settings.audio.size() ? "a" : "x" + std::to_string(part);
            graph += "[" + mixed + "][a" + std::to_string(part) +
                     "]acrossfade=ns=" + std::to_string(settings.crossfadeSamples[part - 1]) + ":c1=qsin:c2=qsin[" +
                     next + "]" + (next == "a" ? "" : ";");
            mixed = next;
        }
        args.insert(args.end(), {"-filter_complex", graph, "-map", "[a]"});
    }
    if (!settings.withVideo) {
        args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k", "-f", settings.container, "file:" + temporaryPath});
        return args;
    }
    if (settings.container == "matroska") {
        // Lossless RGB, which has no matrix; its primaries and transfer
        // are those the clips were taken to have.
        const std::string tag = ColourTag(settings.width, settings.height);
        args.insert(args.end(), {"-c:v", "ffv1", "-pix_fmt", "gbrp", "-colorspace", "rgb", "-color_primaries", tag,
                                 "-color_trc", tag, "-color_range", "pc"});
        if (HasAnyAudio(settings)) args.insert(args.end(), {"-c:a", "flac"});
    } else {
        std::vector<std::string> yuv = YuvArguments(settings.width, settings.height);
        args.insert(args.end(), yuv.begin(), yuv.end());
        args.insert(args.end(), {"-movflags", "+faststart"});
        // The rate's own time scale: left to itself the muxer picks one that
        // 30000/1001 or 60000/1001 does not divide, and the rate comes out as
        // an approximation such as 19001/317.
        std::size_t slash = settings.rateText.find('/');
        if (slash != std::string::npos) {
            args.insert(args.end(), {"-video_track_timescale", settings.rateText.substr(0, slash)});
        }
        if (HasAnyAudio(settings)) args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k"});
    }
    args.insert(args.end(), {"-f", settings.container, "file:" + temporaryPath});
    return args;
}

std::vector<std::string> YuvArguments(int width, int height) {
    const std::string matrix = IsHighDefinition(width, height) ? "bt709" : "bt601";
    const std::string tag = ColourTag(width, height);
    // The shared H.264 arguments, their filter chain ending in our own
    // conversion to YUV (left to itself, ffmpeg converts as BT.601).
    const std::string conversion = "scale=out_color_matrix=" + matrix + ":out_range=limited,format=yuv420p";
    std::vector<std::string> args(std::begin(kH264OutputArguments), std::end(kH264OutputArguments));
    auto filter = std::find(args.begin(), args.end(), "-vf");
    if (filter != args.end() && filter + 1 != args.end()) {
        *(filter + 1) += "," + conversion;
    } else {
        args.insert(args.begin(), {"-vf", conversion});
    }
    args.insert(args.end(), {"-colorspace", tag, "-color_primaries", tag, "-color_trc", tag, "-color_range", "tv"});
    return args;
}

long long SamplesFor(int frames, double fps) { return std::llround(static_cast<double>(frames) * kAudioRate / fps); }

bool OpenVideoEncoder(const std::string& ffmpeg, const EncoderSettings& settings, const std::string& temporaryPath,
                      VideoEncoder* encoder, std::string* error) {
    encoder->ffmpeg = ffmpeg;
    encoder->inputs.clear();
    encoder->warnings.clear();
    // Inputs in the order EncoderArguments gives them.
    for (const AudioPart& part : settings.audio) {
        if (part.hasAudio) encoder->inputs.push_back(part);
    }
    return StartChild(ffmpeg, EncoderArguments(settings, temporaryPath), ChildPipes::Input, &encoder->child, error,
                      true);
}

bool WriteVideoFrame(VideoEncoder* encoder, const Picture& picture) {
    return WriteToChild(&encoder->child, picture.rgb.data(), picture.rgb.size());
}

std::string EncoderFailure(VideoEncoder* encoder) {
    std::string errorText;
    FinishChild(&encoder->child, &errorText);
    std::string reason = FirstMessageLine(errorText);
    return reason.empty() ? "" : ": " + reason;
}

bool FinishVideoEncoder(VideoEncoder* encoder, const std::string& outputPath, std::string* error) {
    std::string errorText;
    int status = FinishChild(&encoder->child, &errorText);
    // ffmpeg runs at "-v error", so anything it says is an error; it can
    // end with status 0 after failing to write a file's end. What its
    // decoders say is about the clips.
    SortedMessages messages = SortMessages(errorText);
    for (const auto& [input, lines] : messages.decoding) {
        if (input < 1 || input > static_cast<int>(encoder->inputs.size())) {
            messages.rest.insert(messages.rest.end(), lines.begin(), lines.end());
            continue;
        }
        const AudioPart& clip = encoder->inputs[input - 1];
        std::string where = DamageTime(encoder->ffmpeg, clip.path, "a");
        std::string line = clip.title + " " + clip.path + ": its sound " +
                           (status == 0 ? "is damaged" : "cannot be decoded") + where + " (" + lines.front() + ")";
        if (status != 0 && messages.rest.empty()) {
            *error = line;
            return false;
        }
        encoder->warnings.push_back(line + "; ffmpeg's decoder concealed it");
    }
    if (status != 0 || !messages.rest.empty()) {
        std::string reason = messages.rest.empty() ? "" : messages.rest.front();
        *error = "ffmpeg failed to write " + outputPath +
                 (status != 0 ? " (status " + std::to_string(status) + ")" : "") +
                 (reason.empty() ? "" : ": " + reason);
        encoder->warnings.clear();
        return false;
    }
    return true;
}

void AbandonVideoEncoder(VideoEncoder* encoder) { StopChild(&encoder->child); }
