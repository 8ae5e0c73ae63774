// zebhost join on the kinds of clip people really have, one table row per
// kind: each row makes its clips with ffmpeg and says what the joined video
// must be (frames, size, pixel shape, rate, sound length and level, colour
// tags). The expectations are the row's own arithmetic on its recipe, read
// back with ffprobe; nothing here comes from zebhost's own filter chain.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/host_program/clip_readings.h"
#include "tests/host_program/host_fixture.h"
#include "tests/host_program/test_videos.h"
#include "tools/zebhost/video/split_text.h"

namespace {

namespace fs = std::filesystem;

// How a recipe's file is finished: as ffmpeg wrote it; written through a
// pipe, as a browser's recorder writes WebM (no length in the header); cut
// to its first half, as a copy that broke off; or with its sound packets
// from 0.5 s to 0.6 s, or its picture's from 0.8 s to 0.9 s (all but each
// one's first NAL unit's length and header), overwritten.
enum class Finish { AsWritten, ThroughPipe, CutInHalf, DamagedSound, DamagedPicture };

struct ClipRecipe {
    std::string name;               // file name in the test's folder
    std::vector<std::string> args;  // ffmpeg's arguments before the output file
    Finish finish = Finish::AsWritten;
};

// Which stretch of the joined sound to measure, and the mean level it must
// have (within 1 dB).
struct LevelCheck {
    double from = 0, length = 0, meanDecibels = 0;
};

// One pixel of a frame of the joined video (frame -1: the last), in RGB,
// each value within `tolerance`.
struct PixelCheck {
    int frame, x, y;
    int red, green, blue;
    int tolerance;
};

// Further checks, for the rows that need them.
struct RowChecks {
    std::vector<PixelCheck> pixels;
    int flashes = 0;                // flashes in the picture, each with its beep within a frame
    bool progressive = false;       // flagged progressive, and ffmpeg's idet finds it so
    double peakBelowDecibels = 1;   // the sound's peak stays below this (1: not checked)
    std::vector<std::string> says;  // fragments of what zebhost prints, output or error
};

struct JoinRow {
    const char* name;
    ClipRecipe outgoing, incoming;
    std::vector<std::string> options;  // after the clips; --out is added
    std::string out;                   // output file name
    int frames;                        // the joined video's frames
    int width, height;
    std::string rate;    // as ffprobe gives it, e.g. "30000/1001"
    bool sound;          // an audio stream lasting as long as the video
    std::string colour;  // "matrix/primaries/transfer/range", empty: not checked
    std::vector<LevelCheck> levels;
    bool barsKeepTheirValues = false;  // the incoming clip's last frame, in YUV, within 2 levels
    int steadyFrames = 0;              // a still outgoing clip: its frames in the video are alike
    RowChecks checks = {};
};

// ffmpeg's sine source is at amplitude 1/8: a mean level of 20 log10(1/8/sqrt 2).
const double kSineMeanDecibels = 20 * std::log10(0.125 / std::sqrt(2.0));
// One AAC frame at 48 kHz: the sound may end this far from the picture.
constexpr double kAudioFrameSeconds = 1024.0 / 48000;

// "30000/1001" or "25" as a number.
double RateValue(const std::string& rate) {
    std::size_t slash = rate.find('/');
    return slash == std::string::npos ? std::atof(rate.c_str())
                                      : std::atof(rate.c_str()) / std::atof(rate.c_str() + slash + 1);
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A lavfi video source cut to `frames` frames, and a tone of `seconds`.
std::vector<std::string> Source(const std::string& video, int frames) {
    return {"-f", "lavfi", "-i", video + ",trim=end_frame=" + std::to_string(frames)};
}
std::vector<std::string> Tone(int frequency, double seconds) {
    return {"-f", "lavfi", "-i",
            "sine=frequency=" + std::to_string(frequency) + ":duration=" + std::to_string(seconds)};
}
const std::vector<std::string> kLossless = {"-c:v", "ffv1", "-c:a", "flac"};

// A BT.709 (or BT.601) clip exactly as ffmpeg's bars give it, tagged.
std::vector<std::string> TaggedYuv(const std::string& matrix, const std::string& tag) {
    return {"-vf",
            "scale=out_color_matrix=" + matrix + ":out_range=tv,format=yuv420p",
            "-c:v",
            "libx264",
            "-qp",
            "0",
            "-colorspace",
            tag,
            "-color_primaries",
            tag,
            "-color_trc",
            tag,
            "-color_range",
            "tv"};
}

const ClipRecipe kPlain25 = {"plain25.mkv", Join(Source("testsrc=size=128x72:rate=25", 25), kLossless)};

// SD bars mastered as a phone's HDR clip (10-bit HEVC, BT.2020, PQ or HLG,
// tagged) with their white at HDR reference white, 203 cd/m2. A tone
// mapper that keeps reference white gives the SDR bars back: the 75 %
// bars at 191 of 255.
ClipRecipe HdrBars(const std::string& name, const std::string& transfer) {
    return {name, Join(Source("smptehdbars=size=128x72:rate=25", 10),
                       {"-vf",
                        "zscale=tin=bt709:min=bt709:pin=bt709:rin=tv:t=" + transfer +
                            ":m=bt2020nc:p=bt2020:r=tv:npl=203,format=yuv420p10le",
                        "-c:v", "libx265", "-x265-params", "log-level=error:lossless=1", "-color_primaries", "bt2020",
                        "-color_trc", transfer, "-colorspace", "bt2020nc", "-color_range", "tv"})};
}
// The 40 % grey, the 75 % white and the 75 % red bar of the last frame.
const std::vector<PixelCheck> kSdrBars = {
    {-1, 6, 10, 102, 102, 102, 12}, {-1, 23, 10, 191, 191, 191, 12}, {-1, 91, 10, 191, 0, 0, 16}};

// Two seconds of a dark grey picture (64 of 255) that flashes white at
// frame 15, 0.6 s into the picture; a 40 ms beep at `beep` seconds into
// `seconds` of sound.
std::vector<std::string> FlashingPicture() {
    return {"-f", "lavfi", "-i",
            "color=c=0x404040:s=64x48:r=25,drawbox=w=iw:h=ih:c=white:t=fill:enable='eq(n,15)',"
            "trim=end_frame=50"};
}
std::vector<std::string> Beep(double beep, double seconds) {
    char source[160];
    std::snprintf(source, sizeof source, "aevalsrc='if(between(t,%g,%g),0.5*sin(2*PI*1000*t),0)':d=%g:s=48000", beep,
                  beep + 0.04, seconds);
    return {"-f", "lavfi", "-i", source};
}
// The picture starts 0.4 s after the sound (kept by an edit list, not
// filled in: passthrough), so the flash is at 1.0 s of the file; the sound
// starts 0.5 s after the picture, its beep at 0.6 s of the file.
const ClipRecipe kLatePicture = {"late_picture.mp4",
                                 Join(Join(Join({"-itsoffset", "0.4"}, FlashingPicture()), Beep(1.0, 2.4)),
                                      {"-fps_mode", "passthrough", "-c:v", "libx264", "-c:a", "aac"})};
const ClipRecipe kLateSound = {"late_sound.mkv",
                               Join(Join(Join(FlashingPicture(), {"-itsoffset", "0.5"}), Beep(0.1, 1.5)), kLossless)};

// Moving bars at 50 pictures a second woven into 25 frames of two fields:
// MPEG-2 top field first, DV (PAL, 16:15 pixels) bottom field first.
std::vector<std::string> Woven(const std::string& scan) {
    return Join(Source("testsrc=size=720x576:rate=50,scroll=h=0.004", 50),
                {"-vf", "interlace=scan=" + scan + ":lowpass=0"});
}

// 5.1 at -6 dBFS in every channel, all in phase: the loudest a downmix
// to stereo meets at that level.
const ClipRecipe kLoudSurround = {
    "loud51.mkv", Join(Join(Source("testsrc=size=64x48:rate=25", 25),
                            {"-f", "lavfi", "-i",
                             "aevalsrc=0.5*sin(2*PI*997*t)|0.5*sin(2*PI*997*t)|0.5*sin(2*PI*997*t)|"
                             "0.5*sin(2*PI*997*t)|0.5*sin(2*PI*997*t)|0.5*sin(2*PI*997*t):c=5.1:s=48000:d=1"}),
                       kLossless)};

// White under alpha 0, 128 and 255 in three stripes: over black, RGB 0,
// 128 and 255.
std::vector<std::string> AlphaStripes() {
    return {"-f", "lavfi", "-i",
            "color=c=white:s=96x48:r=25,format=rgba,"
            "geq=r=255:g=255:b=255:a='if(lt(X,32),0,if(lt(X,64),128,255))',trim=end_frame=25"};
}
std::vector<PixelCheck> OverBlack(int tolerance) {
    return {
        {0, 16, 24, 0, 0, 0, tolerance}, {0, 48, 24, 128, 128, 128, tolerance}, {0, 80, 24, 255, 255, 255, tolerance}};
}

const std::vector<JoinRow>& Rows() {
    static const std::vector<JoinRow> rows = {
        // 86x48 fits 128x72 as 128x71.3: one row of bar is left over.
        {"FitLeavesOnePixel",
         kPlain25,
         {"small.mkv", Join(Source("testsrc=size=86x48:rate=25", 25), kLossless)},
         {"--frames", "10"},
         "joined.mkv",
         25 - 10 + 25,
         128,
         72,
         "25/1",
         false,
         "gbr/smpte170m/smpte170m/pc",
         {}},
        // 86x48 fills 96x54 as 96.75x54: one column too many.
        // (A still picture, so that a frame of the wrong size shows as a
        // picture that moves.)
        {"FillLeavesOnePixel",
         {"small_bars.mkv", Join(Source("smptebars=size=86x48:rate=25", 25), kLossless)},
         kPlain25,
         {"--frames", "10", "--size", "96x54", "--fit", "fill"},
         "joined.mkv",
         40,
         96,
         54,
         "25/1",
         false,
         "",
         {},
         false,
         15},
        {"TinyFrame",
         kPlain25,
         kPlain25,
         {"--frames", "10", "--size", "3x3"},
         "joined.mkv",
         40,
         3,
         3,
         "25/1",
         false,
         "",
         {}},
        // 72x54 with 4:3 pixels is shown as 96x54.
        {"AnamorphicIsPlacedByItsShownShape",
         {"anamorphic.mkv", Join(Source("testsrc=size=72x54:rate=25", 25), {"-vf", "setsar=4/3", "-c:v", "ffv1"})},
         kPlain25,
         {"--frames", "10"},
         "joined.mkv",
         40,
         96,
         54,
         "25/1",
         false,
         "",
         {}},
        // Video 1 s, sound 2 s: the clip's length is its video's.
        {"SoundOutlastsVideoInEitherPlace",
         {"long_sound.mkv", Join(Join(Source("testsrc=size=128x72:rate=25", 25), Tone(440, 2)), kLossless)},
         {"long_sound.mkv", Join(Join(Source("testsrc=size=128x72:rate=25", 25), Tone(440, 2)), kLossless)},
         {"--frames", "10"},
         "joined.mp4",
         40,
         128,
         72,
         "25/1",
         true,
         "",
         {}},
        {"WebmWithoutLength",
         {"browser.webm",
          Join(Join(Source("testsrc=size=128x72:rate=25", 25), Tone(440, 1)),
               {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-c:a", "libopus", "-f", "webm"}),
          Finish::ThroughPipe},
         kPlain25,
         {"--frames", "10"},
         "joined.mkv",
         40,
         128,
         72,
         "25/1",
         true,
         "",
         {}},
        // 30 frames/s, then 10 for a second, then 30 again: 3 s at 30.
        // (MP4, whose average rate is its frames over its length: 70 / 3 s.)
        {"VariableRateKeepsItsNominalRate",
         {"variable.mp4",
          Join(Source("testsrc=size=64x48:rate=30", 90), {"-vf", "select='not(between(n,30,59))+not(mod(n,3))'",
                                                          "-fps_mode", "vfr", "-c:v", "libx264", "-qp", "0"})},
         {"steady30.mkv", Join(Source("testsrc=size=64x48:rate=30", 30), kLossless)},
         {"--frames", "10"},
         "joined.mkv",
         90 - 10 + 30,
         64,
         48,
         "30/1",
         false,
         "",
         {}},
        // An incoming clip at the whole rate resampled to the outgoing
        // one's: 1.5 s at 24000/1001 is 35.96 frames, so 35 whole ones.
        {"Rate23976",
         {"a23976.mkv", Join(Join(Source("testsrc=size=64x48:rate=24000/1001", 24), Tone(440, 1.001)), kLossless)},
         {"b24.mkv", Join(Join(Source("smptebars=size=64x48:rate=24", 36), Tone(660, 1.5)), kLossless)},
         {"--frames", "12"},
         "joined.mkv",
         24 - 12 + 35,
         64,
         48,
         "24000/1001",
         true,
         "",
         {}},
        // 3 s at 30000/1001 is 89.91 frames.
        {"Rate2997",
         {"a2997.mkv", Join(Join(Source("testsrc=size=64x48:rate=30000/1001", 300), Tone(440, 10.01)), kLossless)},
         {"b30.mkv", Join(Join(Source("smptebars=size=64x48:rate=30", 90), Tone(660, 3)), kLossless)},
         {"--frames", "30"},
         "joined.mp4",
         300 - 30 + 89,
         64,
         48,
         "30000/1001",
         true,
         "",
         {}},
        // 1 s at 60000/1001 is 59.94 frames.
        {"Rate5994",
         {"a5994.mkv", Join(Join(Source("testsrc=size=64x48:rate=60000/1001", 60), Tone(440, 1.001)), kLossless)},
         {"b60.mkv", Join(Join(Source("smptebars=size=64x48:rate=60", 60), Tone(660, 1)), kLossless)},
         {"--frames", "20"},
         "joined.mov",
         60 - 20 + 59,
         64,
         48,
         "60000/1001",
         true,
         "",
         {}},
        {"HighDefinitionIsBt709",
         {"hd_a.mp4", Join(Source("testsrc=size=1280x720:rate=25", 6), TaggedYuv("bt709", "bt709"))},
         {"hd_bars.mp4", Join(Source("smptehdbars=size=1280x720:rate=25", 6), TaggedYuv("bt709", "bt709"))},
         {"--frames", "2"},
         "joined.mp4",
         10,
         1280,
         720,
         "25/1",
         false,
         "bt709/bt709/bt709/tv",
         {},
         true},
        {"StandardDefinitionIsBt601",
         {"sd_a.mp4", Join(Source("testsrc=size=320x240:rate=25", 6), TaggedYuv("bt601", "smpte170m"))},
         {"sd_bars.mp4", Join(Source("smptebars=size=320x240:rate=25", 6), TaggedYuv("bt601", "smpte170m"))},
         {"--frames", "2"},
         "joined.mp4",
         10,
         320,
         240,
         "25/1",
         false,
         "smpte170m/smpte170m/smpte170m/tv",
         {},
         true},
        // Two unrelated tones crossed over 0.8 s: mid-way, as loud as either.
        {"CrossfadeKeepsThePower",
         {"tone440.mkv", Join(Join(Source("testsrc=size=64x48:rate=25", 25), Tone(440, 1)), kLossless)},
         {"tone660.mkv", Join(Join(Source("smptebars=size=64x48:rate=25", 25), Tone(660, 1)), kLossless)},
         {"--frames", "20"},
         "joined.mp4",
         30,
         64,
         48,
         "25/1",
         true,
         "",
         {{0.5, 0.2, kSineMeanDecibels}}},
        {"PqIsToneMapped",
         kPlain25,
         HdrBars("pq.mp4", "smpte2084"),
         {"--frames", "5"},
         "joined.mkv",
         30,
         128,
         72,
         "25/1",
         false,
         "",
         {},
         false,
         0,
         {kSdrBars, 0, false, 1, {"pq.mp4", "tone-mapped"}}},
        {"HlgIsToneMapped",
         kPlain25,
         HdrBars("hlg.mp4", "arib-std-b67"),
         {"--frames", "5"},
         "joined.mkv",
         30,
         128,
         72,
         "25/1",
         false,
         "",
         {},
         false,
         0,
         {kSdrBars, 0, false, 1, {"hlg.mp4", "tone-mapped"}}},
        // 2.4 s and 2 s: the first flash and beep at 1.0 s, the second at
        // 50 frames + 0.6 s. Frames 0 to 9 are the picture's gap, black.
        {"StartOffsetsKeepTheirPlaces",
         kLatePicture,
         kLateSound,
         {"--frames", "10"},
         "joined.mp4",
         60 - 10 + 50,
         64,
         48,
         "25/1",
         true,
         "",
         {},
         false,
         0,
         {{{9, 32, 24, 0, 0, 0, 6}, {10, 32, 24, 64, 64, 64, 6}}, 2, false, 1, {}}},
        {"InterlacedIsDeinterlaced",
         {"tff.mpg", Join(Woven("tff"), {"-c:v", "mpeg2video", "-flags", "+ilme+ildct", "-top", "1", "-q:v", "2"})},
         {"bff.dv", Join(Woven("bff"), {"-c:v", "dvvideo"})},
         {"--frames", "10"},
         "joined.mkv",
         25 - 10 + 25,
         720,
         576,
         "25/1",
         false,
         "",
         {},
         false,
         0,
         {{}, 0, true, 1, {"tff.mpg", "bff.dv", "deinterlaced"}}},
        // Into a join at the field rate: a frame per field, 1 s of 25i
        // giving 50 frames.
        {"InterlacedIntoFieldRate",
         {"plain50.mkv", Join(Source("testsrc=size=720x576:rate=50", 50), kLossless)},
         {"tff.mpg", Join(Woven("tff"), {"-c:v", "mpeg2video", "-flags", "+ilme+ildct", "-top", "1", "-q:v", "2"})},
         {"--frames", "10"},
         "joined.mkv",
         50 - 10 + 50,
         720,
         576,
         "50/1",
         false,
         "",
         {},
         false,
         0,
         {{}, 0, true, 1, {"tff.mpg: deinterlaced (top field first) with bwdif, one frame per field"}}},
        // Woven fields kept as whole frames in MJPEG: neither the stream
        // nor its frames say interlaced; the combs do.
        {"CombedClipWithoutFlags",
         {"woven.avi", Join(Woven("tff"), {"-c:v", "mjpeg", "-q:v", "2"})},
         kPlain25,
         {"--frames", "10"},
         "joined.mkv",
         25 - 10 + 25,
         720,
         576,
         "25/1",
         false,
         "",
         {},
         false,
         0,
         {{}, 0, true, 1, {"woven.avi: deinterlaced (top field first)"}}},
        {"LoudSurroundIntoMp4",
         kLoudSurround,
         kPlain25,
         {"--frames", "10"},
         "joined.mp4",
         40,
         64,
         48,
         "25/1",
         true,
         "",
         {},
         false,
         0,
         {{}, 0, false, -1, {}}},
        {"LoudSurroundIntoMov",
         kLoudSurround,
         kPlain25,
         {"--frames", "10"},
         "joined.mov",
         40,
         64,
         48,
         "25/1",
         true,
         "",
         {},
         false,
         0,
         {{}, 0, false, -1, {}}},
        {"LoudSurroundIntoMatroska",
         kLoudSurround,
         kPlain25,
         {"--frames", "10"},
         "joined.mkv",
         40,
         64,
         48,
         "25/1",
         true,
         "",
         {},
         false,
         0,
         {{}, 0, false, -1, {}}},
        // The first damaged packet is AAC frame 22 at 44.1 kHz: 22 x 1024 /
        // 44100 = 0.51 s.
        {"DamagedSoundIsConcealedWithAWarning",
         {"damaged.mp4",
          Join(Join(Source("testsrc=size=128x72:rate=25", 25), Tone(440, 1)), {"-c:v", "libx264", "-c:a", "aac"}),
          Finish::DamagedSound},
         kPlain25,
         {"--frames", "10"},
         "joined.mp4",
         40,
         128,
         72,
         "25/1",
         true,
         "",
         {},
         false,
         0,
         {{}, 0, false, 1, {"damaged.mp4", "sound", "0.51 s", "is not allocated"}}},
        // Frame 20 at 25 frames/s: 0.80 s. H.264 conceals the damaged
        // slices from the frames around them.
        {"DamagedPictureIsConcealedWithAWarning",
         {"damaged_picture.mp4", Join(Source("testsrc=size=128x72:rate=25", 50), {"-c:v", "libx264", "-g", "10"}),
          Finish::DamagedPicture},
         kPlain25,
         {"--frames", "10"},
         "joined.mkv",
         50 - 10 + 25,
         128,
         72,
         "25/1",
         false,
         "",
         {},
         false,
         0,
         {{}, 0, false, 1, {"damaged_picture.mp4", "picture", "0.80 s", "h264: "}}},
        {"PngAlphaOverBlack",
         {"alpha_png.mov", Join(AlphaStripes(), {"-c:v", "png"})},
         kPlain25,
         {"--frames", "10"},
         "joined.mkv",
         40,
         96,
         48,
         "25/1",
         false,
         "",
         {},
         false,
         0,
         {OverBlack(3), 0, false, 1, {}}},
        {"ProRes4444AlphaOverBlack",
         {"alpha_4444.mov",
          Join(AlphaStripes(), {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le"})},
         kPlain25,
         {"--frames", "10"},
         "joined.mkv",
         40,
         96,
         48,
         "25/1",
         false,
         "",
         {},
         false,
         0,
         {OverBlack(6), 0, false, 1, {}}},
        {"MonoPlaysAtItsLevel",
         kPlain25,
         {"mono.mkv", Join(Join(Source("smptebars=size=64x48:rate=25", 25), Tone(440, 1)),
                           {"-ac", "1", "-c:v", "ffv1", "-c:a", "flac"})},
         {"--frames", "10"},
         "joined.mp4",
         40,
         128,
         72,
         "25/1",
         true,
         "",
         {{1.1, 0.4, kSineMeanDecibels}}},
    };
    return rows;
}

// What ffprobe reads from a joined video.
struct VideoReading {
    int width = 0, height = 0, frames = 0;
    std::string rate, pixelShape, colour;
    double videoEnd = 0, audioEnd = -1;  // the streams' last packets' ends, in seconds
};

std::string Field(const std::string& line, const std::string& key) {
    for (const std::string& field : SplitText(line, '|')) {
        if (field.rfind(key + "=", 0) == 0) return field.substr(key.size() + 1);
    }
    return "";
}

// The end of a stream's last packet: its real length, whatever the header says.
double StreamEnd(const std::string& path, const std::string& stream) {
    std::string output;
    if (RunFfmpegTool("ffprobe",
                      {"-v", "error", "-select_streams", stream, "-show_entries", "packet=pts_time,duration_time",
                       "-of", "csv=p=0", path},
                      &output) != 0) {
        return -1;
    }
    double end = -1;
    for (const std::string& line : SplitText(output, '\n')) {
        std::vector<std::string> parts = SplitText(line, ',');
        if (parts.size() < 2) continue;
        end = std::max(end, std::atof(parts[0].c_str()) + std::atof(parts[1].c_str()));
    }
    return end;
}

VideoReading ReadJoined(const std::string& path) {
    VideoReading reading;
    std::string output;
    EXPECT_EQ(RunFfmpegTool("ffprobe",
                            {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                             "stream=width,height,r_frame_rate,sample_aspect_ratio,nb_read_frames,"
                             "color_space,color_primaries,color_transfer,color_range",
                             "-of", "compact=p=0:nk=0", path},
                            &output),
              0);
    reading.width = std::atoi(Field(output, "width").c_str());
    reading.height = std::atoi(Field(output, "height").c_str());
    reading.frames = std::atoi(Field(output, "nb_read_frames").c_str());
    reading.rate = Field(output, "r_frame_rate");
    reading.pixelShape = Field(output, "sample_aspect_ratio");
    reading.colour = Field(output, "color_space") + "/" + Field(output, "color_primaries") + "/" +
                     Field(output, "color_transfer") + "/" + Field(output, "color_range");
    reading.videoEnd = StreamEnd(path, "v:0");
    reading.audioEnd = StreamEnd(path, "a:0");
    return reading;
}

double MeanDecibels(const std::string& path, double from, double length) {
    return SoundLevelDecibels(path, from, length, "mean_volume");
}

// The last frame of a video as its own YUV 4:2:0 planes.
std::string LastYuvFrame(const std::string& path, int width, int height) {
    std::string raw;
    EXPECT_EQ(
        RunFfmpegTool("ffmpeg",
                      {"-nostdin", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "yuv420p", "pipe:1"}, &raw),
        0);
    std::size_t frame = static_cast<std::size_t>(width) * height * 3 / 2;
    return raw.size() < frame ? std::string() : raw.substr(raw.size() - frame);
}

class JoinTable : public ZebhostTest, public ::testing::WithParamInterface<JoinRow> {
protected:
    void Make(const ClipRecipe& clip) {
        if (fs::exists(Path(clip.name))) return;
        std::vector<std::string> args = Join({"-nostdin", "-v", "error", "-y"}, clip.args);
        std::string output, errorText;
        if (clip.finish == Finish::ThroughPipe) {
            ASSERT_EQ(RunFfmpegTool("ffmpeg", Join(args, {"pipe:1"}), &output, &errorText), 0) << errorText;
            std::ofstream(Path(clip.name), std::ios::binary) << output;
            return;
        }
        ASSERT_EQ(RunFfmpegTool("ffmpeg", Join(args, {Path(clip.name)}), nullptr, &errorText), 0) << errorText;
        if (clip.finish == Finish::CutInHalf) {
            fs::resize_file(Path(clip.name), fs::file_size(Path(clip.name)) / 2);
        }
        if (clip.finish == Finish::DamagedSound) DamagePackets(Path(clip.name), "a", 0.5, 0.6, 0);
        if (clip.finish == Finish::DamagedPicture) DamagePackets(Path(clip.name), "v", 0.8, 0.9, 8);
    }
};

TEST_P(JoinTable, JoinedVideoIsWhatTheRowSays) {
    const JoinRow& row = GetParam();
    Make(row.outgoing);
    Make(row.incoming);
    const std::string out = Path(row.out);
    ProgramResult result = Run(
        Join({"join", Path(row.outgoing.name), Path(row.incoming.name)}, Join(row.options, {"--out", out})));
    ASSERT_EQ(result.exitCode, 0) << result.standardError;

    VideoReading joined = ReadJoined(out);
    EXPECT_EQ(joined.frames, row.frames);
    EXPECT_EQ(joined.width, row.width);
    EXPECT_EQ(joined.height, row.height);
    EXPECT_TRUE(joined.pixelShape == "1:1" || joined.pixelShape == "N/A") << joined.pixelShape;
    EXPECT_EQ(joined.rate, row.rate);
    // What was written is what zebhost says it wrote.
    EXPECT_NE(result.standardOutput.find("joined " + std::to_string(row.frames) + " frames"), std::string::npos)
        << result.standardOutput;
    if (row.sound) {
        EXPECT_NEAR(joined.audioEnd, joined.videoEnd, kAudioFrameSeconds) << "video " << joined.videoEnd << " s";
    } else {
        EXPECT_LT(joined.audioEnd, 0) << "a sound track from silent clips";
    }
    if (!row.colour.empty()) {
        EXPECT_EQ(joined.colour, row.colour);
    }
    for (const LevelCheck& level : row.levels) {
        EXPECT_NEAR(MeanDecibels(out, level.from, level.length), level.meanDecibels, 1.0)
            << "from " << level.from << " s";
    }
    if (row.steadyFrames > 0) {
        std::vector<Picture> frames = ReadVideoFrames(out, "", row.width, row.height);
        ASSERT_GE(frames.size(), static_cast<std::size_t>(row.steadyFrames));
        for (int index = 1; index < row.steadyFrames; ++index) {
            EXPECT_TRUE(frames[index].rgb == frames[0].rgb) << "frame " << index << " has moved";
        }
    }
    if (row.barsKeepTheirValues) {
        std::string source = LastYuvFrame(Path(row.incoming.name), row.width, row.height);
        std::string result = LastYuvFrame(out, row.width, row.height);
        ASSERT_FALSE(source.empty());
        ASSERT_EQ(source.size(), result.size());
        // The middle of each of the seven top bars, in each plane.
        const int planeOffsets[3] = {0, row.width * row.height, row.width * row.height * 5 / 4};
        const int planeWidths[3] = {row.width, row.width / 2, row.width / 2};
        const int planeRows[3] = {row.height / 4, row.height / 8, row.height / 8};
        for (int plane = 0; plane < 3; ++plane) {
            for (int bar = 0; bar < 7; ++bar) {
                int x = planeWidths[plane] * (2 * bar + 1) / 14;
                std::size_t at = planeOffsets[plane] + planeRows[plane] * planeWidths[plane] + x;
                EXPECT_NEAR(static_cast<unsigned char>(result[at]), static_cast<unsigned char>(source[at]), 2)
                    << "plane " << plane << ", bar " << bar;
            }
        }
    }
    const RowChecks& checks = row.checks;
    if (!checks.pixels.empty()) {
        std::vector<Picture> frames = ReadVideoFrames(out, "", row.width, row.height);
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(row.frames));
        for (const PixelCheck& pixel : checks.pixels) {
            const Picture& frame = frames[pixel.frame < 0 ? frames.size() + pixel.frame : pixel.frame];
            const std::uint8_t* rgb = &frame.rgb[(pixel.y * row.width + pixel.x) * 3];
            const int expected[3] = {pixel.red, pixel.green, pixel.blue};
            for (int channel = 0; channel < 3; ++channel) {
                EXPECT_NEAR(rgb[channel], expected[channel], pixel.tolerance)
                    << "frame " << pixel.frame << " at " << pixel.x << "," << pixel.y << ", channel " << channel;
            }
        }
    }
    if (checks.flashes > 0) {
        const double fps = RateValue(row.rate);
        std::vector<double> flashes = FlashTimes(out, row.width, row.height, fps);
        std::vector<double> beeps = BeepTimes(out);
        ASSERT_EQ(flashes.size(), static_cast<std::size_t>(checks.flashes));
        ASSERT_EQ(beeps.size(), flashes.size());
        for (std::size_t index = 0; index < flashes.size(); ++index) {
            EXPECT_NEAR(beeps[index], flashes[index], 1 / fps) << "flash " << index;
        }
    }
    if (checks.progressive) {
        FieldReading fields = ReadFields(out);
        EXPECT_EQ(fields.fieldOrder, "progressive");
        EXPECT_EQ(fields.interlaced + fields.progressive + fields.undetermined, row.frames);
        // idet takes a few frames to settle at a cut.
        EXPECT_LE(fields.interlaced, row.frames / 10) << fields.progressive << " progressive";
    }
    if (checks.peakBelowDecibels < 1) {
        EXPECT_LT(PeakDecibels(out), checks.peakBelowDecibels);
    }
    const std::string said = result.standardOutput + result.standardError;
    for (const std::string& fragment : checks.says) {
        EXPECT_NE(said.find(fragment), std::string::npos) << fragment << " in\n" << said;
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, JoinTable, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<JoinRow>& info) { return std::string(info.param.name); });

}  // namespace

// Joins that cannot succeed: one line naming the cause, status 1, and
// nothing left where the video was to go.
class JoinRefusals : public JoinTable {};

struct RefusalRow {
    const char* name;
    std::function<void()> setUp;
    std::vector<std::string> clips;  // outgoing, incoming
    std::string out;
    std::string message;  // part of the one line
};

TEST_F(JoinRefusals, NameTheirCauseAndLeaveNothing) {
    Make(kPlain25);
    const ClipRecipe broken = {
        "broken.mp4", Join(Source("testsrc=size=128x72:rate=25", 50), {"-c:v", "libx264", "-movflags", "+faststart"}),
        Finish::CutInHalf};
    const std::string plain = Path(kPlain25.name);
    const std::vector<RefusalRow> rows = {
        // The header promises 50 frames; the decoder gives 8, more than the
        // 5 of the transition.
        {"ShortIncoming",
         [&] { Make(broken); },
         {plain, Path("broken.mp4")},
         Path("short_incoming.mp4"),
         "incoming clip " + Path("broken.mp4") + " gave 8 frames"},
        // 8 frames at 25 frames/s: the picture stops at 0.32 s.
        {"ShortIncomingSaysWhere",
         [&] { Make(broken); },
         {plain, Path("broken.mp4")},
         Path("short_where.mp4"),
         "its picture stops at 0.32 s (ffmpeg: Invalid NAL unit size"},
        {"ShortOutgoing",
         [&] { Make(broken); },
         {Path("broken.mp4"), plain},
         Path("short_outgoing.mp4"),
         "outgoing clip " + Path("broken.mp4") + " gave 8 frames"},
        {"DeviceAsClip", nullptr, {plain, "/dev/zero"}, Path("device_clip.mp4"), "/dev/zero: it is a device"},
        {"FolderAsClip", nullptr, {Path(""), plain}, Path("folder_clip.mp4"), "it is a folder"},
        {"FifoAsClip",
         [this] { mkfifo(Path("pipe.mkv").c_str(), 0600); },
         {plain, Path("pipe.mkv")},
         Path("fifo_clip.mp4"),
         "pipe.mkv: it is a FIFO"},
        {"FifoAsOutput",
         [this] { mkfifo(Path("fifo.mp4").c_str(), 0600); },
         {plain, plain},
         Path("fifo.mp4"),
         "fifo.mp4: it is a FIFO"},
        {"DeviceAsOutput", nullptr, {plain, plain}, "/dev/null", "/dev/null: it is a device"},
        // sysfs takes no new files, not even from root.
        {"UnwritableFolder", nullptr, {plain, plain}, "/sys/joined.mp4", "Permission denied"},
        // The file being written is a full disk. (Matroska: ffmpeg ends
        // with status 0 when it cannot write the file's end.)
        {"FullDiskMp4",
         [this] { fs::create_symlink("/dev/full", Path("full.mp4.partial")); },
         {plain, plain},
         Path("full.mp4"),
         "No space left on device"},
        {"FullDiskMatroska",
         [this] { fs::create_symlink("/dev/full", Path("full.mkv.partial")); },
         {plain, plain},
         Path("full.mkv"),
         "No space left on device"},
    };
    for (const RefusalRow& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.setUp) row.setUp();
        ProgramResult result = Run({"join", row.clips[0], row.clips[1], "--frames", "5", "--out", row.out});
        EXPECT_EQ(result.exitCode, 1) << result.standardError;
        EXPECT_NE(result.standardError.find(row.message), std::string::npos) << result.standardError;
        EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1)
            << result.standardError;
        struct stat info;
        if (row.out.rfind(folder_, 0) == 0 && row.name != std::string("FifoAsOutput")) {
            EXPECT_FALSE(fs::exists(row.out));
        }
        EXPECT_NE(lstat((row.out + ".partial").c_str(), &info), 0) << "the partial file is left";
    }
}

// Two jobs on one --out at once: the second is refused and leaves the
// first one's work alone; the first finishes a whole video.
TEST_F(JoinRefusals, SecondJobOnTheSameOutIsRefused) {
    MakeTestVideo(Path("long_a.mkv"), "testsrc=size=320x240:rate=25", 20.0, false);
    Make(kPlain25);
    const std::string out = Path("joined.mkv"), partial = out + ".partial";
    long first = StartZebhost({"join", Path("long_a.mkv"), Path(kPlain25.name), "--size", "320x240", "--out", out},
                              folder_);
    ASSERT_GT(first, 0);
    for (int wait = 0; wait < 3000 && !fs::exists(partial); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(fs::exists(partial)) << "the first join never started writing";
    ProgramResult second = Run({"join", Path(kPlain25.name), Path(kPlain25.name), "--out", out});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.standardError.find("another zebhost is writing " + out), std::string::npos)
        << second.standardError;
    ProgramResult done = FinishZebhost(first, folder_);
    ASSERT_EQ(done.exitCode, 0) << done.standardError;
    EXPECT_EQ(ReadJoined(out).frames, 20 * 25 - 25 + 25);
}
