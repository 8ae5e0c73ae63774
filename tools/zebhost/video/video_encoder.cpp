#include "tools/zebhost/video/video_encoder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <vector>

#include "h264_output_arguments.h"

namespace {

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", seconds);
    return text;
}

// One clip's sound as filter input label: its own stream, padded with
// silence if short, or silence alone; cut to its share, in one format so
// that the crossfade can join them.
std::string AudioBranch(const AudioPart& part, int input, const std::string& label) {
    const std::string common = "aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo";
    std::string source = part.hasAudio
                             ? "[" + std::to_string(input) + ":a:0]" + common + ",apad"
                             : "anullsrc=r=48000:cl=stereo";
    return source + ",atrim=duration=" + Seconds(part.seconds) + ",asetpts=PTS-STARTPTS" +
           (part.hasAudio ? "" : "," + common) + "[" + label + "]";
}

bool HasAnyAudio(const EncoderSettings& settings) {
    return settings.outgoing.hasAudio || settings.incoming.hasAudio;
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

std::vector<std::string> EncoderArguments(const EncoderSettings& settings,
                                          const std::string& temporaryPath) {
    std::vector<std::string> args = {"-nostdin", "-v", "error", "-y",
                                     "-f", "rawvideo", "-pix_fmt", "rgb24",
                                     "-s", std::to_string(settings.width) + "x" + std::to_string(settings.height),
                                     "-r", settings.rateText, "-i", "pipe:0"};
    int nextInput = 1;
    int outgoingInput = 0, incomingInput = 0;
    if (settings.outgoing.hasAudio) {
        outgoingInput = nextInput++;
        args.insert(args.end(), {"-vn", "-i", "file:" + settings.outgoing.path});
    }
    if (settings.incoming.hasAudio) {
        incomingInput = nextInput++;
        args.insert(args.end(), {"-vn", "-i", "file:" + settings.incoming.path});
    }
    args.insert(args.end(), {"-map", "0:v"});
    if (HasAnyAudio(settings)) {
        std::string graph = AudioBranch(settings.outgoing, outgoingInput, "a0") + ";" +
                            AudioBranch(settings.incoming, incomingInput, "a1") +
                            ";[a0][a1]acrossfade=d=" + Seconds(settings.crossfadeSeconds) + "[a]";
        args.insert(args.end(), {"-filter_complex", graph, "-map", "[a]"});
    }
    if (settings.container == "matroska") {
        args.insert(args.end(), {"-c:v", "ffv1", "-pix_fmt", "gbrp"});
        if (HasAnyAudio(settings)) args.insert(args.end(), {"-c:a", "flac"});
    } else {
        args.insert(args.end(), std::begin(kH264OutputArguments), std::end(kH264OutputArguments));
        args.insert(args.end(), {"-movflags", "+faststart"});
        if (HasAnyAudio(settings)) args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k"});
    }
    args.insert(args.end(), {"-f", settings.container, "file:" + temporaryPath});
    return args;
}

bool OpenVideoEncoder(const std::string& ffmpeg, const EncoderSettings& settings,
                      const std::string& temporaryPath, VideoEncoder* encoder, std::string* error) {
    return StartChild(ffmpeg, EncoderArguments(settings, temporaryPath), ChildPipes::Input,
                      &encoder->child, error);
}

bool WriteVideoFrame(VideoEncoder* encoder, const Picture& picture) {
    return WriteToChild(&encoder->child, picture.rgb.data(), picture.rgb.size());
}

bool FinishVideoEncoder(VideoEncoder* encoder, const std::string& outputPath, std::string* error) {
    int status = FinishChild(&encoder->child);
    if (status != 0) {
        *error = "ffmpeg failed to write " + outputPath + " (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

void AbandonVideoEncoder(VideoEncoder* encoder) { StopChild(&encoder->child); }
