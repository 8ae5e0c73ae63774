// zebhost join's smart road, judged by the programs that read its files:
// ffmpeg decodes them without an error, ffprobe finds the frames and
// timestamps the plan gives, every copied frame is the source's own frame
// bit for bit (framemd5), the sound runs on through a join, and Chromium
// plays a joined file to its end. Each row makes its clips with ffmpeg;
// which frames are copied is the row's own arithmetic on its GOP length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host_program/host_fixture.h"
#include "tests/host_program/test_videos.h"
#include "tools/zebhost/video/split_text.h"

namespace {

namespace fs = std::filesystem;

constexpr int kClipFrames = 75;  // 3 s at 25 frames/s
constexpr int kTransition = 10;  // --frames 10

// A clip as ffmpeg makes it. gop is the distance of its IDR frames (0: a
// still, or a clip the row expects to be encoded in full).
struct SmartRecipe {
    std::string name;
    std::vector<std::string> args;
    int gop = 25;
    bool copied = true;
    int frames = kClipFrames;
};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 3 s of a test source at 160x90 with a tone, H.264 with IDR frames every
// gop frames exactly (no scene cuts) and AAC at 48 kHz, tagged BT.709 as a camera's
// (the sources tag their frames differently, and clips tagged otherwise
// are not copied together).
std::vector<std::string> H264(const std::string& source, int gop, std::vector<std::string> extra = {},
                              const std::string& size = "160x90", int frequency = 440) {
    return Concat(Concat({"-f",
                          "lavfi",
                          "-i",
                          source + "=size=" + size + ":rate=25:duration=3",
                          "-f",
                          "lavfi",
                          "-i",
                          "sine=frequency=" + std::to_string(frequency) + ":duration=3:sample_rate=48000",
                          "-c:v",
                          "libx264",
                          "-preset",
                          "veryfast",
                          "-g",
                          std::to_string(gop),
                          "-keyint_min",
                          std::to_string(gop),
                          "-sc_threshold",
                          "0",
                          "-pix_fmt",
                          "yuv420p",
                          "-colorspace",
                          "bt709",
                          "-color_primaries",
                          "bt709",
                          "-color_trc",
                          "bt709",
                          "-color_range",
                          "tv"},
                         extra),
                  {"-c:a", "aac", "-b:a", "128k"});
}

SmartRecipe Clip(const std::string& name, const std::string& source, int gop = 25,
                 std::vector<std::string> extra = {}) {
    return {name, H264(source, gop, extra), gop};
}

// With FLAC: ffmpeg's Matroska muxer starts the video 23 ms late under
// AAC, whose priming it shifts to 0, and such a clip is not copied.
SmartRecipe FlacClip(const std::string& name, const std::string& source) {
    std::vector<std::string> args = H264(source, 25);
    args.resize(args.size() - 4);
    return {name, Concat(args, {"-c:a", "flac"}), 25};
}

struct SmartRow {
    const char* name;
    std::vector<SmartRecipe> clips;
    std::string out;
    std::string said;  // in zebhost's output, e.g. why a clip is encoded
};

const std::vector<SmartRow>& Rows() {
    static const std::vector<SmartRow> rows = {
        {"SameSettingsWithoutBFrames",
         {Clip("a.mp4", "testsrc", 25, {"-bf", "0"}), Clip("b.mp4", "smptebars", 25, {"-bf", "0"})},
         "joined.mp4",
         "smart: copied"},
        {"BFrames", {Clip("a.mp4", "testsrc"), Clip("b.mp4", "smptebars")}, "joined.mp4", ""},
        {"DifferentGopLengths", {Clip("a.mp4", "testsrc", 20), Clip("b.mp4", "smptebars", 30)}, "joined.mp4", ""},
        // Other parameter sets: each IDR frame carries its own.
        {"DifferentPresets",
         {Clip("a.mp4", "testsrc"), Clip("b.mp4", "smptebars", 25, {"-preset", "slow"})},
         "joined.mp4",
         ""},
        {"OpenGopIsNotCopied",
         {Clip("a.mp4", "testsrc"), {"open.mp4", H264("smptebars", 25, {"-x264-params", "open-gop=1"}), 25, false}},
         "joined.mp4",
         "open.mp4: its GOPs are open"},
        // Cut with -ss while copying: the edit list starts mid-GOP and
        // drops the packets before.
        {"EditListIsNotCopied",
         {Clip("a.mp4", "testsrc"), {"edit.mp4", {}, 25, false, 62}},
         "joined.mp4",
         "edit.mp4: an edit list drops some of its frames"},
        {"MatroskaInAndOut", {FlacClip("a.mkv", "testsrc"), FlacClip("b.mkv", "smptebars")}, "joined.mkv", ""},
        {"StreamsThatStartApartAreNotCopied",
         {Clip("a.mp4", "testsrc"), {"late.mkv", H264("smptebars", 25), 25, false}},
         "joined.mp4",
         "late.mkv: its streams do not start together at 0"},
        {"Hevc",
         {{"a_hevc.mp4",
           {"-f", "lavfi", "-i", "testsrc=size=160x90:rate=25:duration=3", "-c:v", "libx265", "-x265-params",
            "keyint=25:min-keyint=25:open-gop=0:scenecut=0:log-level=error", "-pix_fmt", "yuv420p", "-tag:v", "hvc1"},
           25},
          {"b_hevc.mp4",
           {"-f", "lavfi", "-i", "smptebars=size=160x90:rate=25:duration=3", "-c:v", "libx265", "-x265-params",
            "keyint=25:min-keyint=25:open-gop=0:scenecut=0:log-level=error", "-pix_fmt", "yuv420p", "-tag:v", "hvc1"},
           25}},
         "joined.mp4",
         ""},
        {"StillBetweenTwoClips",
         {Clip("a.mp4", "testsrc"), {"still.png", {}, 0, false}, Clip("b.mp4", "smptebars")},
         "joined.mp4",
         "still.png: it is a still"},
        {"OtherSizeInTheMiddleIsEncodedAlone",
         {Clip("a.mp4", "testsrc"),
          {"small.mp4", H264("rgbtestsrc", 25, {}, "96x54"), 25, false},
          Clip("b.mp4", "smptebars")},
         "joined.mp4",
         "small.mp4: it is 96x54, not the joined video's 160x90"},
        // Not plainly progressive SDR: encoded, and the summary says why.
        {"InterlacedIsNotCopied",
         {Clip("a.mp4", "testsrc"),
          {"fields.mp4", H264("smptebars", 25, {"-flags", "+ildct+ilme", "-top", "1"}, "160x88"), 25, false}},
         "joined.mp4",
         "fields.mp4: it is interlaced"},
        {"HdrIsNotCopied",
         {Clip("a.mp4", "testsrc"),
          {"pq.mp4",
           H264("smptebars", 25, {"-color_primaries", "bt2020", "-color_trc", "smpte2084", "-colorspace", "bt2020nc"}),
           25, false}},
         "joined.mp4",
         "pq.mp4: it is HDR"},
        {"ThreeClips",
         {Clip("a.mp4", "testsrc"), Clip("b.mp4", "smptebars"), Clip("c.mp4", "rgbtestsrc")},
         "joined.mp4",
         "(3 clips, 2 transitions)"},
        {"FiveClips",
         {Clip("a.mp4", "testsrc"), Clip("b.mp4", "smptebars"), Clip("c.mp4", "rgbtestsrc"), Clip("d.mp4", "testsrc2"),
          Clip("e.mp4", "yuvtestsrc")},
         "joined.mov",
         "(5 clips, 4 transitions)"},
    };
    return rows;
}

class SmartJoin : public ZebhostTest, public ::testing::WithParamInterface<SmartRow> {
protected:
    void Make(const SmartRecipe& recipe) {
        std::string errorText;
        if (recipe.name == "still.png") {
            WritePicture(recipe.name, IncomingClipPicture(160, 90));
            return;
        }
        std::vector<std::string> args = recipe.args;
        if (recipe.name == "edit.mp4") {
            Make({"uncut.mp4", H264("smptebars", 25)});
            args = {"-ss", "0.52", "-i", Path("uncut.mp4"), "-c", "copy"};
        }
        args.insert(args.begin(), {"-nostdin", "-v", "error", "-y"});
        args.push_back(Path(recipe.name));
        ASSERT_EQ(RunFfmpegTool("ffmpeg", args, nullptr, &errorText), 0) << errorText;
    }

