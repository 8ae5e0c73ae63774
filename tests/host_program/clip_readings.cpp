/*
 * Runs ffmpeg and ffprobe on a video and turns their output into values a test can compare.
 * Flashes and beeps come from decoded frames and samples, while the other readings are parsed from
 * text the tools print. A failed tool run fails the test through EXPECT but the reader still
 * returns what it has, so a result may be empty or a fallback. DamagePackets rewrites the file in
 * place and therefore stops at once with ASSERT.
 */
#include "tests/host_program/clip_readings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tests/host_program/test_videos.h"
#include "tools/zebhost/video/split_text.h"

namespace {

// The number after "key:" in text, or -1.
int CountAfter(const std::string& text, const std::string& key) {
    std::size_t found = text.find(key);
    // atoi skips the blanks ffmpeg pads its counts with and stops after the digits, so "TFF:   12
    // BFF:" gives 12.
    return found == std::string::npos ? -1 : std::atoi(text.c_str() + found + key.size());
}

}  // namespace

std::vector<double> FlashTimes(const std::string& path, int width, int height, double fps) {
    std::vector<double> times;
    bool bright = false;
    std::vector<Picture> frames = ReadVideoFrames(path, "", width, height);
    for (std::size_t index = 0; index < frames.size(); ++index) {
        double sum = 0;
        for (std::uint8_t value : frames[index].rgb) sum += value;
        bool now = sum / frames[index].rgb.size() > 128;
        // Only the change from dark to bright counts: at 25 fps, bright frames 50 to 52 give the
        // single time 2.0. A clip that starts bright has a flash at 0.
        if (now && !bright) times.push_back(index / fps);
        bright = now;
    }
    return times;
}

std::vector<double> BeepTimes(const std::string& path) {
    constexpr int kRate = 48000;
    std::string raw, errorText;
    EXPECT_EQ(RunFfmpegTool("ffmpeg",
                            {"-nostdin", "-v", "error", "-i", path, "-vn", "-ac", "1", "-ar", std::to_string(kRate),
                             "-f", "f32le", "pipe:1"},
                            &raw, &errorText),
              0)
        << errorText;
    std::vector<double> times;
    // Index of the last loud sample. Starting at 0 means a sound within the first fifth of a
    // second is not reported.
    long quietSince = 0;
    const long samples = static_cast<long>(raw.size() / sizeof(float));
    for (long index = 0; index < samples; ++index) {
        float sample;
        std::memcpy(&sample, raw.data() + index * sizeof(float), sizeof sample);
        if (std::fabs(sample) <= 0.1f) continue;
        // A fifth of a second is 9600 samples, far longer than the dips of a tone through zero, so
        // one beep gives one time.
        if (index - quietSince >= kRate / 5) times.push_back(static_cast<double>(index) / kRate);
        quietSince = index;
    }
    return times;
}

FieldReading ReadFields(const std::string& path) {
    FieldReading reading;
    std::string output, errorText;
    EXPECT_EQ(RunFfmpegTool("ffprobe",
                            {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=field_order", "-of",
                             "csv=p=0", path},
                            &output),
              0);
    reading.fieldOrder = SplitText(output, '\n').empty() ? "" : SplitText(output, '\n')[0];
    // No "-v error" here: idet reports at the info level, which that option would hide.
    EXPECT_EQ(RunFfmpegTool("ffmpeg", {"-nostdin", "-i", path, "-map", "0:v:0", "-vf", "idet", "-f", "null", "-"},
                            nullptr, &errorText),
              0);
    std::size_t multi = errorText.find("Multi frame detection:");
    // idet prints the same keys in an earlier single-frame line, so the search must start at the
    // multi-frame one. Without that line the counts come out negative.
    std::string counts = multi == std::string::npos ? "" : errorText.substr(multi);
    reading.interlaced = CountAfter(counts, "TFF:") + CountAfter(counts, "BFF:");
    reading.progressive = CountAfter(counts, "Progressive:");
    reading.undetermined = CountAfter(counts, "Undetermined:");
    return reading;
}

double PeakDecibels(const std::string& path) {
    std::string errorText;
    EXPECT_EQ(RunFfmpegTool("ffmpeg", {"-nostdin", "-i", path, "-vn", "-af", "volumedetect", "-f", "null", "-"},
                            nullptr, &errorText),
              0);
    const std::string key = "max_volume: ";
    std::size_t found = errorText.find(key);
    EXPECT_NE(found, std::string::npos) << errorText;
    return found == std::string::npos ? 0 : std::atof(errorText.c_str() + found + key.size());
}

void DamagePackets(const std::string& path, const std::string& stream, double from, double to, int kept) {
    std::string output;
    ASSERT_EQ(RunFfmpegTool("ffprobe",
                            {"-v", "error", "-select_streams", stream + ":0", "-show_entries",
                             "packet=pts_time,pos,size", "-of", "compact=p=0:nk=0", path},
                            &output),
              0);
    // Opening for both reading and writing keeps the existing content; writing alone would empty
    // the file.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    int damaged = 0;
    for (const std::string& line : SplitText(output, '\n')) {
        double start = -1;
        long position = -1, size = 0;
        for (const std::string& field : SplitText(line, '|')) {
            if (field.rfind("pts_time=", 0) == 0) start = std::atof(field.c_str() + 9);
            if (field.rfind("pos=", 0) == 0) position = std::atol(field.c_str() + 4);
            if (field.rfind("size=", 0) == 0) size = std::atol(field.c_str() + 5);
        }
        // The range includes from but not to. A packet no longer than kept has nothing to
        // overwrite.
        if (start < from || start >= to || position < 0 || size <= kept) continue;
        file.seekp(position + kept);
        // The file keeps its length and packet positions: with kept 8, a 200-byte packet gets 192
        // pattern bytes from its ninth byte on.
        file << std::string(static_cast<std::size_t>(size - kept), '\x5a');
        ++damaged;
    }
    // Without a damaged packet, a test would go on with an intact clip.
    ASSERT_GT(damaged, 0) << "no " << stream << " packets between " << from << " and " << to << " s";
}
