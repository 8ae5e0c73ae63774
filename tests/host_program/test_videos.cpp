/*
 * Each helper builds an argument list, and RunFfmpegTool runs it and hands back the exit status
 * and captured text. Clips are written to a file, while frames, levels and durations are parsed
 * from what the tool prints. The helpers share no state, so a clip only has to be made before it
 * is read.
 */
#include "tests/host_program/test_videos.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tools/zebhost/video/child_process.h"
#include "tools/zebhost/video/program_path.h"

// A missing or unstartable tool fails the test, returns -1 and leaves both strings untouched. A
// nonzero exit status is only returned, for the caller to judge.
int RunFfmpegTool(const std::string& tool, const std::vector<std::string>& args, std::string* output,
                  std::string* errorText) {
    std::string program, error;
    if (!FindOnPath(tool, &program)) {
        ADD_FAILURE() << tool << " is not on PATH; the video tests need it";
        return -1;
    }
    ChildResult result;
    if (!RunChild(program, args, &result, &error)) {
        ADD_FAILURE() << error;
        return -1;
    }
    if (output != nullptr) *output = result.output;
    if (errorText != nullptr) *errorText = result.errorText;
    return result.status;
}

// The duration is appended with a colon, so source must already carry an option, as in
// "testsrc=size=64x48".
void MakeTestVideo(const std::string& path, const std::string& source, double duration, bool withTone) {
    std::string seconds = std::to_string(duration);
    std::vector<std::string> args = {"-nostdin", "-v",    "error", "-y",
                                     "-f",       "lavfi", "-i",    source + ":duration=" + seconds};
    if (withTone) {
        // The tone is a second input, so it must precede the output options; the codec after its
        // -i applies to the output.
        args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440:duration=" + seconds, "-c:a", "flac"});
    }
    // gbrp keeps the samples as RGB, avoiding a lossy conversion to YUV.
    args.insert(args.end(), {"-c:v", "ffv1", "-pix_fmt", "gbrp", "-f", "matroska", path});
    std::string errorText;
    ASSERT_EQ(RunFfmpegTool("ffmpeg", args, nullptr, &errorText), 0) << errorText;
}

std::vector<Picture> ReadVideoFrames(const std::string& path, const std::string& filter, int width, int height) {
    std::vector<std::string> args = {"-nostdin", "-v", "error", "-i", path};
    if (!filter.empty()) args.insert(args.end(), {"-vf", filter});
    args.insert(args.end(), {"-pix_fmt", "rgb24", "-f", "rawvideo", "pipe:1"});
    std::string raw, errorText;
    std::vector<Picture> frames;
    EXPECT_EQ(RunFfmpegTool("ffmpeg", args, &raw, &errorText), 0) << errorText;
    // Both sizes must be positive and match the filtered output; they only cut the bytes and scale
    // nothing. For 64x48 a frame is 9216 bytes, so 20000 bytes would give two frames and a failed
    // check.
    const std::size_t frameBytes = static_cast<std::size_t>(width) * height * 3;
    EXPECT_EQ(raw.size() % frameBytes, 0u) << "not whole " << width << "x" << height << " frames";
    for (std::size_t offset = 0; offset + frameBytes <= raw.size(); offset += frameBytes) {
        Picture frame;
        ResizePicture(&frame, width, height);
        std::copy(raw.begin() + static_cast<std::ptrdiff_t>(offset),
                  raw.begin() + static_cast<std::ptrdiff_t>(offset + frameBytes), frame.rgb.begin());
        frames.push_back(std::move(frame));
    }
    return frames;
}

double SoundLevelDecibels(const std::string& path, double from, double length, const std::string& level) {
    std::string errorText;
    // No "-v error" here: volumedetect reports at info level on the error stream.
    EXPECT_EQ(RunFfmpegTool("ffmpeg",
                            {"-nostdin", "-ss", std::to_string(from), "-t", std::to_string(length), "-i", path, "-vn",
                             "-af", "volumedetect", "-f", "null", "-"},
                            nullptr, &errorText),
              0);
    const std::string key = level + ": ";
    const std::size_t found = errorText.find(key);
    // From "mean_volume: -21.0 dB" atof reads -21 and stops at the blank.
    return found == std::string::npos ? 0 : std::atof(errorText.c_str() + found + key.size());
}

double StreamSeconds(const std::string& path, const std::string& stream) {
    std::string output;
    // p=0 drops the section name, so the output starts with the value.
    EXPECT_EQ(RunFfmpegTool("ffprobe",
                            {"-v", "error", "-select_streams", stream, "-show_entries", "stream=duration", "-of",
                             "csv=p=0", path},
                            &output),
              0);
    return output.empty() ? -1 : std::atof(output.c_str());
}