    std::vector<std::string> FrameDigests(const std::string& path) {
        std::string output, errorText;
        EXPECT_EQ(RunFfmpegTool("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-an", "-f", "framemd5", "-"},
                                &output, &errorText),
                  0)
            << errorText;
        std::vector<std::string> digests;
        for (const std::string& line : SplitText(output, '\n')) {
            if (line.empty() || line[0] == '#') continue;
            digests.push_back(line.substr(line.rfind(',') + 1));
        }
        return digests;
    }
};

// ffmpeg's complaints while decoding the whole file: none is the pass.
std::string DecodeErrors(const std::string& path) {
    std::string errorText;
    EXPECT_EQ(RunFfmpegTool("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-f", "null", "-"}, nullptr, &errorText),
              0);
    return errorText;
}

struct Timestamps {
    std::vector<long long> pts, dts;
};

Timestamps VideoTimestamps(const std::string& path) {
    std::string output;
    EXPECT_EQ(RunFfmpegTool(
                  "ffprobe",
                  {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts,dts", "-of", "csv=p=0", path},
                  &output),
              0);
    Timestamps times;
    for (const std::string& line : SplitText(output, '\n')) {
        std::vector<std::string> fields = SplitText(line, ',');
        if (fields.size() < 2) continue;
        times.pts.push_back(std::atoll(fields[0].c_str()));
        // Matroska keeps no decode times: ffprobe guesses them, from the
        // third packet on.
        if (fields[1] != "N/A") times.dts.push_back(std::atoll(fields[1].c_str()));
    }
    return times;
}

int CountedFrames(const std::string& path) {
    std::string output;
    EXPECT_EQ(RunFfmpegTool("ffprobe",
                            {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                             "stream=nb_read_frames", "-of", "csv=p=0", path},
                            &output),
              0);
    return std::atoi(output.c_str());
}

// The row's own plan: clip k plays frames [first, end) of its own between
// its transitions, and is copied from its first IDR at or after first to
// its last at or before end (the last clip to its end).
struct ClipSpan {
    int first, end, copyFrom, copyTo, joinStart;  // joinStart: where `first` lands
};

std::vector<ClipSpan> RowPlan(const std::vector<SmartRecipe>& clips) {
    std::vector<ClipSpan> plan;
    int at = 0;
    for (std::size_t k = 0; k < clips.size(); ++k) {
        const bool last = k + 1 == clips.size();
        ClipSpan span{};
        span.first = k == 0 ? 0 : kTransition;
        span.end = last ? clips[k].frames : clips[k].frames - kTransition;
        span.joinStart = at;
        const int gop = clips[k].gop;
        if (clips[k].copied) {
            span.copyFrom = (span.first + gop - 1) / gop * gop;
            span.copyTo = last ? clips[k].frames : span.end / gop * gop;
        }
        at += span.end - span.first + (last ? 0 : kTransition);
        plan.push_back(span);
    }
    return plan;
}

TEST_P(SmartJoin, RealClientsReadWhatThePlanSays) {
    const SmartRow& row = GetParam();
    std::vector<std::string> args = {"join"};
    for (const SmartRecipe& recipe : row.clips) {
        Make(recipe);
        args.push_back(Path(recipe.name));
    }
    const std::string out = Path(row.out);
    ProgramResult result = Run(Concat(args, {"--frames", std::to_string(kTransition), "--out", out}));
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_NE(result.standardOutput.find("smart: copied"), std::string::npos) << result.standardOutput;
    EXPECT_NE(result.standardOutput.find(row.said), std::string::npos) << result.standardOutput;

    EXPECT_EQ(DecodeErrors(out), "");
    const std::vector<ClipSpan> plan = RowPlan(row.clips);
    const int total = plan.back().joinStart + plan.back().end - plan.back().first;
    EXPECT_EQ(CountedFrames(out), total);

    // Shown in order one frame apart; decoded in a rising order.
    Timestamps times = VideoTimestamps(out);
    ASSERT_EQ(times.pts.size(), static_cast<std::size_t>(total));
    for (std::size_t at = 1; at < times.dts.size(); ++at) {
        EXPECT_GT(times.dts[at], times.dts[at - 1]) << "packet " << at;
    }
    std::sort(times.pts.begin(), times.pts.end());
    for (std::size_t at = 1; at < times.pts.size(); ++at) {
        EXPECT_EQ(times.pts[at] - times.pts[at - 1], times.pts[1] - times.pts[0]) << "frame " << at;
    }

    // Every copied frame is the source's; each transition's middle frame is
    // neither clip's.
    const std::vector<std::string> joined = FrameDigests(out);
    ASSERT_EQ(joined.size(), static_cast<std::size_t>(total));
    int copiedClips = 0;
    for (std::size_t k = 0; k < row.clips.size(); ++k) {
        if (row.clips[k].name == "still.png") continue;
        const std::vector<std::string> source = FrameDigests(Path(row.clips[k].name));
        const ClipSpan& span = plan[k];
        for (int frame = span.copyFrom; frame < span.copyTo; ++frame) {
            ASSERT_EQ(joined[span.joinStart + frame - span.first], source[frame])
                << row.clips[k].name << " frame " << frame;
        }
        copiedClips += span.copyTo > span.copyFrom;
        if (k + 1 < row.clips.size()) {
            const int middle = span.joinStart + span.end - span.first + kTransition / 2;
            EXPECT_NE(joined[middle], source[span.end + kTransition / 2]) << "transition " << k + 1;
        }
    }
    EXPECT_GT(copiedClips, 0);

    // The sound as long as the picture, to one AAC frame.
    const bool sound = row.name != std::string("Hevc");
    if (sound) {
        EXPECT_NEAR(StreamSeconds(out, "a:0"), StreamSeconds(out, "v:0"), 1024.0 / 48000);
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, SmartJoin, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<SmartRow>& info) { return std::string(info.param.name); });

using SmartJoinSound = ZebhostTest;

// One 440 Hz tone cut into two clips that overlap by the transition, so
// that across the crossfade both carry the same samples: joined, with the
// sound's packets copied on either side of the crossfade and the span
// between encoded again, the tone must run on with no gap, click or jump. A sine of amplitude A at 440 Hz
// moves at most 2 pi 440 / 48000 A from one sample to the next; a break in
// the sound moves more.
TEST_F(SmartJoinSound, AToneRunsOnThroughACopiedJoin) {
    for (const auto& [name, start] : {std::pair<const char*, double>{"a.mp4", 0.0}, {"b.mp4", 2.6}}) {
        std::string errorText;
        ASSERT_EQ(RunFfmpegTool("ffmpeg",
                                {"-nostdin",
                                 "-v",
                                 "error",
                                 "-f",
                                 "lavfi",
                                 "-i",
                                 "testsrc=size=160x90:rate=25:duration=3",
                                 "-f",
                                 "lavfi",
                                 "-i",
                                 "sine=frequency=440:duration=6:sample_rate=48000,atrim=start=" +
                                     std::to_string(start) + ",asetpts=PTS-STARTPTS",
                                 "-t",
                                 "3",
                                 "-c:v",
                                 "libx264",
                                 "-g",
                                 "25",
                                 "-sc_threshold",
                                 "0",
                                 "-pix_fmt",
                                 "yuv420p",
                                 "-c:a",
                                 "aac",
                                 "-b:a",
                                 "192k",
                                 Path(name)},
                                nullptr, &errorText),
                  0)
            << errorText;
    }
    ProgramResult result = Run({"join", Path("a.mp4"), Path("b.mp4"), "--frames", "10", "--out", Path("joined.mp4")});
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    ASSERT_NE(result.standardOutput.find("the sound copied outside the crossfades"), std::string::npos)
        << result.standardOutput;

    std::string raw, errorText;
    // As a player takes it: by the timestamps, a gap between packets being
    // silence.
    ASSERT_EQ(RunFfmpegTool("ffmpeg",
                            {"-nostdin", "-v", "error", "-i", Path("joined.mp4"), "-vn", "-af",
                             "aresample=async=1:min_hard_comp=0.001:first_pts=0", "-ac", "1", "-f", "f32le", "pipe:1"},
                            &raw, &errorText),
              0)
        << errorText;
    std::vector<float> samples(raw.size() / sizeof(float));
    std::copy(raw.data(), raw.data() + samples.size() * sizeof(float), reinterpret_cast<char*>(samples.data()));
    // 140 frames: 5.6 s.
    EXPECT_NEAR(static_cast<double>(samples.size()), 5.6 * 48000, 1024);
    // In each 20 ms window the sound is one 440 Hz sine, whatever its
    // amplitude and phase (the crossfade swells it, and the incoming
    // clip's sound may sit up to half an AAC frame off): what a least-squares
    // fit of the sine leaves over is the coding noise, about 2 % on either
    // road. A gap, or packets spliced a frame off, leaves 20 % and more.
    const double step = 2 * M_PI * 440 / 48000;
    const std::size_t window = 960;
    double worst = 0;
    std::size_t worstAt = 0;
    for (std::size_t at = 2048; at + window + 2048 < samples.size(); at += window / 2) {
        double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0, energy = 0;
        for (std::size_t k = at; k < at + window; ++k) {
            const double s = std::sin(step * k), c = std::cos(step * k), y = samples[k];
            ss += s * s, cc += c * c, sc += s * c, ys += y * s, yc += y * c, energy += y * y;
        }
        const double det = ss * cc - sc * sc;
        const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
        double rest = 0;
        for (std::size_t k = at; k < at + window; ++k) {
            const double e = samples[k] - a * std::sin(step * k) - b * std::cos(step * k);
            rest += e * e;
        }
        const double left = energy > 0 ? std::sqrt(rest / energy) : 1;
        if (left > worst) worst = left, worstAt = at;
    }
    EXPECT_LT(worst, 0.08) << "the tone breaks at sample " << worstAt;
}

using SmartJoinModes = ZebhostTest;

TEST_F(SmartJoinModes, OffEncodesEverythingAndRequireRefusesWhatWouldBe) {
    std::string errorText;
    for (const char* name : {"a.mp4", "b.mp4"}) {
        std::vector<std::string> args = H264("testsrc", 25);
        args.insert(args.begin(), {"-nostdin", "-v", "error", "-y"});
        args.push_back(Path(name));
        ASSERT_EQ(RunFfmpegTool("ffmpeg", args, nullptr, &errorText), 0) << errorText;
    }
    WritePicture("still.png", IncomingClipPicture(160, 90));

    ProgramResult off = Run(
        {"join", Path("a.mp4"), Path("b.mp4"), "--frames", "10", "--smart", "off", "--out", Path("off.mp4")});
    ASSERT_EQ(off.exitCode, 0) << off.standardError;
    EXPECT_EQ(off.standardOutput.find("smart:"), std::string::npos) << off.standardOutput;

    ProgramResult refused = Run({"join", Path("a.mp4"), Path("still.png"), Path("b.mp4"), "--frames", "10", "--smart",
                                 "require", "--out", Path("refused.mp4")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.standardError.find("--smart require: clip 2 " + Path("still.png") + ": it is a still"),
              std::string::npos)
        << refused.standardError;
    EXPECT_FALSE(fs::exists(Path("refused.mp4")));

    ProgramResult required = Run(
        {"join", Path("a.mp4"), Path("b.mp4"), "--frames", "10", "--smart", "require", "--out", Path("required.mp4")});
    EXPECT_EQ(required.exitCode, 0) << required.standardError;

    // Lossless clips are not H.264: auto says why it encodes everything.
    MakeTestVideo(Path("a.mkv"), "testsrc=size=64x48:rate=25", 2.0, false);
    ProgramResult lossless = Run(
        {"join", Path("a.mkv"), Path("a.mkv"), "--frames", "10", "--out", Path("lossless.mkv")});
    ASSERT_EQ(lossless.exitCode, 0) << lossless.standardError;
    EXPECT_NE(lossless.standardOutput.find("smart: everything encoded: no clip can be copied: "
                                           "outgoing clip " +
                                           Path("a.mkv") + ": it is ffv1"),
              std::string::npos)
        << lossless.standardOutput;
}

using SmartJoinChromium = ZebhostTest;

// Debian's Chromium plays a joined MP4 from start to end, through copied
// packets of two encoder settings and the encoded spans between them.
TEST_F(SmartJoinChromium, PlaysTheJoinedFileToItsEndWithoutDroppingAFrame) {
    std::string errorText;
    const std::vector<std::pair<std::string, std::vector<std::string>>> clips = {
        {"a.mp4", H264("testsrc", 25)},
        {"b.mp4", H264("smptebars", 25, {"-preset", "slow"})},
        {"c.mp4", H264("rgbtestsrc", 20, {"-bf", "0"})}};
    for (const auto& [name, recipe] : clips) {
        std::vector<std::string> args = recipe;
        args.insert(args.begin(), {"-nostdin", "-v", "error", "-y"});
        args.push_back(Path(name));
        ASSERT_EQ(RunFfmpegTool("ffmpeg", args, nullptr, &errorText), 0) << errorText;
    }
    ProgramResult result = Run(
        {"join", Path("a.mp4"), Path("b.mp4"), Path("c.mp4"), "--frames", "10", "--out", Path("joined.mp4")});
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    ASSERT_NE(result.standardOutput.find("smart: copied"), std::string::npos) << result.standardOutput;
    fs::copy_file(REVEAL_SOURCE_DIR "/tests/host_program/fixtures/playback.html", Path("playback.html"));

    const std::string page = "file://" + fs::absolute(Path("playback.html")).string() + "?src=joined.mp4";
    std::string output;
    // timeout: a page that never ends its video must not hang the test.
    RunFfmpegTool("timeout",
                  {"60", "chromium", "--headless=new", "--no-sandbox", "--disable-gpu",
                   "--autoplay-policy=no-user-gesture-required", "--enable-logging=stderr", "--v=0",
                   "--user-data-dir=" + Path("chromium"), page},
                  &output, &errorText);
    const std::size_t found = errorText.find("PLAYBACK ");
    ASSERT_NE(found, std::string::npos) << "Chromium reported nothing:\n" << errorText;
    const std::string report = errorText.substr(found, errorText.find('\n', found) - found);
    EXPECT_NE(report.find("\"state\":\"ended\""), std::string::npos) << report;
    EXPECT_NE(report.find("\"error\":\"\""), std::string::npos) << report;
    EXPECT_NE(report.find("\"total\":" + std::to_string(75 - 10 + 75 - 10 + 75)), std::string::npos) << report;
    EXPECT_NE(report.find("\"dropped\":0,"), std::string::npos) << report;
    EXPECT_NE(report.find("\"corrupted\":0,"), std::string::npos) << report;
}

}  // namespace
